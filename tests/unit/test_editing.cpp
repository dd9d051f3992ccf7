// Cursor motion and the editing commands, on small texts.
#include "core/editing.h"

#include <gtest/gtest.h>

#include <string>

#include "common/commands.h"
#include "core/key_loop.h"
#include "edit_fixture.h"
#include "headless_run.h"
#include "keys/keyboard.h"

namespace kv {
namespace {

using kvtest::EditFixture;
using kvtest::kComma;
using kvtest::kGuo;
using kvtest::kJia;
using kvtest::kWen;
using kvtest::kZhong;

std::string A(int n) { return std::string(static_cast<size_t>(n), 'a'); }

std::string Numbered(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

int At(const std::string& text, const std::string& what) { return static_cast<int>(text.find(what)); }

TEST(Motion, LeftAndRightStepOverGbChars) {
  EditFixture f;
  // The two hanzi take two bytes each, at 1-2 and 3-4, so stepping right from 0 must stop at 1, 3,
  // 5 and 6. An offset of 2 or 4 would be the middle of a character.
  f.Set("a" + kZhong + kWen + "b");
  for (int want : {1, 3, 5, 6}) {
    CursorRight(f.ed);
    EXPECT_EQ(f.Cursor(), want);
  }
  // A failing command clears CommandOk. Setting it to true first proves that the next call cleared
  // it, and not a step before.
  f.ed.loop.CommandOk = true;
  CursorRight(f.ed);
  EXPECT_FALSE(f.ed.loop.CommandOk);
  EXPECT_EQ(f.Cursor(), 6);
  for (int want : {5, 3, 1, 0}) {
    CursorLeft(f.ed);
    EXPECT_EQ(f.Cursor(), want);
  }
  f.ed.loop.CommandOk = true;
  CursorLeft(f.ed);
  EXPECT_FALSE(f.ed.loop.CommandOk);
  EXPECT_EQ(f.Cursor(), 0);
}

TEST(Motion, RightAndLeftAcrossTheWindowEdges) {
  EditFixture f;
  const std::string text = Numbered(30);
  f.Set(text, At(text, "line 9") + 6);  // the LF ending the last row
  CursorRight(f.ed);
  EXPECT_EQ(f.Cursor(), At(text, "line 10"));
  EXPECT_EQ(f.ed.window.WindowTop(), At(text, "line 1"));
  EXPECT_EQ(f.ed.window.CursorWinRow, f.Bottom() - 1);
  EXPECT_EQ(f.Row(f.Bottom() - 1), "line 10");
  BegScreen(f.ed);
  CursorLeft(f.ed);
  EXPECT_EQ(f.Cursor(), At(text, "line 0") + 6);
  EXPECT_EQ(f.ed.window.WindowTop(), 0);
  EXPECT_EQ(f.Row(0), "line 0");
}

TEST(Motion, CursorDownNeverStopsInsideAGbChar) {
  struct Case {
    std::string next_row;
    int col, want_col;
  };
  // A column in the second byte of a GbChar moves forward past it. In "abcd" plus a hanzi the
  // character fills columns 4 and 5: coming down in column 5 gives 6, while column 4 is its first
  // byte and stays.
  const Case cases[] = {
      {"abcd" + kZhong + "xyz", 5, 6},
      {"abcd" + kZhong + "xyz", 4, 4},
      {kZhong + kWen + "abc", 1, 2},
      {kZhong + kWen + "abc", 3, 4},
      {"ab", 5, 2},  // the short row's line end
  };
  for (const Case& c : cases) {
    EditFixture f;
    // The first row is 8 letters and an LF, so the second row starts at offset 9. That is the 9 in
    // the check of the cursor below.
    const std::string text = "abcdefgh\n" + c.next_row;
    f.Set(text, c.col);
    CursorDown(f.ed);
    EXPECT_EQ(f.ed.window.CursorWinRow, 1);
    EXPECT_EQ(f.ed.window.CursorWinCol, c.want_col) << c.next_row << " from " << c.col;
    EXPECT_EQ(f.Cursor(), 9 + c.want_col);
  }
  EditFixture f;
  // Offset 5 is on the last row. There is no row to go down to, so the command fails and leaves
  // the cursor where it was, rather than going to the text's end.
  f.Set("abc\ndef", 5);
  f.ed.loop.CommandOk = true;
  CursorDown(f.ed);
  EXPECT_FALSE(f.ed.loop.CommandOk);
  EXPECT_EQ(f.Cursor(), 5);
}

TEST(Motion, UpAndDownScrollAtTheWindowEdges) {
  EditFixture f;
  const std::string text = Numbered(30);
  f.Set(text, At(text, "line 9") + 2);
  CursorDown(f.ed);
  EXPECT_EQ(f.Cursor(), At(text, "line 10") + 2);
  EXPECT_EQ(f.ed.window.WindowTop(), At(text, "line 1"));
  EXPECT_EQ(f.Row(f.Bottom() - 1), "line 10");
  BegScreen(f.ed);
  CursorUp(f.ed);
  EXPECT_EQ(f.Cursor(), 0);
  EXPECT_EQ(f.ed.window.WindowTop(), 0);
  EXPECT_EQ(f.Row(0), "line 0");
  f.ed.loop.CommandOk = true;
  CursorUp(f.ed);
  EXPECT_FALSE(f.ed.loop.CommandOk);
  // Moving down within a long wrapped line goes row by row.
  f.Set(A(200) + "\nx", 5);
  // Rows are 80 columns wide, so the 200 letters fill rows starting at 0, 80 and 160. Column 5 is
  // kept: 5, then 85, then 165.
  CursorDown(f.ed);
  EXPECT_EQ(f.Cursor(), 85);
  CursorDown(f.ed);
  EXPECT_EQ(f.Cursor(), 165);
}

TEST(Motion, BegLineAndEndLineWorkInWindowRows) {
  EditFixture f;
  // Offset 170 is in the third window row, which starts at 160 and holds the last 40 letters.
  // BegLine goes to 160 and not to 0, where the line itself begins.
  f.Set(A(200) + "\nnext", 170);
  BegLine(f.ed);
  EXPECT_EQ(f.Cursor(), 160);
  EXPECT_EQ(f.ed.window.CursorWinCol, 0);
  EndLine(f.ed);
  EXPECT_EQ(f.Cursor(), 200);  // the LF
  f.Set(A(200) + "\nnext", 10);
  // The first row is full and has no LF of its own. Offset 80 already belongs to the next row, so
  // the furthest place on this one is 79.
  EndLine(f.ed);
  EXPECT_EQ(f.Cursor(), 79);
  // A row ending with a GbChar in columns 78-79: onto its first byte.
  f.Set(A(78) + kZhong + "xyz", 3);
  EndLine(f.ed);
  EXPECT_EQ(f.Cursor(), 78);
  EXPECT_EQ(f.ed.window.CursorWinCol, 78);
  // The text's last row ends at TextEnd.
  f.Set("abc\nde", 4);
  EndLine(f.ed);
  EXPECT_EQ(f.Cursor(), 6);
}

TEST(Motion, ScreenPageAndFileMotions) {
  EditFixture f;
  const std::string text = Numbered(40);
  f.Set(text, At(text, "line 3"));
  EndScreen(f.ed);
  EXPECT_EQ(f.Cursor(), At(text, "line 9"));
  BegScreen(f.ed);
  EXPECT_EQ(f.Cursor(), 0);

  PageDown(f.ed);
  EXPECT_EQ(f.Cursor(), At(text, "line 10"));
  EXPECT_EQ(f.ed.window.WindowTop(), At(text, "line 10"));
  EXPECT_EQ(f.Row(0), "line 10");
  PageUp(f.ed);
  EXPECT_EQ(f.Cursor(), At(text, "line 9"));
  EXPECT_EQ(f.ed.window.WindowTop(), 0);

  EndFile(f.ed);
  EXPECT_EQ(f.Cursor(), f.ed.text.TextEnd);
  // The text ends with an LF, so TextEnd stands on an empty row of its own. The end mark takes the
  // row below it, the last one of the window, which leaves Bottom() - 2 for the cursor.
  EXPECT_EQ(f.ed.window.CursorWinRow, f.Bottom() - 2);
  EXPECT_EQ(f.Row(f.Bottom() - 1), "<*** End of File ***>");
  // The end of the text is in the window: PageDown moves nothing.
  const int top = f.ed.window.WindowTop();
  f.ed.loop.CommandOk = true;
  PageDown(f.ed);
  EXPECT_FALSE(f.ed.loop.CommandOk);
  EXPECT_EQ(f.Cursor(), f.ed.text.TextEnd);
  EXPECT_EQ(f.ed.window.WindowTop(), top);

  BegFile(f.ed);
  EXPECT_EQ(f.Cursor(), 0);
  EXPECT_EQ(f.ed.window.WindowTop(), 0);
  f.ed.loop.CommandOk = true;
  PageUp(f.ed);
  EXPECT_FALSE(f.ed.loop.CommandOk);
}

TEST(Motion, ScrollKeepsTheCursorsWindowRow) {
  EditFixture f;
  const std::string text = Numbered(30);
  f.Set(text, At(text, "line 4") + 3);
  ScrollDown(f.ed);
  EXPECT_EQ(f.ed.window.WindowTop(), At(text, "line 1"));
  EXPECT_EQ(f.Cursor(), At(text, "line 5") + 3);
  EXPECT_EQ(f.ed.window.CursorWinRow, 4);
  ScrollUp(f.ed);
  EXPECT_EQ(f.ed.window.WindowTop(), 0);
  EXPECT_EQ(f.Cursor(), At(text, "line 4") + 3);
  EXPECT_EQ(f.ed.window.CursorWinRow, 4);
  f.Set("abc", 3);
  f.ed.loop.CommandOk = true;
  ScrollDown(f.ed);
  EXPECT_FALSE(f.ed.loop.CommandOk);
}

TEST(Motion, WordsAndChineseClauses) {
  EditFixture f;
  // 中文，国家 abc
  const std::string text = kZhong + kWen + kComma + kGuo + kJia + " abc";
  f.Set(text, 0);
  WordRight(f.ed);
  EXPECT_EQ(f.Cursor(), 6);  // the third hanzi
  WordRight(f.ed);
  EXPECT_EQ(f.Cursor(), 11);  // the first letter
  // Running into the end of the text counts as a failure even though the cursor has moved there. A
  // caller cannot take a false CommandOk to mean that nothing changed. WordLeft does the same at
  // offset 0 below.
  f.ed.loop.CommandOk = true;
  WordRight(f.ed);
  EXPECT_EQ(f.Cursor(), f.ed.text.TextEnd);
  EXPECT_FALSE(f.ed.loop.CommandOk);
  WordLeft(f.ed);
  EXPECT_EQ(f.Cursor(), 11);
  WordLeft(f.ed);
  EXPECT_EQ(f.Cursor(), 6);
  f.ed.loop.CommandOk = true;
  WordLeft(f.ed);
  EXPECT_EQ(f.Cursor(), 0);
  EXPECT_FALSE(f.ed.loop.CommandOk);

  // A line end stops the movement; the next WordRight goes on.
  f.Set("foo, bar\n  baz_1 x", 0);
  for (int want : {5, 8, 11, 17}) {
    WordRight(f.ed);
    EXPECT_EQ(f.Cursor(), want);
  }
  for (int want : {11, 8, 5, 0}) {  // the line end before the spaces
    WordLeft(f.ed);
    EXPECT_EQ(f.Cursor(), want);
  }
}

TEST(Motion, WordLeftAboveTheWindowScrollsToTheCursorsRow) {
  EditFixture f;
  const std::string text = Numbered(30);
  f.Set(text, At(text, "line 12"));
  f.ed.window.RowStart[0] = At(text, "line 12");
  LayoutWindow(f.ed.window, f.ed.text, f.ed.screen.BottomRow, 0);
  WordLeft(f.ed);  // back onto the line end of line 11
  EXPECT_EQ(f.Cursor(), At(text, "line 11") + 7);
  EXPECT_EQ(f.ed.window.WindowTop(), At(text, "line 11"));
  EXPECT_EQ(f.Row(0), "line 11");
}

TEST(Motion, GotoBlock) {
  EditFixture f;
  const std::string text = Numbered(40);
  f.Set(text);
  // The begin of the block is inside a line, two bytes in. GotoBlock must land on that byte and
  // not on the start of the line, and it shows the line in the top row of the window.
  f.ed.text.BlockBegin = At(text, "line 25") + 2;
  f.ed.text.BlockEnd = At(text, "line 27");
  GotoBlock(f.ed);
  EXPECT_EQ(f.Cursor(), At(text, "line 25") + 2);
  EXPECT_EQ(f.ed.window.CursorWinRow, 0);
  // -1 in both ends means that no block is marked, and the command then has nowhere to go.
  f.ed.text.BlockBegin = f.ed.text.BlockEnd = -1;
  f.ed.loop.CommandOk = true;
  GotoBlock(f.ed);
  EXPECT_FALSE(f.ed.loop.CommandOk);
}

TEST(Editing, DelLineDeletesOneWindowRow) {
  EditFixture f;
  // The row starting at 160 holds 40 letters and the LF. Deleting it takes 41 bytes, so "next"
  // joins the 160 letters that stay and moves up to row 2.
  f.Set(A(200) + "\nnext", 170);
  BegLine(f.ed);
  DelLine(f.ed);
  EXPECT_EQ(f.Text(), A(160) + "next");
  EXPECT_EQ(f.Cursor(), 160);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.ed.deleted.Bytes), f.ed.deleted.DeletedLength), A(40) + "\n");
  EXPECT_EQ(f.Row(2), "next");
  UnDelLine(f.ed);
  EXPECT_EQ(f.Text(), A(200) + "\nnext");

