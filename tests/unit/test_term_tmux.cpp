// The terminal front end in a real terminal (tmux): a GB2312 file shown in
// place, edited with the default keys and saved; Ctrl-C that does not end the
// program; symbols that tmux draws narrower than the screen does; too small a
// terminal; a hang-up; the shell as it was afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>

#include "editor_install.h"
#include "headless_run.h"
#include "model_terminal.h"
#include "wait_until.h"

namespace {

using kvtest::ReadWholeFile;
using kvtest::TempDir;
using kvtest::WaitUntil;
using kvtest::WriteWholeFile;

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

const char kGbDoc[] = "\xD6\xD0\xCE\xC4 text\nsecond\n";  // 中文 text

bool HaveTmux() { return std::system("tmux -V > /dev/null 2>&1") == 0; }

// A tmux server of its own running a plain shell in dir.
class Tmux {
 public:
  Tmux(const TempDir& dir, int width, int height)
      : dir_(dir), socket_("kvtest-" + std::to_string(getpid()) + "-" + std::to_string(++count_)) {
    const std::string shell = "cd " + Quote(dir.path()) +
                              " && exec env -u KVZK -u KVDIC -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LC_CTYPE"
                              " LANG=C.UTF-8 NOLOGO=1 PS1='$ ' sh";
    Run("-f /dev/null new-session -d -s kv -x " + std::to_string(width) + " -y " + std::to_string(height) + " " +
        Quote(shell));
  }
  ~Tmux() { Run("kill-server"); }

  std::string Run(const std::string& args) const {
    return Output("tmux -L " + socket_ + " " + args + " 2>/dev/null");
  }
  void Keys(const std::string& keys) const { Run("send-keys -t kv " + keys); }
  void Text(const std::string& text) const { Run("send-keys -t kv -l " + Quote(text)); }
  std::string Format(const std::string& format) const {
    std::string out = Run("display-message -p -t kv " + Quote(format));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  std::vector<std::string> Screen() const {
    std::vector<std::string> rows;
    std::stringstream ss(Run("capture-pane -p -t kv"));
    for (std::string line; std::getline(ss, line);) rows.push_back(line);
    return rows;
  }
  std::string Row(int r) const {
    auto rows = Screen();
    return r < static_cast<int>(rows.size()) ? rows[r] : std::string();
  }
  bool WaitRow(int r, const std::string& text, int ms = 15000) const {
    if (WaitUntil([&] { return Row(r) == text; }, ms)) return true;
    ADD_FAILURE() << "row " << r << " is \"" << Row(r) << "\", not \"" << text << "\"";
    return false;
  }
  // The editor is running (its screen is the alternate one).
  bool InEditor() const { return Format("#{alternate_on}") == "1"; }
  // Starts the editor (the build's, or the one given) on doc.txt, a small
  // GB2312 document, and waits until its text is shown.
  bool StartEditor(const std::string& before = "", const std::string& doc = kGbDoc,
                   const std::string& first_row = "中文 text", const std::string& editor = "") const {
    WriteWholeFile(dir_ / "doc.txt", doc);
    // Typed before the shell has printed its prompt, the line would show
    // the prompt after it.
    if (!WaitRow(0, "$")) return false;
    Text(before + Quote(editor.empty() ? program_.editor() : editor) + " --ui=term doc.txt");
    Keys("Enter");
    return WaitRow(0, first_row);
  }

 private:
  static inline int count_ = 0;
  const TempDir& dir_;
  std::string socket_;
  kvtest::ProgramDir program_;
};

}  // namespace

TEST(TerminalSession, EditsAGbFileWithTheDefaultKeysAndLeavesTheShellAsItWas) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  Tmux t(dir, 100, 30);
  ASSERT_TRUE(t.StartEditor("stty -g > before.stty; "));
  EXPECT_TRUE(t.InEditor());

