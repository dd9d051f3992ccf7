// Undo and Redo in whole sessions: the built editor runs headless on a key
// script that makes its changes one command at a time, saving a copy of the
// text after each, then undoes them all and redoes them all, saving again at
// every step; the copies must match byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_install.h"
#include "headless_run.h"
#include "output/hz_codec.h"
#include "output/zw_codec.h"

namespace kvtest {
namespace {

constexpr int kWindowRows = 10;

// One change: keys that only move or mark (no change to the text), then the
// keys of the one command (or the run of typing) that changes the text.
struct Change {
  std::string moves, edit;
};

struct UndoCase {
  const char* name;
  std::string text;
  std::vector<Change> changes;
  // The window never scrolls: after Undo it shows what it showed before the
  // change, after Redo what it showed after it.
  bool same_window = true;
};

HeadlessResult RunSession(const TempDir& dir, const std::string& script, std::vector<std::string> args = {"a.txt"}) {
  return RunInstalled(dir, InstallEditor(dir), script, std::move(args));
}

std::string SaveAs(const std::string& name) { return " ^F7 \"" + name + ".txt\" ENTER "; }

// The edit window of a screen dump: its rows, which cells are reversed (the
// block) and where the cursor is.
std::string Window(const HeadlessResult& r, const std::string& name) {
  std::string out = "cursor " + r.Cursor(name) + "\n";
  for (int row = 0; row < kWindowRows; ++row) out += r.Row(row, name) + "|" + r.Reverse(row, name) + "\n";
  return out;
}

// ToggleEOL twice redraws every row: a window that an Undo or Redo drew
// only in part must look the same.
std::string RedrawnAs(const std::string& name) { return " screen=" + name + " ^F9 ^F9 screen=" + name + "-full "; }

void RunCase(const UndoCase& c) {
  SCOPED_TRACE(c.name);
  TempDir dir;
  SCOPED_TRACE(dir.path());
  WriteWholeFile(dir / "a.txt", c.text);
  const int n = static_cast<int>(c.changes.size());
  std::string script;
  for (int k = 1; k <= n; ++k) {
    const Change& ch = c.changes[static_cast<size_t>(k - 1)];
    const std::string step = std::to_string(k);
    script += ch.moves + RedrawnAs("before" + step) + ch.edit + RedrawnAs("after" + step) + SaveAs("a" + step);
  }
  for (int k = n; k >= 1; --k) script += " @BS" + RedrawnAs("undo" + std::to_string(k)) + SaveAs("u" + std::to_string(k));
  script += " @BS" + SaveAs("u0");  // nothing left to undo
  for (int k = 1; k <= n; ++k) script += " ^R" + RedrawnAs("redo" + std::to_string(k)) + SaveAs("r" + std::to_string(k));
  script += " ^R" + SaveAs("rn");  // nothing left to redo
  const HeadlessResult r = RunSession(dir, script);
  ASSERT_EQ(r.status, 3) << r.errors << r.Screen();

  auto text = [&](const std::string& name) { return ReadWholeFile(dir / (name + ".txt")); };
  auto saved = [&](int k) { return k == 0 ? c.text : text("a" + std::to_string(k)); };
  for (int k = 1; k <= n; ++k)
    ASSERT_NE(saved(k), saved(k - 1)) << "change " << k << " changes nothing: " << c.changes[static_cast<size_t>(k - 1)].edit;
  for (int k = 1; k <= n; ++k) {
    const std::string step = std::to_string(k);
    SCOPED_TRACE("change " + step + ": " + c.changes[static_cast<size_t>(k - 1)].edit);
    EXPECT_EQ(text("u" + step), saved(k - 1));
    EXPECT_EQ(text("r" + step), saved(k));
    EXPECT_EQ(Window(r, "undo" + step), Window(r, "undo" + step + "-full"));
    EXPECT_EQ(Window(r, "redo" + step), Window(r, "redo" + step + "-full"));
    if (c.same_window) {
      EXPECT_EQ(Window(r, "undo" + step), Window(r, "before" + step + "-full"));
      EXPECT_EQ(Window(r, "redo" + step), Window(r, "after" + step + "-full"));
    }
  }
  EXPECT_EQ(text("u0"), c.text);
  EXPECT_EQ(text("rn"), saved(n));
}

std::string Lines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\n";
  return s;
}

TEST(UndoSession, EveryChangeUndoneAndRedoneStepByStep) {
  const UndoCase cases[] = {
      {"typing ASCII", "one\ntwo\n",
       {{"", "\"abc\""}, {"DOWN", "\"x y\""}, {"END", "ENTER"}, {"", "TAB"}, {"UP", "\"z\""},
        {"", "paste=\"\xE6\x96\x87 p\nq\""}}},
      {"typing hanzi: GB codes, PinYin candidates and phrases",
       "ab\n",
       {{"", "@F4 \"d6d0\" \"cec4\" @F6"}, {"END", "@F5 \"zhongguo \" \"de\" @1 @F6"}, {"HOME", "@F5 \"zhong \" @F6"}}},
      {"Backspace and Del, one step each",
       "abc\xD6\xD0\xCE\xC4" "def\n",
       {{"END", "BS"}, {"", "BS"}, {"LEFT LEFT", "BS"}, {"HOME", "DEL"}, {"", "DEL"}, {"RIGHT", "DEL"}}},
      {"line commands", "first line\nsecond\nthird\n",
       {{"", "^BS"}, {"", "^L"}, {"RIGHT RIGHT", "^K"}, {"DOWN END", "^J"}, {"", "F9"}, {"UP", "^BS"}}},
      {"blocks", "abcdef\nghij\nklmn\n",
       {{"@B RIGHT RIGHT @B DOWN", "@C"}, {"END", "@M"}, {"", "@D"}, {"HOME", "^Y"}, {"DOWN END", "@Y"},
        {"UP @U @L", "GREY-"}, {"DOWN RIGHT", "GREY*"}, {"@U ^HOME DOWN @L ^END", "@M"}}},
      {"search and replace", "ab cd ab ef ab\nab\n",
       {{"", "F6 \"ab\" ENTER \"XYZ\" ENTER \"y\" \"n\" \"y\" \"q\""},
        {"^HOME", "F6 ENTER \"Q\" ENTER \"g\""},
        {"^HOME", "ESC RIGHT RIGHT RIGHT HOME DOWN DOWN DOWN DOWN ENTER \"Q\" ENTER \"ab\" ENTER"},
        {"^HOME F5 \"cd\" ENTER", "\"!\""}}},
      {"HZ decoding", kv::EncodeHz("\xD6\xD0\xCE\xC4 ab\n\xB9\xFA\n"), {{"DOWN", "#F3"}, {"END", "\"x\""}}},
      {"zW decoding", kv::EncodeZw("\xD6\xD0\xCE\xC4 ab\n\xB9\xFA\n").Text, {{"DOWN", "#F7"}}},
      {"pure Chinese", "x\n", {{"", "@F9 'a b.\"q\"' @F9"}, {"", "@F9 \"#;\" @F9"}}},
      {"changes far apart in a long text", Lines(60),
       {{"", "\"top \""}, {"^END", "\"end\""}, {"^HOME", "^BS"}, {"PGDN PGDN", "^L"}},
       false},
  };
  for (const UndoCase& c : cases) RunCase(c);
}

// Small scripts and the text they leave.
TEST(UndoSession, StepsOfCommandsRunsAndMacros) {
  const struct {
    const char* name;
    std::string script;
    std::string text;
  } cases[] = {
      {"a motion ends a run of typing", "\"ab\" LEFT \"c\" @BS", "abx\n"},
      {"Enter ends it too", "\"ab\" ENTER \"cd\" @BS @BS", "abx\n"},
      {"a change after Undo ends Redo", "\"abc\" @BS \"y\" ^R", "yx\n"},
      {"Undo with nothing to undo changes nothing", "@BS @BS \"q\"", "qx\n"},
      {"a paste is a step of its own", "\"ab\" paste=\"cd\" paste=\"ef\" \"g\" @BS @BS", "abcdx\n"},
      {"Redo after Undo, twice", "\"a\" ENTER \"b\" @BS @BS ^R ^R", "a\nbx\n"},
      {"a playing macro's changes undo one command at a time",
       "F11 \"ab\" ENTER \"cd\" F11 F12 @BS @BS", "ab\ncdabx\n"},
      {"Undo recorded and played", "F11 \"ab\" @BS F11 F12", "x\n"},
      {"Redo recorded and played", "\"ab\" @BS F11 ^R F11 @BS F12", "abx\n"},
      {"Undo and Redo from the menu", "\"ab\" ESC RIGHT END UP ENTER ESC END ENTER", "abx\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteWholeFile(dir / "a.txt", "x\n");
    const HeadlessResult r = RunSession(dir, c.script + " F2");
    EXPECT_EQ(r.status, 3) << c.name << r.errors;
    EXPECT_EQ(ReadWholeFile(dir / "a.txt"), c.text) << c.name << "\n" << r.Screen();
  }
}

// Modified, as the BottomLine's size field shows it ("*Bytes" changed) and as
// QuitAll asks about it.
TEST(UndoSession, BackAtTheSavedTextTheTextIsUnchanged) {
  const struct {
    const char* script;
    bool modified;
  } cases[] = {
      {"\"ab\" @BS", false},
      {"\"ab\" @BS ^R", true},
      {"\"ab\" F2 \"c\" @BS", false},
      {"\"ab\" F2 \"c\" @BS @BS", true},
      {"\"ab\" F2 \"c\" @BS @BS ^R", false},
      {"\"ab\" F7 \"b.txt\" ENTER @BS", true},  // renamed: b.txt holds no text yet
      // ToggleUtf8 (文件管理): the next save writes other bytes.
      {"\"ab\" ESC HOME DOWN DOWN DOWN DOWN DOWN ENTER @BS", true},
      {"\"ab\" F2 @BS \"c\" @BS ^R", true},  // the saved text was undone, then replaced
      // SaveBlock over the file itself: only the block is in it now.
      {"\"ab\" ENTER F2 UP @L @W ENTER \"O\"", true},
      {"\"ab\" ENTER F2 UP @L @W ENTER \"O\" @BS ^R", true},
      {"\"ab\" F2 @L @W ENTER \"O\"", false},  // the block was the whole text
      {"\"ab\" ENTER F2 UP @L @W \"b.txt\" ENTER", false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteWholeFile(dir / "a.txt", "x\n");
    const HeadlessResult r = RunSession(dir, std::string(c.script) + " screen=end ^F3");
    EXPECT_EQ(r.Row(10, "end").find(c.modified ? "*Bytes" : " Bytes") != std::string::npos, true)
        << c.script << "\n" << r.Row(10, "end");
    // Unchanged, QuitAll ends at once; changed, it asks and the script ends.
    EXPECT_EQ(r.status, c.modified ? 3 : 0) << c.script << "\n" << r.Screen();
  }
}

// The journal is the loaded file's: another file loaded starts afresh.
TEST(UndoSession, AnotherFileStartsAFreshJournal) {
  TempDir dir;
  WriteWholeFile(dir / "a.txt", "aaa\n");
  WriteWholeFile(dir / "b.txt", "bbb\n");
  // The change to a.txt is dropped on leaving it; in b.txt the same Undo
  // would take a "b" away.
  const HeadlessResult r = RunSession(dir, "\"b\" F10 \"n\" @BS F2 F10 @BS F2", {"a.txt", "b.txt"});
  EXPECT_EQ(r.status, 3) << r.errors;
  EXPECT_EQ(ReadWholeFile(dir / "b.txt"), "bbb\n");
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "aaa\n");
}

// Copy and CopyBlock give the block to the desktop's clipboard, as UTF-8;
// the headless front end keeps what it was given in clipboard.txt.
TEST(ClipboardSession, CopyAndCopyBlockPutTheBlockOnTheDesktopsClipboard) {
  const struct {
    const char* name;
    std::string script;
    std::string clipboard;  // "" none
  } cases[] = {
      {"Copy (^W)", "@B DOWN RIGHT @B ^W", "a \xE4\xB8\xAD\xE6\x96\x87\n" "\xC3\x9F"},
      {"Copy (grey +) of a line", "DOWN @L GREY+", "\xC3\x9F\xC2\xB0" "b\n"},
      {"CopyBlock", "@B RIGHT @B END @C", "a"},
      {"CopyBlock without a block pastes and copies nothing", "@B RIGHT @B ^W END @C ^HOME @U @C", "a"},
      {"the copy when switching files is not the user's", "@B RIGHT @B F10", ""},
      {"nor is DelBlock's", "@B RIGHT @B @D", ""},
      {"a tab goes as a tab", "DOWN DOWN @L ^W", "x\ty\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // 中文, then the sharp s and the degree sign as the German layout stores them.
    WriteWholeFile(dir / "a.txt", "a \xD6\xD0\xCE\xC4\n\x9E\x16" "b\nx\ty\n");
    const HeadlessResult r = RunSession(dir, c.script);
    EXPECT_EQ(r.status, 3) << c.name << r.errors;
    EXPECT_EQ(ReadWholeFile(dir / "clipboard.txt"), c.clipboard) << c.name;
  }
}

// From a UTF-8 or GB18030 file the characters GB2312 lacks, which the text
// keeps in the empty rows, go to the clipboard as they were; a byte that is
// no character as the replacement character.
TEST(ClipboardSession, CharactersKeptFromTheFileGoAsTheyWere) {
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> args;
    std::string clipboard;
  } cases[] = {
      {"UTF-8", "\xF0\x9F\x98\x80 \xE4\xB8\x9F \xE4\xB8\xAD\n", {}, "\xF0\x9F\x98\x80 \xE4\xB8\x9F \xE4\xB8\xAD\n"},
      {"UTF-8 with a stray byte", "\xFFz \xE4\xB8\xAD\n", {"-u8"}, "\xEF\xBF\xBDz \xE4\xB8\xAD\n"},
      {"GB18030", "\x81\x40 \x95\x32\x90\x31\n", {"-gbk"}, "\xE4\xB8\x82 \xF0\xA0\x82\x87\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteWholeFile(dir / "u.txt", c.file);
    std::vector<std::string> args = c.args;
    args.push_back("u.txt");
    const HeadlessResult r = RunSession(dir, "@L ^W", args);
    EXPECT_EQ(r.status, 3) << c.name << r.errors;
    EXPECT_EQ(ReadWholeFile(dir / "clipboard.txt"), c.clipboard) << c.name;
  }
}

}  // namespace
}  // namespace kvtest