  // On the text's last row the deletion runs past the end: it cuts and fails.
  f.Set(A(200), 170);
  // Deletions add to the open run, so it is closed here. The length checked below then counts this
  // deletion alone: 40 letters, with no LF to take.
  EndDeletedRun(f.ed.deleted);
  f.ed.loop.CommandOk = true;
  DelLine(f.ed);
  EXPECT_EQ(f.Text(), A(160));
  EXPECT_FALSE(f.ed.loop.CommandOk);
  EXPECT_EQ(f.ed.deleted.DeletedLength, 40);
  // Consecutive line deletions accumulate in one run.
  f.Set("one\ntwo\nthree\n", 0);
  EndDeletedRun(f.ed.deleted);
  DelLine(f.ed);
  DelLine(f.ed);
  EXPECT_EQ(f.Text(), "three\n");
  // Closing the run keeps what it holds: "one" and "two" with their LFs. CursorDown moves past the
  // 6 bytes of "three\n", and UnDelLine puts both lines there in a single insertion.
  EndDeletedRun(f.ed.deleted);
  CursorDown(f.ed);
  UnDelLine(f.ed);
  EXPECT_EQ(f.Text(), "three\none\ntwo\n");
}

TEST(Editing, DelToEndAndBeginningOfLine) {
  struct Case {
    std::string text;
    int cursor;
    bool to_end;
    std::string after;
    bool ok;
  };
  // The two long texts show that the limits are those of the window row. From 10 the first row has
  // 70 letters left, so 100 become 30. From 170 the row began at 160, so 10 letters go and 190
  // stay.
  const Case cases[] = {
      {"abc\n\ndef", 4, true, "abc\ndef", true},  // an empty line joins the next
      {"abcdef\nx", 2, true, "ab\nx", true},      // the LF stays
      {"abc\ndef", 3, true, "abcdef", true},      // on the LF: joins
      {A(100), 10, true, A(30), true},            // to the end of the window row
      {"abc", 1, true, "a", false},               // the last row: cut, failure
      {"abcdef", 4, false, "ef", true},
      {A(200), 170, false, A(190), true},         // from the window row's start
  };
  for (const Case& c : cases) {
    EditFixture f;
    f.Set(c.text, c.cursor);
    f.ed.loop.CommandOk = true;
    if (c.to_end)
      DelToEndLine(f.ed);
    else
      DelToBegLine(f.ed);
    EXPECT_EQ(f.Text(), c.after) << c.text;
    EXPECT_EQ(f.ed.loop.CommandOk, c.ok) << c.text;
  }
}