  // ASCII mode (@F6); text; GB code input (@F4) of b0a1 = 啊; ASCII again;
  // Ctrl-C, which only interrupts; Down, End and more text.
  t.Keys("M-F6");
  t.Text("Hello ");
  t.Keys("M-F4");
  t.Text("b0a1");
  t.Keys("M-F6");
  t.Text("!");
  t.Keys("C-c Down End");
  t.Text(" X");
  ASSERT_TRUE(t.WaitRow(1, "second X"));
  const std::vector<std::string> expected = {"Hello 啊!中文 text", "second X", "", "<*** End of File ***>",
                                             "", "", "", "", "", ""};
  const auto screen = t.Screen();
  ASSERT_GE(screen.size(), 11u);
  EXPECT_EQ(std::vector<std::string>(screen.begin(), screen.begin() + 10), expected);
  EXPECT_EQ(screen[10].rfind("ASCII", 0), 0u) << screen[10];
  EXPECT_NE(screen[10].find("doc.txt"), std::string::npos) << screen[10];
  EXPECT_EQ(t.Format("#{cursor_y},#{cursor_x}"), "1,8");  // after "second X"

  t.Keys("F2");
  EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(dir / "doc.txt") == "Hello \xB0\xA1!\xD6\xD0\xCE\xC4 text\nsecond X\n"; },
                        15000))
      << testing::PrintToString(ReadWholeFile(dir / "doc.txt"));
  // The message after saving takes the next key during its pause of 10
  // ticks, which begins once the file is written; the status line looks the
  // same before and after, so let the pause pass before waiting for it.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_TRUE(WaitUntil([&] { return t.Row(10).rfind("ASCII", 0) == 0; }, 15000)) << t.Row(10);

  // F3 closes the only file and so ends the editor: the shell is back with
  // every terminal mode as it was.
  t.Keys("F3");
  ASSERT_TRUE(WaitUntil([&] { return !t.InEditor(); }, 15000));
  EXPECT_EQ(t.Format("#{cursor_flag} #{keypad_flag} #{keypad_cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}"),
            "1 0 0 0 0");
  EXPECT_EQ(t.Row(0).rfind("$ stty -g > before.stty; ", 0), 0u) << t.Row(0);
  // The shell prints its prompt after the editor has gone: type behind it.
  ASSERT_TRUE(WaitUntil([&] { return t.Row(1) == "$"; }, 5000)) << t.Row(1);
  t.Text("stty -g > after.stty");
  t.Keys("Enter");
  ASSERT_TRUE(WaitUntil([&] { return !ReadWholeFile(dir / "after.stty").empty(); }, 5000));
  EXPECT_EQ(ReadWholeFile(dir / "after.stty"), ReadWholeFile(dir / "before.stty"));
  EXPECT_EQ(t.Row(1), "$ stty -g > after.stty");
}

// A terminal sends Ctrl-C as a byte among the keys: it stops a macro that
// never waits for a key (a Jump to itself) only if playback looks at the
// keyboard.
TEST(TerminalSession, CtrlCStopsAMacroThatNeverWaitsForAKey) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  WriteWholeFile(dir / "loop.KVM", std::string("KVM\0\xB0\x81\0", 7));
  Tmux t(dir, 100, 30);
  ASSERT_TRUE(t.StartEditor());
  t.Keys("M-F6");
  t.Keys("C-x");
  t.Text("Sloop");  // ReadMacro
  t.Keys("Enter");
  ASSERT_TRUE(WaitUntil([&] { return t.Row(10).rfind("ASCII", 0) == 0; }, 15000)) << t.Row(10);
  t.Keys("C-x");
  t.Text("E");  // MacroExec
  // Ctrl-C typed with the command would come before the macro starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  t.Keys("C-c");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  t.Text("Z");
  EXPECT_TRUE(t.WaitRow(0, "Z中文 text"));
}

