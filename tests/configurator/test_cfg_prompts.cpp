/*
 * Feeds scripted keys to the prompt functions that the option groups are built on and checks both
 * the returned value and the exact text echoed. The tables cover editing, refusal and end of input
 * for numbers, single-key yes/no answers, and the conversion of a typed line to a character code.
 */
#include <gtest/gtest.h>

#include "cfg_support.h"
#include "configurator/option_groups.h"
#include "configurator/prompts.h"

namespace kv::cfg::test {
namespace {

TEST(NumberPrompt, TypedKeysAndWhatTheyGive) {
  // A refused entry is wiped with five backspaces and five spaces, then the prompt is written
  // again. Enter alone offers the current value, which is range-checked too: 1 is refused for 2 to
  // 20.
  struct Case {
    const char* keys;
    int minimum, maximum, current;
    int result;
    const char* err;  // everything the prompt wrote
  } cases[] = {
      {"5\b\n", 0, 60, 10, 10, "Msg (0- 60) [ 10]: 5\b \b10\n"},
      {"0\n", 0, 60, 10, 0, "Msg (0- 60) [ 10]: 0\n"},
      {"\b\n", 0, 60, 10, 10, "Msg (0- 60) [ 10]: 10\n"},    // Backspace on nothing typed
      {"0\b7\n", 0, 60, 10, 7, "Msg (0- 60) [ 10]: 07\n"},   // Backspace after "0" does nothing
      {"x7y\r\n", 0, 60, 10, 7, "Msg (0- 60) [ 10]: 7\n"},   // other keys ignored, CR LF is one Enter
      {"99\n42\n", 0, 60, 10, 42, "Msg (0- 60) [ 10]: 99\b\b\b\b\b     \rMsg (0- 60) [ 10]: 42\n"},
      {"1234567\n5\n", 0, 60, 10, 5,
       "Msg (0- 60) [ 10]: 1234567\b\b\b\b\b     \rMsg (0- 60) [ 10]: 5\n"},
      {"\n3\n", 2, 20, 1, 3, "Msg (2- 20) [  1]: 1\b\b\b\b\b     \rMsg (2- 20) [  1]: 3\n"},
      {"4000\n", 1, 5000, 400, 4000, "Msg (1-5000) [400]: 4000\n"},
      {"", 0, 3, 2, 2, "Msg (0-  3) [  2]: 2\n"},         // input ended: the current value
      {"", 0, 3, -1, 0, "Msg (0-  3) [ -1]: 0\n"},        // ... or the minimum
  };
  for (const Case& c : cases) {
    ScriptConsole sc(c.keys);
    EXPECT_EQ(c.result, NumberPrompt(sc.con(), "Msg", c.minimum, c.maximum, c.current)) << c.keys;
    EXPECT_EQ(c.err, sc.err()) << c.keys;
    EXPECT_EQ("", sc.out());
  }
}

// Other keys are skipped without echo, so "q1 n" prints only the padded NO. When input ends, the
// current value is the answer.
TEST(YesNo, OnlyYNAndEnterAnswer) {
  struct Case {
    const char* keys;
    int current, result;
    const char* out;
  } cases[] = {
      {"\n", 1, 1, "YES\n"}, {"\n", 0, 0, " NO\n"}, {"y", 0, 1, "YES\n"}, {"N", 1, 0, " NO\n"},
      {"q1 n", 1, 0, " NO\n"}, {"", 1, 1, "YES\n"},
  };
  for (const Case& c : cases) {
    ScriptConsole sc(c.keys);
    EXPECT_EQ(c.result, YesNo(sc.con(), c.current)) << c.keys;
    EXPECT_EQ(c.out, sc.out()) << c.keys;
  }
  ScriptConsole sc("Y");
  EXPECT_EQ(1, AskYesNo(sc.con(), "Question....[%s]? ", 0));
  EXPECT_EQ("Question....[ NO]? YES\n", sc.out());
}

TEST(NumberSuffixChar, LineAnswers) {
  struct Case {
    const char* line;
    // Numbers keep their low byte, so 300 gives 300 - 256 = 44. Text without a leading number
    // gives its first byte, unsigned. An empty line gives 255, which lies above the 160 limit and
    // so keeps the old character.
    int value;
  } cases[] = {{"", 255}, {"0", 0}, {"45", 45}, {"300", 44}, {"12abc", 12}, {"A", 65}, {"-", 45}, {"\xb0\xa1", 0xB0}};
  for (const Case& c : cases) EXPECT_EQ(c.value, SuffixCharAnswer(c.line)) << c.line;
}

}  // namespace
}  // namespace kv::cfg::test