TEST(Editing, TabRightGoesToTheNextStopOfEight) {
  // Pairs of the cursor's column and the spaces expected, 8 minus the column modulo 8. Column 13
  // needs 3 to reach 16, and a column already on a stop, such as 8, gets a full 8.
  const int cases[][2] = {{5, 3}, {8, 8}, {0, 8}, {7, 1}, {13, 3}};
  for (const auto& c : cases) {
    EditFixture f;
    f.Set(A(20), c[0]);
    TabRight(f.ed);
    EXPECT_EQ(f.Text(), A(c[0]) + std::string(c[1], ' ') + A(20 - c[0])) << c[0];
    EXPECT_EQ(f.ed.window.CursorWinCol % 8, 0);
  }
}

TEST(Editing, EnterBackSpaceDelChar) {
  EditFixture f;
  f.Set("ab" + kZhong, 2);
  // Enter leaves the cursor after the LF it put in, so BackSpace removes exactly that LF. DelChar
  // then has to take both bytes of the hanzi, since half of one would stay otherwise.
  Enter(f.ed);
  EXPECT_EQ(f.Text(), "ab\n" + kZhong);
  BackSpace(f.ed);
  EXPECT_EQ(f.Text(), "ab" + kZhong);
  DelChar(f.ed);
  EXPECT_EQ(f.Text(), "ab");
}