// tmux draws the GB2312 symbols of ambiguous width (box drawing, curly
// quotes, the ellipsis) in one column, where the screen gives them two: a
// blank after each keeps every later cell in its column, and nothing of an
// earlier picture of the row stays behind when the row changes.
TEST(TerminalSession, SymbolsOfAmbiguousWidthKeepTheirColumns) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  Tmux t(dir, 100, 30);
  // ─“”‘’…X, then 中─文X and a line of box drawing ending in a letter
  const std::string doc = "\xA9\xA4\xA1\xB0\xA1\xB1\xA1\xAE\xA1\xAF\xA1\xADX\n"
                          "\xD6\xD0\xA9\xA4\xCE\xC4X\n" +
                          [] {
                            std::string line;
                            for (int i = 0; i < 39; ++i) line += "\xA9\xA4";
                            return line + "Z\n";
                          }();
  ASSERT_TRUE(t.StartEditor("", doc, "─ “ ” ‘ ’ … X"));
  EXPECT_EQ(t.Row(1), "中─ 文X");
  std::string box;
  for (int i = 0; i < 39; ++i) box += "─ ";
  EXPECT_EQ(t.Row(2), box + "Z");
  t.Keys("End");
  ASSERT_TRUE(WaitUntil([&] { return t.Format("#{cursor_y},#{cursor_x}") == "0,13"; }, 5000))
      << t.Format("#{cursor_y},#{cursor_x}");
  // Deleting the first symbol moves the rest two columns left.
  t.Keys("Home Delete");
  ASSERT_TRUE(t.WaitRow(0, "“ ” ‘ ’ … X"));
  t.Keys("Down Home Delete");
  EXPECT_TRUE(t.WaitRow(1, "─ 文X"));
  EXPECT_EQ(t.Row(2), box + "Z");
}

TEST(TerminalSession, TooSmallATerminalShowsAMessageUntilItIsLargeEnough) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  Tmux t(dir, 80, 11);
  ASSERT_TRUE(t.StartEditor());
  for (const char* size : {"-x 79 -y 11", "-x 80 -y 10", "-x 40 -y 5"}) {
    SCOPED_TRACE(size);
    t.Run(std::string("resize-window -t kv ") + size);
    // The message is wrapped to the width.
    auto shown = [&] {
      std::string all;
      for (const auto& row : t.Screen()) all += row + " ";
      return all;
    };
    EXPECT_TRUE(WaitUntil([&] { return shown().find("The editor needs a terminal of at least 80x11") == 0; }, 5000))
        << shown();
  }
  t.Run("resize-window -t kv -x 80 -y 11");
  ASSERT_TRUE(t.WaitRow(0, "中文 text", 5000));
  EXPECT_EQ(t.Row(1), "second");
  EXPECT_EQ(t.Row(3), "<*** End of File ***>");
  EXPECT_NE(t.Row(10).find("\xE6\x8B\xBC\xE9\x9F\xB3"), std::string::npos) << t.Row(10);  // 拼音
}

TEST(TerminalSession, HangUpWritesTheChangesToTheAutosaveFile) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  {
    Tmux t(dir, 100, 30);
    ASSERT_TRUE(t.StartEditor());
    t.Keys("M-F6");
    t.Text("QQ");
    ASSERT_TRUE(t.WaitRow(0, "QQ中文 text"));
  }  // the server goes and the terminal with it
  EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(dir / "autosave.kvx").rfind("QQ\xD6\xD0", 0) == 0; }, 30000))
      << testing::PrintToString(ReadWholeFile(dir / "autosave.kvx"));
  EXPECT_EQ(ReadWholeFile(dir / "doc.txt"), kGbDoc);
}

// A block copied in the editor reaches tmux's paste buffers through OSC 52
// (tmux takes it with set-clipboard on); Alt+Backspace and Ctrl+R, as a
// terminal sends them, undo and redo.
TEST(TerminalSession, ACopiedBlockReachesTheTerminalsClipboardAndUndoAndRedoKeysWork) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  Tmux t(dir, 100, 30);
  t.Run("set -g set-clipboard on");
  ASSERT_TRUE(t.StartEditor());
  t.Keys("M-F6");
  t.Keys("M-b Down Right M-b C-w");
  EXPECT_TRUE(WaitUntil([&] { return t.Run("show-buffer") == "中文 text\ns"; }, 5000)) << t.Run("show-buffer");
  t.Text("XY");
  ASSERT_TRUE(t.WaitRow(0, "XY中文 text"));
  t.Keys("M-BSpace");
  ASSERT_TRUE(t.WaitRow(0, "中文 text"));
  t.Keys("C-r");
  ASSERT_TRUE(t.WaitRow(0, "XY中文 text"));
}

