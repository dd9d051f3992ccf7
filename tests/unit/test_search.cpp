// The search and replace commands on an editor over the headless machine:
// the key script answers the prompts and questions.
#include "core/search.h"

#include <gtest/gtest.h>

#include <string>

#include "common/commands.h"
#include "core/key_loop.h"
#include "core/text_entry.h"
#include "edit_fixture.h"
#include "platform/charset.h"

namespace kv {
namespace {

using kvtest::EditFixture;
using kvtest::kGuo;
using kvtest::kWen;
using kvtest::kZhong;

// An editor with the search string already taken, as after an earlier search.
struct Searching : EditFixture {
  explicit Searching(const std::string& script = "", const std::string& pattern = "") : EditFixture(script) {
    ed.Settings().AskBackwardSearch = 0;
    if (!pattern.empty()) {
      ed.search.SearchPattern = pattern;
      EXPECT_EQ(PrepareSearch(ed.search.Tables, pattern), 1);
    }
  }
  int Run(int code) {
    ed.loop.CommandOk = true;
    ExecuteCommand(ed, code);
    EXPECT_TRUE(machine.ScriptDone()) << "keys left over";
    return Cursor();
  }
  void Block(int begin, int end) {
    ed.text.BlockBegin = begin;
    ed.text.BlockEnd = end;
  }
  std::string Line(int row) { return GbTextToUtf8(Row(row)); }
  std::string Message() { return Line(Bottom()); }
};

TEST(Search, ForwardAndBackwardFromTheCursor) {
  // 中文 then 文 alone: the bytes D0 CE of 中|文 are a false match of 形 (D0CE).
  const std::string xing = "\xD0\xCE";
  const std::string gb = kZhong + kWen + " " + xing + " " + kZhong + kWen;
  struct Case {
    std::string text, pattern;
    int cursor, direction, want;  // want -1: not found
    bool ok;                      // CommandOk afterwards
  } cases[] = {
      {"ab ab ab", "ab", 3, 1, 6, true},   // the match under the cursor is not found again
      {"ab ab ab", "ab", 3, -1, 0, true},
      {"ab ab ab", "ab", 6, 1, -1, false},
      {"ab ab ab", "ab", 0, -1, -1, true},  // at the text start: not found, not failed
      {"ab ab ab", "b", 8, -1, 7, true},
      {gb, xing, 0, 1, 5, true},            // the false match at 1 is skipped
      {gb, xing, 5, 1, -1, false},          // and none after the real one
      {gb, xing, 5, -1, -1, false},         // backward from 4: only the false match
      {gb, xing, 12, -1, 5, true},
      {"ab\ncd", "b\nc", 0, 1, 1, true},
  };
  for (const Case& c : cases) {
    Searching f("", c.pattern);
    f.Set(c.text, c.cursor);
    const int got = f.Run(c.direction > 0 ? cmd::SearchForward : cmd::SearchBackward);
    const std::string what = c.text + " / " + std::to_string(c.cursor) + " / " + std::to_string(c.direction);
    EXPECT_EQ(got, c.want < 0 ? c.cursor : c.want) << what;
    EXPECT_EQ(f.ed.loop.CommandOk, c.ok) << what;
    if (c.want < 0) {
      EXPECT_EQ(f.Message(), "没找到：［" + GbTextToUtf8(c.pattern) + "］") << what;
    }
  }
}

TEST(Search, PromptsStartFromTheLastString) {
  // Search asks; the typed string replaces the offered one.
  Searching f("\"cd\" ENTER", "ab");
  f.Set("ab cd ab cd", 0);
  EXPECT_EQ(f.Run(cmd::Search), 3);
  EXPECT_EQ(f.ed.search.SearchPattern, "cd");

  // SearchBackward asks each time with AskBackwardSearch, offering "cd".
  Searching back("ENTER", "cd");
  back.ed.Settings().AskBackwardSearch = 1;
  back.Set("ab cd ab cd", 11);
  EXPECT_EQ(back.Run(cmd::SearchBackward), 9);

  // Without it, and for SearchForward, the string is reused without a key.
  Searching again("", "cd");
  again.Set("ab cd ab cd", 11);
  EXPECT_EQ(again.Run(cmd::SearchBackward), 9);
  EXPECT_EQ(again.Run(cmd::SearchForward), 9) << "nothing after the last match";

  // SearchForward asks when there is no string yet; Escape ends it.
  Searching first("ESC");
  first.Set("ab cd", 0);
  EXPECT_EQ(first.Run(cmd::SearchForward), 0);
  EXPECT_TRUE(first.ed.search.SearchPattern.empty());

  // HardReturn at the prompt puts a line end into the string.
  Searching lines("\"b\" GREYENTER \"c\" ENTER");
  lines.Set("ab\nab\ncd", 0);
  EXPECT_EQ(lines.Run(cmd::Search), 4);
}

TEST(Search, HighlightShowsThePatternOverTheMatch) {
  Searching f("", "b\nc");
  f.Set("ab\ncd\n", 0);
  f.Run(cmd::SearchForward);
  EXPECT_EQ(f.ed.window.CursorWinRow, 0);
  // b and the end-of-line mark after it, then c on the next row.
  for (int col = 0; col < 4; ++col) EXPECT_EQ(f.Inverted(0, col), col == 1 || col == 2) << col;
  for (int col = 0; col < 4; ++col) EXPECT_EQ(f.Inverted(1, col), col == 0) << col;

  // A GbChar that does not fit at column 79 starts the next row, as in the window.
  const std::string text = std::string(79, 'x') + kZhong + kWen + "\n";
  Searching wrap("", kZhong + kWen);
  wrap.Set(text, 0);
  wrap.Run(cmd::SearchForward);
  EXPECT_FALSE(wrap.Inverted(0, 79));
  EXPECT_TRUE(wrap.Inverted(1, 0));
  EXPECT_TRUE(wrap.Inverted(1, 3));
  EXPECT_FALSE(wrap.Inverted(1, 4));

  // Never past the window's last row.
  Searching low("", "a\n\n\n\n\n");
  low.Set("x", 0);
  low.ed.window.CursorWinRow = low.Bottom() - 2;
  low.ed.window.CursorWinCol = 0;
  HighlightMatch(low.ed);
  EXPECT_TRUE(low.Inverted(low.Bottom() - 1, 0));
  for (int col = 0; col < 80; ++col) EXPECT_FALSE(low.Inverted(low.Bottom(), col));
}

TEST(Search, CtrlBreakDuringTheSearchMeansNotFound) {
  Searching f("", "ab");
  f.machine.SetInterruptHandler([](void* e) { static_cast<Editor*>(e)->loop.BreakFlag = 1; }, &f.ed);
  f.Set("xx ab", 0);
  f.machine.RaiseInterrupt();
  EXPECT_EQ(f.Run(cmd::SearchForward), 0);
  EXPECT_FALSE(f.ed.loop.CommandOk);
  EXPECT_EQ(f.Run(cmd::SearchForward), 3) << "the break was used up";
}

struct ReplaceCase {
  std::string keys;  // answers after the two prompts
  std::string want;
  long found, replaced;
};

// The result line as the user reads it.
std::string Result(long found, long replaced, bool block = false) {
  return std::string(block ? "标记区 " : "") + "找到：" + std::to_string(found) + "  换了： " + std::to_string(replaced);
}

TEST(Replace, ConfirmKeys) {
  const ReplaceCase cases[] = {
      {"\"y\" \"n\" \"y\" \"q\"", "X ab X ab", 4, 2},
      {"\"n\" \"o\"", "ab X ab ab", 2, 1},
      {"\"y\" \"g\"", "X X X X", 4, 4},
      {"\"g\"", "X X X X", 4, 4},
      {"ESC", "ab ab ab ab", 1, 0},
      {"\"n\" \"n\" \"n\" \"n\"", "ab ab ab ab", 4, 0},
  };
  for (const ReplaceCase& c : cases) {
    Searching f("\"ab\" ENTER \"X\" ENTER " + c.keys);
    f.Set("ab ab ab ab", 0);
    f.Run(cmd::SearchReplace);
    EXPECT_EQ(f.Text(), c.want) << c.keys;
    EXPECT_EQ(f.Message(), Result(c.found, c.replaced)) << c.keys;
    EXPECT_EQ(f.ed.text.Modified, c.replaced > 0) << c.keys;
  }

  // Another key beeps and asks again.
  Searching f("\"ab\" ENTER \"X\" ENTER \"k\" \"o\"");
  f.ed.Settings().ErrorBeep = 1;
  f.Set("ab ab", 0);
  f.Run(cmd::SearchReplace);
  EXPECT_EQ(f.Text(), "X ab");
  EXPECT_FALSE(f.machine.SpeakerLog().empty());
}

TEST(Replace, ReplacementsAreNotSearchedAgain) {
  struct Case {
    std::string text, pattern_keys, with, want;
  } cases[] = {
      {"ab ab\nab", "\"ab\"", "abab", "abab abab\nabab"},
      {"aaaa", "\"a\"", "aa", "aaaaaaaa"},
      {"ab ab", "\"ab\"", "", " "},  // an empty replacement deletes
      // GB code input at the prompt: CEC4 is 文.
      {kZhong + kWen + kGuo, "@F4 \"cec4\" @F6", "w", kZhong + "w" + kGuo},
  };
  for (const Case& c : cases) {
    Searching f(c.pattern_keys + " ENTER " + (c.with.empty() ? "" : "\"" + c.with + "\" ") + "ENTER \"g\"");
    f.Set(c.text, 0);
    f.Run(cmd::SearchReplace);
    EXPECT_EQ(f.Text(), c.want) << c.pattern_keys;
    EXPECT_EQ(f.ed.search.ReplaceText, c.with);
  }
}

TEST(Replace, TheBlockRange) {
  struct Case {
    int begin, end;
    std::string answer, want;
    long found;
    bool block;
  } cases[] = {
      // The match at 6 starts inside the block and runs past its end.
      {3, 7, "\"m\"", "ab X X ab", 2, true},
      // The match at 6 starts at the block's end.
      {3, 6, "\"m\"", "ab X ab ab", 1, true},
      // Any other key: from the cursor to the text end.
      {3, 7, "\"c\"", "X X X X", 4, false},
  };
  for (const Case& c : cases) {
    Searching f("\"ab\" ENTER \"X\" ENTER " + c.answer + " \"g\"");
    f.Set("ab ab ab ab", 0);
    f.Block(c.begin, c.end);
    f.Run(cmd::SearchReplace);
    EXPECT_EQ(f.Text(), c.want) << c.begin << ".." << c.end << c.answer;
    EXPECT_EQ(f.Message(), Result(c.found, c.found, c.block)) << c.answer;
  }

  // Escape at the range question changes nothing.
  Searching f("\"ab\" ENTER \"X\" ENTER ESC");
  f.Set("ab ab", 0);
  f.Block(0, 2);
  f.Run(cmd::SearchReplace);
  EXPECT_EQ(f.Text(), "ab ab");
  EXPECT_FALSE(f.ed.text.Modified);

  // Replace never asks: the script holds no answer to a range question.
  Searching automatic("\"ab\" ENTER \"X\" ENTER");
  automatic.Set("ab ab ab", 3);
  automatic.Block(0, 2);
  automatic.Run(cmd::Replace);
  EXPECT_EQ(automatic.Text(), "ab X X");
  EXPECT_EQ(automatic.Message(), Result(2, 2));
}

TEST(Replace, NoMatchSaysSoWithTheRangeItLookedIn) {
  // "ab" only at 3 in "xy ab xy"; the block, when marked, is "xy " before it.
  struct Case {
    int code;
    int cursor;
    bool block;
    std::string answer, message;
  } cases[] = {
      {cmd::SearchReplace, 6, false, "", "没找到：［ab］"},
      {cmd::Replace, 6, false, "", "没找到：［ab］"},
      {cmd::SearchReplace, 6, true, "\"m\"", "标记区 没找到：［ab］"},  // a match at BlockEnd is outside
      {cmd::SearchReplace, 6, true, "\"c\"", "没找到：［ab］"},
      {cmd::Replace, 6, true, "", "没找到：［ab］"},  // no range question, no prefix
  };
  for (const Case& c : cases) {
    Searching f("\"ab\" ENTER \"X\" ENTER " + c.answer);
    f.Set("xy ab xy", c.cursor);
    if (c.block) f.Block(0, 3);
    f.Run(c.code);
    const std::string what = std::to_string(c.code) + " " + c.answer;
    EXPECT_EQ(f.Text(), "xy ab xy") << what;
    EXPECT_EQ(f.Message(), c.message) << what;
    // The search itself failed; with the block range it found the match at
    // BlockEnd, which only ends the loop.
    EXPECT_EQ(f.ed.loop.CommandOk, c.answer == "\"m\"") << what;
    EXPECT_FALSE(f.ed.text.Modified) << what;
  }
}

TEST(Replace, EscapeAtThePromptsChangesNothing) {
  for (const std::string script : {"ESC", "\"ab\" ENTER ESC"}) {
    Searching f(script);
    f.ed.search.ReplaceText = "old";
    f.Set("ab ab", 0);
    f.Run(cmd::SearchReplace);
    EXPECT_EQ(f.Text(), "ab ab") << script;
    EXPECT_EQ(f.ed.search.ReplaceText, "old") << script;
  }
}

TEST(Replace, AReplacementThatNoLongerFitsKeepsItsMatch) {
  // "abcd" for the first "ab" leaves room for no second one.
  std::string text = "ab ab ab";
  text += std::string(static_cast<size_t>(kTextCapacity - 3) - text.size(), 'x');
  Searching f("\"ab\" ENTER \"abcd\" ENTER");
  f.Set(text, 0);
  f.Run(cmd::Replace);
  std::string want = text;
  want.replace(0, 2, "abcd");
  EXPECT_TRUE(f.Text() == want) << "the second match is still there";
  EXPECT_EQ(f.Message(), Result(2, 1));

  // A shorter replacement always fits, even in a full text.
  std::string full = "ab" + std::string(static_cast<size_t>(kTextCapacity - 3), 'x');
  Searching shorter("\"ab\" ENTER \"c\" ENTER");
  shorter.Set(full, 0);
  shorter.Run(cmd::Replace);
  EXPECT_TRUE(shorter.Text() == "c" + full.substr(2));
}

TEST(Replace, ReplaceAllLaysTheWindowOutOnce) {
  // 5,000 matches in a 60 KB text of short lines, 65 KB after.
  std::string text, want;
  for (int i = 0; i < 5000; ++i) {
    text += "ab" + std::string(9, 'x') + "\n";
    want += "cde" + std::string(9, 'x') + "\n";
  }
  Searching f("\"ab\" ENTER \"cde\" ENTER");
  f.Set(text, 0);
  const uint64_t laid_out = f.ed.window.LaidOutPositions;
  const uint64_t counted = f.ed.window.CountedPositions;
  f.Run(cmd::Replace);
  EXPECT_TRUE(f.Text() == want);
  EXPECT_EQ(f.Message(), Result(5000, 5000));
  // A layout or a line count per match would walk millions of positions.
  EXPECT_LT(f.ed.window.LaidOutPositions - laid_out, 20000u);
  EXPECT_LT(f.ed.window.CountedPositions - counted, 2u * want.size());
}

TEST(WordCount, CountsWithoutOverlapsFromTheCursor) {
  struct Case {
    std::string text, pattern;
    int cursor;
    int begin, end;  // the block, -1 none
    std::string keys, message;
  } cases[] = {
      {"aaaa", "aa", 0, -1, -1, "", "［aa］：2 次"},
      {"aaaa", "aa", 1, -1, -1, "", "［aa］：1 次"},
      {"aaaa", "zz", 0, -1, -1, "", "［zz］：0 次"},
      {"ab ab ab ab", "ab", 0, 3, 7, "\"m\"", "标记区 ［ab］：2 次"},
  };
  for (const Case& c : cases) {
    Searching f("\"" + c.pattern + "\" ENTER " + c.keys);
    f.Set(c.text, c.cursor);
    f.Block(c.begin, c.end);
    EXPECT_EQ(f.Run(cmd::WordCount), c.cursor) << c.message;
    EXPECT_EQ(f.Message(), c.message);
    EXPECT_EQ(f.Text(), c.text);
  }
}

}  // namespace
}  // namespace kv