TEST(Editing, DupLine) {
  EditFixture f;
  // The last row has no LF, and none is added: the copy follows directly on the same row. With an
  // LF, in the next case, the copy becomes a row of its own and the cursor goes to its start,
  // offset 3.
  f.Set("ab\ncd", 4);
  DupLine(f.ed);
  EXPECT_EQ(f.Text(), "ab\ncdcd");
  f.Set("ab\ncd\n", 1);
  DupLine(f.ed);
  EXPECT_EQ(f.Text(), "ab\nab\ncd\n");
  EXPECT_EQ(f.Cursor(), 3);
  EXPECT_EQ(f.Row(1), "ab");
  EXPECT_EQ(f.Row(2), "cd");
  // The first row of a wrapped line is repeated right after itself.
  std::string digits;
  for (int i = 0; i < 10; ++i) digits += "0123456789";
  // The line has 100 digits, so its first window row is 80 of them without an LF. The result is
  // those 80 followed by the whole line, 180 digits in one line, with the cursor at the copy's
  // start.
  f.Set(digits + "\n", 5);
  DupLine(f.ed);
  EXPECT_EQ(f.Text(), digits.substr(0, 80) + digits + "\n");
  EXPECT_EQ(f.Cursor(), 80);
  EXPECT_EQ(f.ed.window.CursorWinRow, 1);
}

