// Macro files and the commands that start and end a recording.
#include "core/macros.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "core/editor.h"
#include "headless_run.h"
#include "platform/headless.h"

namespace kv {
namespace {

using kvtest::ReadWholeFile;
using kvtest::TempDir;
using kvtest::WriteWholeFile;

// Checks macro files and the recording commands against the one macro buffer in config.Keys. The
// compiled macros come first in it; a recorded or loaded macro starts at MacroUsed + 1 and ends at
// a zero byte. With PlayPointer at MacroUsed nothing is playing, and playback of the recording
// starts one byte further on. Each test gets its own directory and editor, and a command that
// unexpectedly waits for a key ends in an exception.
class MacroFileTest : public ::testing::Test {
 protected:
  MacroFileTest() : m_({}, dir_.path()), ed_(m_) {
    m_.on_script_end = [] { throw std::runtime_error("the test asked for a key"); };
    TakeTextBlock(ed_);
    TakeDeletedStore(ed_);
  }
  std::string Path(const std::string& name) { return dir_ / name; }
  std::string Recorded() const {
    const KeysArea& k = ed_.config.Keys;
    std::string bytes;
    // The bound of 512 keeps the loop inside the buffer even when the ending zero is absent.
    for (int i = k.MacroUsed + 1; i < 512 && k.MacroBuffer[i]; ++i) bytes += static_cast<char>(k.MacroBuffer[i]);
    return bytes;
  }

  // Must come first: m_ is built from its path, and the directory has to outlive both m_ and ed_.
  TempDir dir_;
  HeadlessMachine m_;
  Editor ed_;
};

TEST(MacroFileName, ReplacesEverythingFromTheFirstPeriodOfTheName) {
  const std::pair<const char*, const char*> cases[] = {
      {"demo", "demo.KVM"},          {"demo.kvm", "demo.KVM"},         {"a.b.c", "a.KVM"},
      {"../dir.d/m.x", "../dir.d/m.KVM"}, {"/tmp/rec", "/tmp/rec.KVM"},
  };
  // Periods in directory names do not count: "../dir.d/m.x" loses only ".x".
  for (auto [typed, file] : cases) EXPECT_EQ(MacroFileName(typed), file) << typed;
}

TEST_F(MacroFileTest, WrittenFileReadsBackAndIsNotStarted) {
  KeysArea& k = ed_.config.Keys;
  const int start = k.MacroUsed + 1;
  const std::string macro = "ab\xfe\xe1\xa0";
  std::copy(macro.begin(), macro.end(), k.MacroBuffer + start);
  k.MacroBuffer[start + macro.size()] = 0;
  const std::string name = Path("rec");
  ASSERT_EQ(MacroFile(ed_, true, &name), 0);
  // The length 4 keeps the zero after "KVM", which a plain C string would drop. The five macro
  // bytes thus make a file of ten, with those above 0x7F unchanged.
  EXPECT_EQ(ReadWholeFile(Path("rec.KVM")), std::string("KVM\0", 4) + macro + std::string(1, '\0'));

  // Overwrites the old ending zero too, so the macro reads back correctly only if the file's own
  // zero is loaded.
  std::fill(k.MacroBuffer + start, k.MacroBuffer + 512, 0x41);
  ed_.loop.PlayPointer = 0;
  ASSERT_EQ(ReadMacroFile(ed_, Path("rec.kvm")), 1);
  EXPECT_EQ(Recorded(), macro);
  EXPECT_EQ(ed_.loop.PlayPointer, k.MacroUsed);
  EXPECT_EQ(ed_.loop.RecordPointer, k.MacroUsed);
}

TEST_F(MacroFileTest, MissingBadAndTooLongFiles) {
  KeysArea& k = ed_.config.Keys;
  const int start = k.MacroUsed + 1;
  const uint8_t before[4] = {'x', 'y', 'z', 0};
  std::copy(before, before + 4, k.MacroBuffer + start);
  const int play = ed_.loop.PlayPointer;

  EXPECT_EQ(ReadMacroFile(ed_, Path("missing")), 0);
  WriteWholeFile(Path("bad.KVM"), std::string("KVX\0ab\0", 7));
  EXPECT_EQ(ReadMacroFile(ed_, Path("bad")), 0);
  WriteWholeFile(Path("short.KVM"), "KV");
  EXPECT_EQ(ReadMacroFile(ed_, Path("short")), 0);
  EXPECT_EQ(Recorded(), "xyz") << "the buffer is unchanged";
  EXPECT_EQ(ed_.loop.PlayPointer, play);

  // Longer than the room after the compiled macros: cut at 510 - MacroUsed
  // bytes, and playback still ends inside the buffer.
  WriteWholeFile(Path("long.KVM"), std::string("KVM\0", 4) + std::string(600, 'q'));
  ASSERT_EQ(ReadMacroFile(ed_, Path("long")), 1);
  // The macro fills MacroUsed + 1 through 510, which leaves index 511 for the zero. If MacroUsed
  // were 100, that would be 410 bytes.
  EXPECT_EQ(Recorded(), std::string(510 - k.MacroUsed, 'q'));
  EXPECT_EQ(k.MacroBuffer[511], 0);

  // A file without its final 0 does not run on into older bytes.
  WriteWholeFile(Path("open.KVM"), std::string("KVM\0ab", 6));
  // Has to follow the long file, whose 'q' bytes would show up behind "ab" if no zero were added.
  ASSERT_EQ(ReadMacroFile(ed_, Path("open")), 1);
  EXPECT_EQ(Recorded(), "ab");
}

TEST_F(MacroFileTest, RecordAndExecMoveThePointers) {
  KeysArea& k = ed_.config.Keys;
  KeyLoopState& l = ed_.loop;
  l.PlayPointer = 3 * 10;  // a macro playing
  MacroRec(ed_);
  EXPECT_TRUE(l.Recording);
  EXPECT_EQ(l.PlayPointer, k.MacroUsed) << "recording stops playback";
  EXPECT_EQ(l.RecordPointer, k.MacroUsed);
  // Stands in for a recorded key: the pointer moves first, so the first byte lands at MacroUsed +
  // 1.
  k.MacroBuffer[++l.RecordPointer] = 'a';
  MacroExec(ed_);  // ends the recording and plays it
  EXPECT_FALSE(l.Recording);
  EXPECT_EQ(k.MacroBuffer[k.MacroUsed + 2], 0);
  EXPECT_EQ(l.PlayPointer, k.MacroUsed + 1);
  EXPECT_EQ(Recorded(), "a");

  MacroRec(ed_);
  MacroRec(ed_);
  // The 'a' recorded earlier stood at MacroUsed + 1, so an empty result means a zero has replaced
  // it.
  EXPECT_EQ(Recorded(), "") << "two MacroRec record an empty macro";
}

}  // namespace
}  // namespace kv