// Text from outside: characters an input method in the terminal types (tmux
// sends them as the bytes a terminal would, send-keys -l), and a bracketed
// paste of 10,000 characters, which arrives whole, line ends and all, and in
// PinYin mode too as text, not as keys for the input method.
TEST(TerminalSession, TypedAndPastedTextFromOutsideGoesIntoTheText) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  Tmux t(dir, 100, 30);
  ASSERT_TRUE(t.StartEditor());
  t.Text("\xE6\x96\x87\xE5\xAD\x97");  // 文字
  ASSERT_TRUE(t.WaitRow(0, "文字中文 text"));
  std::string paste, gb;
  for (int i = 0; i < 2000; ++i) {
    const bool line_end = i % 20 == 19;
    paste += std::string("\xE4\xB8\xAD") + "ab" + (line_end ? "\n" : " ") + "\xE6\x96\x87";
    gb += std::string("\xD6\xD0") + "ab" + (line_end ? "\n" : " ") + "\xCE\xC4";
  }
  WriteWholeFile(dir / "paste.txt", paste);
  t.Run("load-buffer " + Quote(dir / "paste.txt"));
  t.Run("paste-buffer -p -t kv");  // bracketed, since the editor asked for it
  t.Keys("F2");
  const std::string expected = "\xCE\xC4\xD7\xD6" + gb + "\xD6\xD0\xCE\xC4 text\nsecond\n";
  EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(dir / "doc.txt") == expected; }, 15000))
      << testing::PrintToString(ReadWholeFile(dir / "doc.txt").substr(0, 80));
}