TEST(Editing, UnDelLineWithAnEmptyStoreDoesNothing) {
  EditFixture f;
  f.Set("abc", 1);
  UnDelLine(f.ed);
  EXPECT_EQ(f.Text(), "abc");
  // Inserting zero bytes must not count as a change, or the user would be asked to save an
  // untouched text.
  EXPECT_FALSE(f.ed.text.Modified);
  // The store was borrowed and emptied.
  f.Key(0xD3);
  f.ed.deleted.DeletedLength = 0;
  UnDelLine(f.ed);
  EXPECT_EQ(f.Text(), "ac");
}

TEST(Editing, TimeDateAndToggleEOL) {
  EditFixture f;
  f.Set("x\n", 1);
  TimeDate(f.ed);
  char buffer[96];
  // The expected text comes from the same machine's clock as the one TimeDate inserted, so no
  // fixed date is needed here.
  const int n = FormatDateTime(f.ed.machine, buffer, sizeof buffer);
  ASSERT_GT(n, 10);
  EXPECT_EQ(f.Text(), "x" + std::string(buffer, n) + "\n");
  ASSERT_FALSE(f.ed.Settings().ShowSpecialSymbols);
  ToggleEOL(f.ed);
  EXPECT_TRUE(f.ed.Settings().ShowSpecialSymbols);
  // With the setting on, the LF shows as a character of its own at the end of the row. The text
  // itself is not changed.
  EXPECT_EQ(f.Row(0), "x" + std::string(buffer, n) + "\x14");
}

