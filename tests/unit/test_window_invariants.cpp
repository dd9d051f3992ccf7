// The cursor and the window stay inside the text whatever the keys: random
// key scripts over random texts, through the main loop of an editor on the
// headless machine, with the cursor, the window rows and the block checked
// after every command; and the key sequence that once left the cursor past
// the text and hung the next edit, through the headless program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/editor.h"
#include "core/startup.h"
#include "core/text_entry.h"
#include "core/window.h"
#include "display/screen.h"
#include "headless_run.h"
#include "window_invariants.h"
#include "platform/headless.h"

namespace kv {
namespace {

struct ScriptEnded {};

// Keys of every command that works on the text alone (no file, dictionary,
// printer or menu): typing, motion, lines, blocks, search, macros, input
// modes, the mouse in the window; some with the answer to their prompt.
const std::vector<std::string> kKeys = {
    "\"a\"", "\"Z\"", "\"7\"", "SPACE", "\".\"", "\"#\"", "ENTER", "GREYENTER", "BS", "DEL", "TAB",
    "LEFT", "RIGHT", "UP", "DOWN", "HOME", "END", "PGUP", "PGDN", "^HOME", "^END", "^LEFT", "^RIGHT",
    "^UP", "^DOWN", "@UP", "@DOWN", "^A", "^Z", "^U", "^D",
    "#UP", "#DOWN", "#LEFT", "#RIGHT",
    "^L", "^T", "^N", "INS", "F9", "^BS", "^E", "^K", "^J",
    "@B", "@L", "@C", "@M", "@D", "@U", "@Y", "^W", "^Y", "GREY+", "GREY-", "GREY*", "^G",
    "^S \"a\" ENTER", "^S \"word\" ENTER", "^F", "^B", "F6 \"a\" ENTER \"b\" ENTER \"a\"", "^F5",
    "^F6 \"3\" ENTER", "^F6 \"$\" ENTER", "^F6 \"-2\" ENTER",
    "F11", "F12", "^F9", "#F3", "#F7", "@F9",
    "@F4 \"b0a1\"", "@F4 \"d6\"", "@F6", "@F3 \"1601\"", "@F6",
    "click=3,10", "click=1,79", "click=9,0", "click=5,40", "drag=2,0,8,0", "drag=8,0,2,0",
};

// A text of words, spaces, line ends, long lines, GbChars and lone high
// bytes (which pair with their neighbours differently from each side).
std::string RandomText(std::mt19937& rng) {
  std::string text;
  const int pieces = std::uniform_int_distribution<int>(0, 80)(rng);
  for (int i = 0; i < pieces; ++i) {
    switch (std::uniform_int_distribution<int>(0, 7)(rng)) {
      case 0: text += "word "; break;
      case 1: text += '\n'; break;
      case 2: text += "\xD6\xD0\xCE\xC4"; break;  // 中文
      case 3: text += "\xA3\xAC"; break;          // ，
      case 4: text += "\xBF"; break;              // a lone high byte
      case 5: text += std::string(std::uniform_int_distribution<int>(60, 200)(rng), 'x'); break;
      case 6: text += std::string(std::uniform_int_distribution<int>(1, 5)(rng) * 2, '\xB0'); break;
      default: text += "ab\xB0\xA1"; break;
    }
  }
  return text;
}

// The start of the character holding byte p, pairing high bytes from the line start.
int CharacterStart(const std::string& text, int p) {
  auto high = [&](int i) { return i < static_cast<int>(text.size()) && static_cast<uint8_t>(text[i]) > 0xA0; };
  int q = p;
  while (q > 0 && text[q - 1] != '\n') --q;
  for (;;) {
    const int next = q + (high(q) && high(q + 1) ? 2 : 1);
    if (next > p) return q;
    q = next;
  }
}

// Runs the script through the main loop; the first broken state found, with
// the command after which it was seen.
std::string RunScript(const std::string& text, int cursor, const std::string& script) {
  std::vector<ScriptStep> steps;
  std::string error;
  if (!ParseKeyScript(script, &steps, &error)) return "unreadable script: " + error;
  HeadlessMachine m(std::move(steps), "");
  m.on_script_end = [] { throw ScriptEnded{}; };
  Editor ed(m);
  PrepareForRandomKeys(ed);
  SetText(ed.text, ed.window, ed.screen.BottomRow, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
  ed.text.Cursor = cursor;
  ed.window.RowStart[0] = RowStartBefore(ed, cursor, 1);
  LayoutWindow(ed.window, ed.text, ed.screen.BottomRow, 0);
  RedrawWindow(ed, -1);
  if (std::string b = BrokenInvariants(ed); !b.empty()) return "at the start: " + b;
  try {
    for (int pass = 0;; ++pass) {
      MainLoopPass(ed);
      if (std::string b = BrokenInvariants(ed); !b.empty())
        return "after command " + std::to_string(pass) + " (last " + std::to_string(ed.loop.LastCommand) + "): " + b;
    }
  } catch (const ScriptEnded&) {
  }
  return "";
}

TEST(WindowInvariants, HoldAfterEveryCommandOfRandomScripts) {
  std::mt19937 rng(20260102);
  for (int run = 0; run < 4000; ++run) {
    const std::string text = RandomText(rng);
    const int cursor = CharacterStart(text, std::uniform_int_distribution<int>(0, static_cast<int>(text.size()))(rng));
    std::string script;
    const int keys = std::uniform_int_distribution<int>(1, 60)(rng);
    for (int k = 0; k < keys; ++k)
      script += kKeys[std::uniform_int_distribution<size_t>(0, kKeys.size() - 1)(rng)] + " ";
    const std::string failure = RunScript(text, cursor, script);
    ASSERT_EQ(failure, "") << "run " << run << ", text of " << text.size() << " bytes, cursor " << cursor
                           << ", keys: " << script;
  }
}

// The ways a position can end up where the layout does not expect it.
TEST(WindowInvariants, HoldWhereTheLayoutOnceLostTheCursor) {
  const std::string lines9 = "a\na\na\na\na\na\na\na\na\n";
  struct Case {
    const char* what;
    std::string text;
    int cursor;
    std::string keys;
  } cases[] = {
      {"joining lines pairs a lone high byte with the next line's first: the cursor falls inside the new GbChar",
       "ab\xBF\n\xB0\xA1" "cd", 3, "DEL \"x\""},
      {"the same join with a marked block: GotoBlock, DupLine and an edit follow", "a\xBF\n\xB0\xA1\xB0\xA1\n", 3,
       "@B RIGHT @B UP END DEL ^G ^L ENTER"},
      {"ScrollDown from column 79 onto a last row ending with a GbChar",
       "x\nx\nx\nx\nx\nx\nx\nx\nx\n" + std::string(80, 'y') + std::string(78, 'z') + "\xB0\xA1", 0, "click=9,79 ^Z"},
      {"ScrollUp from column 79 of the last row under a row ending with a GbChar",
       lines9 + std::string(78, 'y') + "\xB0\xA1" + std::string(80, 'z') + "\n", 4, "click=9,79 ^A"},
      {"DelToEndLine at column 79 of the last row pulls up a GbChar that wraps below the window",
       lines9 + std::string(80, 'x') + "\xB0\xA1" "yy\n", 0, "click=9,79 ^K"},
      {"DelLine of the top row lets the row above take the next byte",
       std::string(79, 'x') + "\xB0\xA1" "ab\nc\nd\n", 84, "UP ^BS"},
      {"a byte typed at the top fits the row above", std::string(79, 'x') + "\xB0\xA1" "ab\nc\nd\n", 84,
       "UP HOME \"z\""},
  };
  for (const Case& c : cases) EXPECT_EQ(RunScript(c.text, c.cursor, c.keys), "") << c.what;
}

// A cursor left past the text by a fault elsewhere must not hang the next
// edit: the window scrolls only while there is text further down.
TEST(WindowInvariants, EditWithTheCursorPastTheTextEnds) {
  EXPECT_EXIT(
      {
        alarm(20);
        HeadlessMachine m({}, "");
        Editor ed(m);
        TakeTextBlock(ed);
        TakeDeletedStore(ed);
        SetVideoMode(ed.screen, 6);
        const std::string text(300, 'x');
        SetText(ed.text, ed.window, ed.screen.BottomRow, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
        ed.text.Cursor = ed.text.TextEnd + 1;
        EditAtCursor(ed, nullptr, 'y');
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kv

namespace kvtest {
namespace {

// On an empty file, the default keys that once left the cursor one past the
// text: the file status names a column inside the text, and the next edit
// ends (the editor used to loop for ever in it).
TEST(WindowInvariantsSession, DupLineAfterGotoBlockKeepsTheCursorInTheText) {
  TempDir dir;
  WriteWholeFile(dir / "empty.txt", "");
  HeadlessOptions opt;
  opt.env = {{"KVZK", KV_DATA_DIR}};
  opt.args = {"empty.txt"};
  opt.timeout_seconds = 30;
  const HeadlessResult r = RunHeadless(
      dir.path(), "^T ^N ^N ^N ^L @B ^T ^BS INS F3 ^N ^G ^L @F6 ^F1 screen=status ENTER ^F1 screen=after", opt);
  ASSERT_EQ(r.status, 3) << r.errors;
  for (const char* screen : {"status", "after"}) {
    // "... 总共： N 字节 ... 光标： L 行 C 列": the column is at most N + 1.
    const std::string status = r.Row(10, screen);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(status, m, std::regex("总共： *([0-9]+) 字节.*光标： *[0-9]+ 行 *([0-9]+) 列")))
        << status;
    const int bytes = std::stoi(m[1]), column = std::stoi(m[2]);
    EXPECT_GT(bytes, 0) << status;
    EXPECT_LE(column, bytes + 1) << status;
  }
}

}  // namespace
}  // namespace kvtest
