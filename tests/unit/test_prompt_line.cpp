// The line editor of every prompt: what the offered answer becomes under
// each kind of key, its width limit, and how it ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/commands.h"
#include "core/editor.h"
#include "core/key_loop.h"
#include "core/prompt_line.h"
#include "core/text_entry.h"
#include "edit_fixture.h"
#include "platform/headless.h"

namespace kv {
namespace {

// Runs PromptLine on scripted keys and checks its result, the answer and the beeps. The caller's
// buffer carries the offered answer in and the edited one out, and it holds the typed text even
// when Escape gives -1. Every case has a fresh editor with a line of text, which the prompt must
// leave unmodified. The last test looks at the screen instead, through a machine that saves it
// whenever the editor waits for a key.
struct PromptCase {
  const char* what;
  std::string offered;
  const char* script;
  int result;
  std::string answer;
  int beeps = 0;
  bool text_row = false;  // the last text row instead of the BottomLine
  bool empty_allowed = false;
  // Covers the prompt and the answer together. "P:" takes 2 of a limit of 6, so "abcdef" keeps
  // "abcd" and the last two letters beep.
  int limit = 50;
  // The command that opened the prompt, as PromptLine sees it; pressing its key again accepts the
  // answer like Enter.
  int last_command = 0;
};

TEST(PromptLine, AnswersForEveryKindOfKey) {
  const std::string& zhong = kvtest::kZhong;
  const PromptCase cases[] = {
      {"typing into an empty answer", "", "1 2 ENTER", 0, "12"},
      {"End, then typing appends", "file.txt", "END \"x\" ENTER", 0, "file.txtx"},
      {"typing first replaces the offered answer", "file.txt", "\"new\" ENTER", 0, "new"},
      {"Enter keeps the offered answer", "file.txt", "ENTER", 0, "file.txt"},
      {"Escape", "file.txt", "\"x\" ESC", -1, "x"},
      {"an empty answer where none is allowed", "abc", "^BS ENTER", -1, ""},
      {"an empty answer where one is allowed", "abc", "^BS ENTER", 0, "", 0, false, true},
      {"DelLine, then typing", "file", "^BS \"x\" ENTER", 0, "x"},
      {"Del at the start", "abc", "HOME DEL ENTER", 0, "bc"},
      {"Backspace", "abc", "BS BS ENTER", 0, "a"},
      {"Tab first drops the offered answer", "abc", "TAB ENTER", 0, "\t"},
      {"the limit counts the prompt", "", "\"abcdef\" ENTER", 0, "abcd", 2, false, false, 6},
      {"Backspace works at the limit", "", "\"abcdef\" BS \"z\" ENTER", 0, "abcz", 2, false, false, 6},
      {"the same command accepts", "", "\"ab\" F5", 0, "ab", 0, false, false, 50, cmd::Search},
      {"HardReturn on a text row inserts a line end", "", "\"a\" GREYENTER \"b\" ENTER", 0, "a\nb", 0, true},
      {"Shift+Enter on a text row too", "", "\"a\" #ENTER \"b\" ENTER", 0, "a\nb", 0, true},
      {"HardReturn on the BottomLine is refused", "", "\"a\" GREYENTER \"b\" ENTER", 0, "ab", 1},
      {"Right steps over a GbChar", "a" + zhong + "b", "HOME RIGHT RIGHT \"x\" ENTER", 0, "a" + zhong + "xb"},
      {"Left steps over a GbChar", "a" + zhong + "b", "END LEFT LEFT \"y\" ENTER", 0, "ay" + zhong + "b"},
      {"an unbound key is refused", "abc", "@A ENTER", 0, "abc", 1},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::EditFixture f(c.script);
    const std::string text = "some text\n";
    f.Set(text);
    Editor& ed = f.ed;
    // Must be set before the call, since PromptLine compares the keys' commands with it.
    ed.loop.LastCommand = c.last_command;

    // One byte more than the capacity, for the ending zero.
    char buffer[kPromptCapacity + 1];
    std::snprintf(buffer, sizeof buffer, "%s", c.offered.c_str());
    const int row = c.text_row ? ed.screen.BottomRow - 1 : ed.screen.BottomRow;
    EXPECT_EQ(PromptLine(ed, buffer, "P:", row, c.empty_allowed, c.limit), c.result);
    EXPECT_EQ(std::string(buffer), c.answer);
    // Each beep leaves two entries in the log, one for on and one for off.
    EXPECT_EQ(f.machine.SpeakerLog().size(), static_cast<size_t>(2 * c.beeps));
    EXPECT_FALSE(ed.prompt.PromptActive);
    EXPECT_EQ(f.Text(), text);
    EXPECT_FALSE(ed.text.Modified);
    // A prompt that ended too early would leave keys unread, which the result and answer alone
    // might not show.
    EXPECT_TRUE(f.machine.ScriptDone());
  }
}

TEST(PromptLine, ShowsPromptAndAnswerAndClearsTheRowAtTheEnd) {
  // Watches the screen while the prompt waits for its Enter.
  class Watch : public HeadlessMachine {
   public:
    using HeadlessMachine::HeadlessMachine;
    void Idle(IdleReason reason, std::optional<uint32_t> wake_tick) override {
      // Saved before the base class runs, because that call moves the script on. Each wait
      // overwrites the last, so what remains is the screen just before Enter.
      if (reason == IdleReason::kKeyLoop) shown = ScreenText();
      HeadlessMachine::Idle(reason, wake_tick);
    }
    std::string shown;
  };
  Watch m(kvtest::Script("END \"23\" ENTER"), "");
  m.on_script_end = [] { throw kvtest::ScriptEnded{}; };
  Editor ed(m);
  TakeTextBlock(ed);
  TakeDeletedStore(ed);
  ed.Settings().StartInputMode = 0;
  char buffer[kPromptCapacity + 1] = "1";
  // The offered "1" stays because END comes before the typing; without it "23" would replace the
  // answer.
  ASSERT_EQ(PromptLine(ed, buffer, "Count: ", ed.screen.BottomRow, false, 20), 0);
  EXPECT_STREQ(buffer, "123");
  // The last look before Enter: the prompt and the answer on row 10.
  const std::string last_rows = m.shown.substr(m.shown.rfind('\n', m.shown.size() - 2) + 1);
  // The search for the line break began before the final one, so this is the bottom row alone with
  // its own line break.
  EXPECT_EQ(last_rows, "Count: 123\n");
  const std::string after = m.ScreenText();
  EXPECT_EQ(after.find("Count"), std::string::npos);
}

}  // namespace
}  // namespace kv
