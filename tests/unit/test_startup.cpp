// Start-up as a user meets it: the start screen, the data directories, and
// every way start-up can fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/commands.h"
#include "common/key_names.h"
#include "core/editor.h"
#include "core/startup.h"
#include "headless_run.h"
#include "input/ime_state.h"
#include "platform/headless.h"

namespace fs = std::filesystem;
using kvtest::CopyEditor;
using kvtest::HeadlessOptions;
using kvtest::ReadWholeFile;
using kvtest::RunHeadless;
using kvtest::TempDir;
using kvtest::WriteWholeFile;

namespace {

const std::string kDataDir = KV_DATA_DIR;

// Lit pixels of the 16x16 cell at (row, col) of a binary PBM frame, as the
// 32 bytes a hanzi glyph has.
std::string CellBits(const std::string& pbm, int row, int col, int bottom_row = 10) {
  const size_t header = pbm.find('\n', pbm.find('\n') + 1) + 1;
  const int top = 18 * row + (row == bottom_row ? 2 : 0);
  std::string bits;
  for (int y = 0; y < 16; ++y) bits += pbm.substr(header + static_cast<size_t>((top + y) * 80 + col), 2);
  return bits;
}

std::string FontGlyph(const std::string& font, int index) { return font.substr(static_cast<size_t>(index) * 32, 32); }

}  // namespace

TEST(StartUp, StartScreenShowsTitleInChineseFontWhileWaiting) {
  TempDir dir;
  HeadlessOptions opt;
  opt.editor = CopyEditor(dir);  // no pinyin.dic beside it: start-up waits on the start screen
  auto r = RunHeadless(dir.path(), "", opt);
  ASSERT_EQ(r.status, 3) << r.errors;
  EXPECT_NE(r.errors.find("key script ended"), std::string::npos);
  const std::string row2 = r.Row(2);
  // Columns count cells: the pictures and notice fill columns 0..39.
  const std::string title = "中文文书处理系统 版本";
  const size_t at = row2.find(title);
  ASSERT_NE(at, std::string::npos) << r.Screen();
  // Display width before the title: ASCII one column, the picture marks one.
  EXPECT_EQ(row2.substr(0, at).size(), 40u) << row2;

  const std::string font = ReadWholeFile(kDataDir + "/CCLIB.16");
  const std::string frame = r.Frame();
  // 中 is 0xD6D0: row 0xD6 - 5, cell 0xD0.
  const int zhong = (0xD6 - 5 - 0xA1) * 94 + (0xD0 - 0xA1);
  EXPECT_EQ(CellBits(frame, 2, 40), FontGlyph(font, zhong));
  EXPECT_NE(CellBits(frame, 2, 40), std::string(32, '\0'));
  // The dictionary message waits at row 8.
  EXPECT_NE(r.Row(8).find("找不到拼音字典"), std::string::npos) << r.Screen();
}

TEST(StartUp, LeftOverAutosaveFileStopsWithWarning) {
  TempDir dir;
  WriteWholeFile(dir / "autosave.kvx", "unsaved work");
  auto r = RunHeadless(dir.path(), "\"abc\"");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("WARNING: KAVORI was stopped abnormally when last time it was used."), std::string::npos);
  EXPECT_NE(r.output.find("rename"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(dir / "autosave.kvx"), "unsaved work");
  EXPECT_EQ(ReadWholeFile(dir / "speaker.txt"), "0 on 1000\n10 off\n");
  EXPECT_FALSE(fs::exists(dir / "final.txt"));  // it never reached the screen
}

// The warning names the file with its full path and how to get the text
// back; doing what it says brings the text back on the screen.
TEST(StartUp, LeftOverAutosaveWarningSaysHowToGetTheTextBack) {
  TempDir dir;
  WriteWholeFile(dir / "autosave.kvx", "unsaved work\r\n");
  auto r = RunHeadless(dir.path(), "");
  EXPECT_EQ(r.status, 0);
  const std::string path = fs::canonical(dir.path()).string() + "/autosave.kvx";
  const size_t named = r.output.find(path);
  ASSERT_NE(named, std::string::npos) << r.output;
  const std::string line = r.output.substr(named, r.output.find('\n', named) - named);
  EXPECT_NE(line.find("mv autosave.kvx recovered.txt"), std::string::npos) << line;
  EXPECT_NE(line.find("open the new name"), std::string::npos) << line;
  EXPECT_EQ(r.output.find("WARNING: KAVORI was stopped abnormally"), 0u) << r.output;

  fs::rename(dir / "autosave.kvx", dir / "recovered.txt");
  r = kvtest::RunAsciiSession(dir.path(), "", {"recovered.txt"});
  EXPECT_EQ(r.status, 3) << r.errors;
  EXPECT_EQ(r.Row(0), "unsaved work") << r.Screen();
}

TEST(StartUp, MissingAsciiFontEndsWithConsoleMessage) {
  TempDir dir;
  fs::create_directory(dir / "fonts");
  HeadlessOptions opt;
  opt.env = {{"KVZK", dir / "fonts"}};
  auto r = RunHeadless(dir.path(), "", opt);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "Ascii font file not exist: " + (dir / "fonts") + "/ascii.16\n");
}