namespace {

// A key as the headless script names it and as tmux sends it.
struct SameKey {
  const char* script;
  const char* tmux;  // send-keys arguments, '|' between two sendings
};

const SameKey kSameKeys[] = {
    {"\"a\"", "-l a"}, {"\"Zq\"", "-l Zq"}, {"SPACE", "Space"}, {"ENTER", "Enter"}, {"BS", "BSpace"},
    {"DEL", "DC"}, {"TAB", "Tab"}, {"LEFT", "Left"}, {"RIGHT", "Right"}, {"UP", "Up"}, {"DOWN", "Down"},
    {"HOME", "Home"}, {"END", "End"}, {"PGDN", "NPage"}, {"PGUP", "PPage"}, {"^A", "C-a"}, {"^L", "C-l"},
    {"^K", "C-k"}, {"^E", "C-e"}, {"^BS", "C-h"}, {"INS", "IC"}, {"@B", "M-b"}, {"@L", "M-l"}, {"@U", "M-u"},
    {"@C", "M-c"}, {"@M", "M-m"}, {"@D", "M-d"}, {"^Y", "C-y"}, {"^W", "C-w"}, {"@BS", "M-BSpace"},
    {"@BS", "M-BSpace"}, {"^R", "C-r"}, {"@F4 \"a9a4\" @F6", "M-F4|-l a9a4|M-F6"},
    {"@F4 \"d6d0\" @F6", "M-F4|-l d6d0|M-F6"},
};

// The pastes, the same in both.
const char* const kPastes[] = {"\xE4\xB8\xAD\xE2\x94\x80x\n\xE2\x80\x9Cy\xE2\x80\x9D",  // 中─x, “y”
                               "\xE2\x80\xA6\xE2\x80\xA6 \xE6\x96\x87"};                   // …… 文

// A row of the headless screen dump as the terminal shows it: a symbol that
// the terminal draws in one column is followed by the blank that keeps the
// next cell in its column.
std::string AsTerminalShows(const std::string& row) {
  std::string out;
  for (size_t i = 0; i < row.size();) {
    const size_t start = i;
    const char32_t c = kvtest::DecodeUtf8(row, &i);
    out += row.substr(start, i - start);
    if (c >= 0x80 && kvtest::ModelColumns(c, false) == 1) out += ' ';
  }
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

}  // namespace

// Random keys and pastes in the terminal front end in tmux, against the same
// keys in the headless editor: after each, the screen tmux shows is the one
// the headless editor's cells record, cursor and all, in a terminal of the
// editor's size and in a larger one, over a text of wrapped lines, GbChars at
// the row ends, symbols of ambiguous width and more lines than the window.
TEST(TerminalSession, EveryScreenOfRandomEditsIsTheEditorsOwn) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  std::string doc = "\xD6\xD0\xCE\xC4 text \xA9\xA4 \xA1\xB0q\xA1\xB1 \xA1\xAD end\n";
  doc += std::string(79, 'x') + "\xD6\xD0" "ab\n";
  for (int i = 0; i < 39; ++i) doc += "\xA9\xA4";
  doc += "Z\n";
  for (int i = 0; i < 12; ++i) doc += "line " + std::to_string(i) + " \xA1\xAE\xB9\xFA\xA1\xAF\n";
  for (const auto& [width, height, seed] : {std::tuple{80, 11, 5u}, std::tuple{100, 30, 6u}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    std::mt19937 rng(seed);
    std::vector<std::string> tmux_steps;
    std::string script;
    for (int k = 0; k < 40; ++k) {
      if (rng() % 12 == 0) {
        const char* paste = kPastes[rng() % std::size(kPastes)];
        script += std::string("paste=\"") + paste + "\"";
        tmux_steps.push_back(std::string("paste:") + paste);
      } else {
        const SameKey& key = kSameKeys[rng() % std::size(kSameKeys)];
        script += key.script;
        tmux_steps.push_back(key.tmux);
      }
      script += " screen=s" + std::to_string(k) + " ";
    }
    // The editor without the error beep, whose pause would take the next key.
    TempDir program, expected_dir, dir;
    const std::string editor =
        kvtest::InstallEditorIn(program.path(), [](kv::OptionsArea& o) { o.ErrorBeep = 0; });
    ASSERT_FALSE(editor.empty());
    WriteWholeFile(expected_dir / "doc.txt", doc);
    kvtest::HeadlessOptions opt;
    opt.editor = editor;
    opt.args = {"doc.txt"};
    const kvtest::HeadlessResult expected = kvtest::RunHeadless(expected_dir.path(), script, opt);
    ASSERT_EQ(expected.status, 3) << expected.errors;

    Tmux t(dir, width, height);
    ASSERT_TRUE(t.StartEditor("", doc, "中文 text ─  “ q”  …  end", editor));
    std::string done;
    for (size_t k = 0; k < tmux_steps.size(); ++k) {
      const std::string& step = tmux_steps[k];
      if (step.rfind("paste:", 0) == 0) {
        WriteWholeFile(dir / "paste.txt", step.substr(6));
        t.Run("load-buffer " + Quote(dir / "paste.txt"));
        t.Run("paste-buffer -p -t kv");
      } else {
        std::stringstream keys(step);
        for (std::string part; std::getline(keys, part, '|');) t.Keys(part);
      }
      done += step + " | ";
      const std::string name = "s" + std::to_string(k);
      std::vector<std::string> want;
      for (int r = 0; r < 11; ++r) want.push_back(AsTerminalShows(expected.Row(r, name)));
      const std::string cursor = expected.Cursor(name);
      auto shown = [&] {
        std::vector<std::string> rows = t.Screen();
        rows.resize(11);
        return rows;
      };
      auto cursor_shown = [&] { return t.Format("#{cursor_y} #{cursor_x}"); };
      if (!WaitUntil([&] { return shown() == want && cursor_shown() == cursor; }, 5000)) {
        const std::vector<std::string> got = shown();
        std::string diff;
        for (int r = 0; r < 11; ++r)
          if (got[static_cast<size_t>(r)] != want[static_cast<size_t>(r)])
            diff += "row " + std::to_string(r) + ": tmux \"" + got[static_cast<size_t>(r)] + "\"\n     want \"" +
                    want[static_cast<size_t>(r)] + "\"\n";
        FAIL() << "after " << done << "\n" << diff << "cursor " << cursor_shown() << ", want " << cursor;
      }
    }
  }
}