TEST(Editing, PlaceCursorAt) {
  EditFixture f;
  f.Set("ab" + kZhong + "cd\nxyz");
  // Pairs of a column and the offset expected. Column 3 is the second byte of the hanzi and goes
  // back to its first byte, 2, where CursorDown would go forward. Column 40 is past the row and
  // gives its LF at 6.
  const int cases[][2] = {{2, 2}, {3, 2}, {4, 4}, {5, 5}, {40, 6}};
  for (const auto& c : cases) {
    PlaceCursorAt(f.ed, 0, c[0]);
    EXPECT_EQ(f.Cursor(), c[1]) << "column " << c[0];
  }
  PlaceCursorAt(f.ed, 1, 2);
  EXPECT_EQ(f.Cursor(), 9);
  PlaceCursorAt(f.ed, 4, 0);  // below the text: nothing
  EXPECT_EQ(f.Cursor(), 9);
  EXPECT_EQ(f.ed.window.CursorWinRow, 1);
}

TEST(Editing, TheDispatchTableRunsTheCommands) {
  EditFixture f;
  f.Set("abc\ndef\n", 1);
  ExecuteCommand(f.ed, cmd::CursorDown);
  EXPECT_EQ(f.Cursor(), 5);
  // Two single deletions share one run in the store, in order, so one UnDelLine brings back both e
  // and f.
  ExecuteCommand(f.ed, cmd::DelChar);
  ExecuteCommand(f.ed, cmd::DelChar);
  EXPECT_EQ(f.Text(), "abc\nd\n");
  ExecuteCommand(f.ed, cmd::UnDelLine);
  EXPECT_EQ(f.Text(), "abc\ndef\n");
  ExecuteCommand(f.ed, cmd::BegFile);
  ExecuteCommand(f.ed, cmd::DupLine);
  EXPECT_EQ(f.Text(), "abc\nabc\ndef\n");
}

// The answer is a key script for the prompt. The other two are the cursor before the command and
// the one expected after it.
struct GotoCase {
  std::string answer;
  int from, want;
};

TEST(Editing, GotoLineAsksForTheLine) {
  const std::string text = Numbered(30);
  const GotoCase cases[] = {
      {"\"+3\" ENTER", At(text, "line 2") + 3, At(text, "line 5")},
      {"\"-2\" ENTER", At(text, "line 7") + 3, At(text, "line 5")},
      {"\"$\" ENTER", 0, static_cast<int>(text.size())},
      {"\"12\" ENTER", 0, At(text, "line 11")},
      {"\"99\" ENTER", 0, static_cast<int>(text.size())},
      // Standing on a line end counts that LF: one line less far.
      {"\"-1\" ENTER", At(text, "line 7") + 6, At(text, "line 7")},
      {"\"-9\" ENTER", At(text, "line 3") + 1, 0},
  };
  for (const GotoCase& c : cases) {
    EditFixture f(c.answer);
    f.Set(text, c.from);
    EXPECT_EQ(GotoLine(f.ed), 0) << c.answer;
    EXPECT_EQ(f.Cursor(), c.want) << c.answer;
    EXPECT_LE(f.ed.window.CursorWinRow, f.Bottom() / 2) << c.answer;
  }
  // An empty answer counts as Escape.
  for (const char* escape : {"ESC", "ENTER"}) {
    EditFixture f(escape);
    f.Set(text, 10);
    // Giving up returns -1, so a caller can tell it from a move, which returns 0. The cursor must
    // not have moved.
    EXPECT_EQ(GotoLine(f.ed), -1) << escape;
    EXPECT_EQ(f.Cursor(), 10) << escape;
  }
}