TEST(StartUp, MissingHanziFontWaitsForKeyThenEndsWithStatusOne) {
  TempDir dir;
  fs::create_directory(dir / "fonts");
  fs::copy_file(kDataDir + "/ascii.16", dir / "fonts/ascii.16");
  HeadlessOptions opt;
  opt.env = {{"KVZK", dir / "fonts"}};
  auto waiting = RunHeadless(dir.path(), "screen=nofont", opt);
  EXPECT_EQ(waiting.status, 3);
  const std::string row6 = waiting.Row(6, "final");
  EXPECT_EQ(row6.find("Font file not found, Press any key to Exit"), 20u) << waiting.Screen();
  auto ended = RunHeadless(dir.path(), "'x'", opt);
  EXPECT_EQ(ended.status, 1);
}

TEST(StartUp, IniFileLinesAndEnvironment) {
  struct Case {
    const char* name;
    std::string ini;          // empty: KAVORI.INI is a directory, which cannot be read as a file
    bool env_names_fonts;     // KVZK in the environment names the build's fonts
    bool fonts_in_build_dir;  // else FontDir stays the editor's own directory (no fonts there)
  };
  const std::vector<Case> cases = {
      {"value ends at a blank", "KVZK=" + kDataDir + "   ; the fonts\n", false, true},
      {"KVDIC on line 1 sets nothing", "KVDIC=/nowhere\nKVZK=" + kDataDir + "\n", false, false},
      {"environment wins", "KVZK=/nowhere\n", true, true},
      {"unreadable ini ignored", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    HeadlessOptions opt;
    opt.editor = CopyEditor(dir, false);
    if (c.ini.empty()) fs::create_directory(dir / "KAVORI.INI");
    else WriteWholeFile(dir / "KAVORI.INI", c.ini);
    if (c.env_names_fonts) opt.env = {{"KVZK", kDataDir}};
    auto r = RunHeadless(dir.path(), "", opt);
    if (c.fonts_in_build_dir) {
      EXPECT_EQ(r.output.find("Ascii font file not exist"), std::string::npos) << r.output;
      EXPECT_EQ(r.status, 3);
    } else {
      EXPECT_EQ(r.output, "Ascii font file not exist: " + dir.path() + "/ascii.16\n");
      EXPECT_EQ(r.status, 0);
    }
  }
}

TEST(StartUp, TruncatedFontsShowBlankGlyphsAndSaySo) {
  TempDir dir;
  fs::create_directory(dir / "fonts");
  const std::string ascii = ReadWholeFile(kDataDir + "/ascii.16");
  const std::string hanzi = ReadWholeFile(kDataDir + "/CCLIB.16");
  WriteWholeFile(dir / "fonts/ascii.16", ascii.substr(0, 64 + 16 * 0x50));  // up to 'O'
  WriteWholeFile(dir / "fonts/CCLIB.16", hanzi.substr(0, 1000 * 32 + 7));
  HeadlessOptions opt;
  opt.env = {{"KVZK", dir / "fonts"}};
  auto r = RunHeadless(dir.path(), "@F6 \"ABC XYZ\" screen=typed", opt);
  EXPECT_EQ(r.status, 3) << r.errors;
  EXPECT_NE(r.output.find("Ascii font file too short"), std::string::npos);
  // 'X' lies beyond the cut: its cell has no lit pixel, 'A' has some.
  const std::string frame = r.Frame("typed");
  auto ascii_cell = [&](int row, int col) {
    const size_t header = frame.find('\n', frame.find('\n') + 1) + 1;
    std::string bits;
    for (int y = 0; y < 16; ++y) bits += frame[header + static_cast<size_t>((18 * row + y) * 80 + col)];
    return bits;
  };
  EXPECT_NE(ascii_cell(0, 0), std::string(16, '\0'));
  EXPECT_EQ(ascii_cell(0, 4), std::string(16, '\0'));
}

TEST(StartUp, OptionsComeBeforeTheFirstFileAndMacroNamesKeepTheirCase) {
  const std::string help = "F1  功能提示", help2 = "F2  文件存盘";
  const std::string end = "<*** End of File ***>";
  struct Case {
    std::vector<std::string> args;
    std::string row0, row1;
  } cases[] = {
      {{"-h", "a.txt"}, help, help2},
      {{"-?", "a.txt"}, help, help2},
      {{"-hz", "hz.txt"}, "中", ""},
      {{"-HZ", "hz.txt"}, "中", ""},
      {{"a.txt", "-h"}, "abc", ""},  // an option after a file name is a file name
      {{"-xDup", "a.txt"}, "abc", "abc"},
      {{"-x", "Dup", "a.txt"}, "", end},  // the name must follow the letter: Dup is a new file
      {{"-xdup", "a.txt"}, "abc", ""},    // there is no dup.KVM
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    TempDir dir;
    WriteWholeFile(dir / "a.txt", "abc\n");
    WriteWholeFile(dir / "hz.txt", "~{VP~}\n");
    WriteWholeFile(dir / "Dup.KVM", std::string("KVM\0\x9c\0", 6));  // DupLine
    HeadlessOptions opt;
    opt.env = {{"KVZK", kDataDir}};
    opt.args = c.args;
    auto r = RunHeadless(dir.path(), "wait=1", opt);
    EXPECT_EQ(r.status, 3) << r.errors;
    // The quick help is checked by the start of its lines; text rows whole.
    auto shown = [&](int row, const std::string& want) {
      const std::string got = r.Row(row);
      return want == help || want == help2 ? got.substr(0, want.size()) : got;
    };
    EXPECT_EQ(shown(0, c.row0), c.row0) << r.Screen();
    EXPECT_EQ(shown(1, c.row1), c.row1) << r.Screen();
    EXPECT_FALSE(fs::exists(dir / "-h")) << "a named file is created only by saving";
  }
}

TEST(StartUp, LastFileArgumentMatchingNothingAsksOfferingTheFirst) {
  struct Case {
    std::vector<std::string> args;
    std::string offered;
  } cases[] = {
      {{"a.txt", "*.zzz"}, "a.txt"},
      {{"./a.txt", "*.zzz"}, "./a.txt"},        // as it was typed
      {{"*.zzz", "a.txt", "*.yyy"}, "*.zzz"},   // the first argument, although it gave no file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    WriteWholeFile(dir / "a.txt", "abc\n");
    HeadlessOptions opt;
    opt.env = {{"KVZK", kDataDir}};
    opt.args = c.args;
    auto r = RunHeadless(dir.path(), "screen=ask ESC", opt);
    EXPECT_EQ(r.status, 0) << r.errors;  // escaping the first load ends the editor
    EXPECT_EQ(r.Row(10, "ask"), "编辑文件(F1=DIR): " + c.offered) << r.Screen("ask");
    EXPECT_EQ(r.Row(0, "ask"), "");
    EXPECT_FALSE(fs::exists(dir / "autosave.kvx"));
  }
  // Once a file is open, the next EditFile prompt offers its name.
  TempDir dir;
  WriteWholeFile(dir / "b.txt", "bbb\n");
  HeadlessOptions opt;
  opt.env = {{"KVZK", kDataDir}};
  opt.args = {"*.zzz", "*.yyy"};
  auto r = RunHeadless(dir.path(), "\"b.txt\" ENTER F8 screen=again", opt);
  EXPECT_EQ(r.status, 3) << r.errors;
  EXPECT_EQ(r.Row(10, "again"), "编辑文件(F1=DIR): b.txt") << r.Screen("again");
}

TEST(StartUp, HandleTextKeyTakesTextKeysAndLeavesCommands) {
  struct Case {
    int mode;
    bool literal;
    int key;
    bool taken;
    std::string text;  // after the key, from "xy" with the cursor at its end
  } cases[] = {
      {kv::kModeAscii, false, 'a', true, "xya"},
      {kv::kModeAscii, false, 0x7E, true, "xy~"},
      {kv::kModeAscii, false, 0x7F, false, "xy"},
      {kv::kModeAscii, false, 0x1F, false, "xy"},
      {kv::kModeAscii, false, kv::key::Backspace, true, "x"},
      {kv::kModeAscii, false, kv::key::AltSpace, true, "xy "},
      {kv::kModeAscii, true, 0x01, true, "xy\x01"},
      {kv::kModeAscii, false, kv::cmd::HardReturn, false, "xy"},
      {kv::kModeGb, false, kv::cmd::HardReturn, false, "xy"},
      {kv::kModeQuWei, false, kv::cmd::HardReturn, true, ""},  // the input method has it; text not checked
      {kv::kModeAscii, false, kv::cmd::CursorDown, false, "xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " key " << std::hex << c.key);
    TempDir dir;
    kv::HeadlessMachine m({}, dir.path());
    kv::Editor ed(m);
    kv::TakeTextBlock(ed);
    kv::TakeDeletedStore(ed);
    std::copy_n("xy", 3, ed.text.Text);
    ed.text.TextEnd = ed.text.Cursor = 2;
    ed.Settings().StartInputMode = static_cast<uint8_t>(c.mode);
    ed.loop.LiteralFlag = c.literal;
    EXPECT_EQ(kv::HandleTextKey(ed, c.key), c.taken);
    if (c.mode != kv::kModeQuWei) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(ed.text.Text), static_cast<size_t>(ed.text.TextEnd)), c.text);
    }
  }
}

TEST(StartUp, RelativeFontDirectoryMeansTheStartDirectory) {
  TempDir dir;
  HeadlessOptions opt;
  opt.env = {{"KVZK", "fonts"}};
  auto r = RunHeadless(dir.path(), "", opt);
  EXPECT_EQ(r.status, 0);
  // Made absolute at start, so a later change of directory cannot lose it.
  EXPECT_EQ(r.output, "Ascii font file not exist: " + dir.path() + "/fonts/ascii.16\n");
}