TEST(Editing, GotoLineBackInATextThatStartsWithALineEnd) {
  struct Case {
    std::string text, answer;
    int from, want;
  };
  const Case cases[] = {
      {"\nA\nB", "\"-1\" ENTER", 3, 1},  // from line 3 to line 2
      {"\nA\nB", "\"-2\" ENTER", 3, 0},
      {"\n\nB", "\"-1\" ENTER", 2, 1},
      {"\nA\nB", "\"-1\" ENTER", 1, 0},
  };
  for (const Case& c : cases) {
    EditFixture f(c.answer);
    f.Set(c.text, c.from);
    EXPECT_EQ(GotoLine(f.ed), 0);
    EXPECT_EQ(f.Cursor(), c.want) << c.answer << " from " << c.from;
  }
}

// A session through the built editor: the default keys, the screen as the
// user sees it.
TEST(EditingSession, MotionAndEditingKeysOnAMixedText) {
  kvtest::TempDir dir;
  const std::string zhong = "\xE4\xB8\xAD", wen = "\xE6\x96\x87";  // UTF-8, as the dumps show them
  // Before the first key the window rows are: three for the mixed line, three for the 200 letters,
  // the empty line on row 6, then "tail line", the row with the hanzi, and "end" on row 9.
  kvtest::WriteWholeFile(dir / "a.txt", std::string(78, 'x') + kZhong + std::string(79, 'y') + kWen + "z\n" + A(200) +
                                            "\n\ntail line\nabcd" + kZhong + "xyz\nend\n");
  const std::string script =
      "screen=start "
      "DOWN DOWN DOWN DOWN DOWN HOME ^BS screen=delline "
      "F9 screen=undel "
      "^K screen=joined "
      "RIGHT RIGHT RIGHT RIGHT RIGHT DOWN \"!\" screen=down "
      "DOWN HOME \"12345\" TAB TAB \"x\" screen=tabs "
      "HOME DEL DEL DEL END F9 screen=undel3 "
      "^HOME ^F6 \"+3\" ENTER \"#\" ^F6 \"$\" ENTER \"$\" screen=goto";
  const kvtest::HeadlessResult r = kvtest::RunAsciiSession(dir.path(), script, {"a.txt"});
  ASSERT_EQ(r.status, 3) << r.errors;

  // The GbChar fits in columns 78-79; the next one would start in 79 and wraps.
  EXPECT_EQ(r.Row(0, "start"), std::string(78, 'x') + zhong);
  EXPECT_EQ(r.Row(1, "start"), std::string(79, 'y'));
  EXPECT_EQ(r.Row(2, "start"), wen + "z");
  // DelLine on the third row of the 200-character line takes that row only.
  EXPECT_EQ(r.Row(3, "delline"), A(80));
  EXPECT_EQ(r.Row(4, "delline"), A(80));
  EXPECT_EQ(r.Row(5, "delline"), "");
  EXPECT_EQ(r.Row(6, "delline"), "tail line");
  EXPECT_EQ(r.Row(5, "undel"), A(40));
  EXPECT_EQ(r.Row(6, "undel"), "");
  // DelToEndLine on the empty line joins it with the next.
  EXPECT_EQ(r.Row(6, "joined"), "tail line");
  EXPECT_EQ(r.Row(7, "joined"), "abcd" + zhong + "xyz");
  // Down from column 5 lands after the GbChar in columns 4-5.
  EXPECT_EQ(r.Row(7, "down"), "abcd" + zhong + "!xyz");
  // The tabs go from column 5 to 8 and from 8 to 16, which makes 3 + 8 = 11 spaces before the x.
  EXPECT_EQ(r.Row(8, "tabs"), "12345" + std::string(11, ' ') + "xend");
  // The three deleted characters come back as one piece in their old order, at the place the
  // cursor has moved to since.
  EXPECT_EQ(r.Row(8, "undel3"), "45" + std::string(11, ' ') + "xend123");
  // The "$" is typed after the final LF, so it stands on a row of its own.
  const std::string goto_screen = r.Screen("goto");
  // +3 from the first line: the empty line was joined away, so line 4 is this one.
  EXPECT_NE(goto_screen.find("\n#abcd" + zhong + "!xyz\n"), std::string::npos) << goto_screen;
  EXPECT_NE(goto_screen.find("\n$\n"), std::string::npos) << goto_screen;
}

}  // namespace
}  // namespace kv
