// The edit window: layout into wrapped rows, the row operations, what a
// redraw shows and which rows an edit redraws, the real line count.
#include "core/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/commands.h"
#include "common/key_names.h"
#include "core/editing.h"
#include "core_texts.h"
#include "edit_fixture.h"

namespace kv {
namespace {

using kvtest::EditFixture;
using kvtest::kWen;
using kvtest::kZhong;

std::string A(int n) { return std::string(static_cast<size_t>(n), 'a'); }

// The row starts of the window up to the first row past the text.
std::vector<int> Starts(EditFixture& f) {
  std::vector<int> v;
  for (int r = 0; r <= f.Bottom() && f.ed.window.RowStart[r] <= f.ed.text.TextEnd; ++r) v.push_back(f.ed.window.RowStart[r]);
  return v;
}

TEST(Window, LayoutWrapsAt80ColumnsAndKeepsGbCharsWhole) {
  struct Case {
    std::string name, text;
    std::vector<int> starts;
    int cursor, row, col;
  };
  const Case cases[] = {
      {"empty", "", {0}, 0, 0, 0},
      {"ends with LF", "abc\n", {0, 4}, 4, 1, 0},
      {"80 columns and LF", A(80) + "\n", {0, 80, 81}, 80, 1, 0},
      {"exactly 80 columns", A(80), {0, 80}, 80, 1, 0},
      {"81 columns and LF", A(81) + "\n", {0, 80, 82}, 81, 1, 1},
      {"GbChar at column 79 wraps", A(79) + kZhong, {0, 79}, 79, 1, 0},
      {"GbChar at column 78 fits", A(78) + kZhong, {0, 80}, 78, 0, 78},
      {"after a fitting GbChar", A(78) + kZhong + "b", {0, 80}, 80, 1, 0},
      {"wrapped GbChar, next line", A(79) + kZhong + "\nx", {0, 79, 82}, 82, 2, 0},
      {"200 columns", A(200), {0, 80, 160}, 170, 2, 10},
      {"empty lines", "a\n\nb", {0, 2, 3}, 2, 1, 0},
      {"lone high byte is one column", A(78) + "\xC1" + "b", {0, 80}, 79, 0, 79},
  };
  for (const Case& c : cases) {
    EditFixture f;
    f.Set(c.text, c.cursor);
    EXPECT_EQ(Starts(f), c.starts) << c.name;
    const int past = Starts(f).size();
    if (past <= f.Bottom()) {
      EXPECT_EQ(f.ed.window.RowStart[past], f.ed.text.TextEnd + 1) << c.name;
    }
    EXPECT_EQ(f.ed.window.CursorWinRow, c.row) << c.name;
    EXPECT_EQ(f.ed.window.CursorWinCol, c.col) << c.name;
  }
}

TEST(Window, LineEndOfTheCursorsLine) {
  EditFixture f;
  f.Set(A(100) + "\nxyz", 5);
  EXPECT_EQ(f.ed.window.LineEndRow, 1);
  EXPECT_EQ(f.ed.window.LineEndCol, 20);
  f.Set(A(80) + "\nxyz", 5);  // the LF wraps onto the second row
  EXPECT_EQ(f.ed.window.LineEndRow, 1);
  f.Set(A(80) + "\nxyz", 83);
  EXPECT_EQ(f.ed.window.LineEndRow, 2);
  EXPECT_EQ(f.ed.window.LineEndCol, 3);
  // A line running past the window ends at its bottom.
  f.Set(A(2000), 100);
  EXPECT_EQ(f.ed.window.LineEndRow, f.Bottom());
}

// Every row start follows from the one before; the layout from any row and
// RowStartBefore agree with that chain.
TEST(Window, RowOperationsAgreeWithTheLayout) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    std::string text;
    const int length = 200 + static_cast<int>(rng() % 1500);
    while (static_cast<int>(text.size()) < length) {
      const int k = static_cast<int>(rng() % 100);
      if (k < 55) text += static_cast<char>('a' + rng() % 26);
      else if (k < 85) text += k % 2 ? kZhong : kWen;
      else if (k < 95) text += '\n';
      else if (k < 98) text += "\xA3\xAC";
      else text += "\xC1 ";
    }
    EditFixture f;
    f.Set(text);
    const int end = f.ed.text.TextEnd;
    std::vector<int> rows{0};
    while (true) {
      const int next = NextRowStart(f.ed.text, rows.back(), end + 1);
      ASSERT_GT(next, rows.back());
      if (next > end) break;
      rows.push_back(next);
    }
    for (size_t i = 0; i < rows.size(); i += 3) {
      f.ed.window.RowStart[0] = rows[i];
      f.ed.text.Cursor = rows[i];
      LayoutWindow(f.ed.window, f.ed.text, f.ed.screen.BottomRow, 0);
      for (int r = 0; r <= f.Bottom(); ++r) {
        const size_t j = i + static_cast<size_t>(r);
        ASSERT_EQ(f.ed.window.RowStart[r], j < rows.size() ? rows[j] : end + 1) << "round " << round << " row " << j;
      }
      for (int n : {1, 2, 5, 10}) {
        const int want = rows[i >= static_cast<size_t>(n) ? i - n : 0];
        EXPECT_EQ(RowStartBefore(f.ed, rows[i], n), want);
      }
      if (i + 1 < rows.size() && rows[i + 1] - rows[i] > 2) {
        EXPECT_EQ(RowStartBefore(f.ed, rows[i] + 1, 1), static_cast<int>(rows[i]));
      }
    }
  }
}

TEST(Window, RowOperations) {
  EditFixture f;
  f.Set(A(200) + "\nabcd" + kZhong + "x");
  EXPECT_EQ(NextRowStart(f.ed.text, 0, 1000), 80);
  EXPECT_EQ(NextRowStart(f.ed.text, 160, 1000), 201);
  EXPECT_EQ(NextRowStart(f.ed.text, 0, 10), 10);
  // ColumnInRow stops at the line end and never inside a GbChar.
  EXPECT_EQ(ColumnInRow(f.ed.text, 160, 79), 200);
  EXPECT_EQ(ColumnInRow(f.ed.text, 201, 5), 207);
  EXPECT_EQ(ColumnInRow(f.ed.text, 201, 4), 205);
  EXPECT_EQ(ColumnInRow(f.ed.text, 201, 70), f.ed.text.TextEnd);
  f.ed.loop.CommandOk = true;
  EXPECT_EQ(RowStartBefore(f.ed, 201, 3), 0);
  EXPECT_FALSE(f.ed.loop.CommandOk);
  f.ed.loop.CommandOk = true;
  EXPECT_EQ(RowStartBefore(f.ed, 201, 2), 80);
  EXPECT_TRUE(f.ed.loop.CommandOk);
  EXPECT_EQ(RowStartBefore(f.ed, 201, 9), 0);
  EXPECT_EQ(RowStartBefore(f.ed, 150, 0), 150);
}

// A GbChar that would start at column 79 starts the next row, for the row
// walk that scrolling up uses as for the layout: scrolled up onto such a
// line, the window shows the rows the layout gives it.
TEST(Window, AGbCharAtColumn79StartsTheNextRowWhenScrollingUp) {
  const std::pair<std::string, int> rows[] = {
      {A(79) + kZhong + "b", 79},    // the GbChar moves down; column 79 stays empty
      {A(78) + kZhong + "b", 80},    // it fits at 78-79
      {A(80) + "b", 80},
      {A(79) + "\xB0" "b", 79},     // any byte above 0xA0 waits for a pair of columns
      {A(79) + "\nb", 80},
  };
  for (const auto& [line, next] : rows) {
    EditFixture f;
    f.Set(line);
    EXPECT_EQ(NextRowStart(f.ed.text, 0, 1000), next) << line.substr(78);
  }

  EditFixture f;
  std::string text = A(79) + kZhong + "bc\n";
  for (int i = 0; i < 20; ++i) text += "line\n";
  f.Set(text, static_cast<int>(text.find("line")) + 5 * 5);
  f.ed.window.RowStart[0] = static_cast<int>(text.find("line"));
  LayoutWindow(f.ed.window, f.ed.text, f.ed.screen.BottomRow, 0);
  RedrawWindow(f.ed, -1);
  ScrollUp(f.ed);
  EXPECT_EQ(f.ed.window.WindowTop(), 79);
  EXPECT_EQ(f.Row(0), kZhong + "bc");
  ScrollUp(f.ed);
  EXPECT_EQ(f.ed.window.WindowTop(), 0);
  EXPECT_EQ(f.Row(0), A(79));
  EXPECT_EQ(f.Row(1), kZhong + "bc");
}

TEST(Window, RedrawShowsTextLineEndsAndEndOfFile) {
  const std::string eof = gb::WindowEofMark;
  EditFixture f;
  f.Set("ab" + kZhong + "\ncd");
  EXPECT_EQ(f.Row(0), "ab" + kZhong);
  EXPECT_EQ(f.Row(1), "cd");
  EXPECT_EQ(f.Row(2), eof);
  EXPECT_EQ(f.Row(3), "");

  f.ed.Settings().ShowSpecialSymbols = 1;
  f.Set("ab\n");
  EXPECT_EQ(f.Row(0), "ab\x14");
  EXPECT_EQ(f.Row(1), "");  // the empty last row
  EXPECT_EQ(f.Row(2), eof);

  f.Set("");
  EXPECT_EQ(f.Row(0), "");
  EXPECT_EQ(f.Row(1), eof);

  f.Set(A(80) + "\n");
  EXPECT_EQ(f.Row(0), A(80));
  EXPECT_EQ(f.Row(1), "\x14");
  EXPECT_EQ(f.Row(3), eof);

  f.Set(A(79) + kZhong);
  EXPECT_EQ(f.Row(0), A(79));
  EXPECT_EQ(f.Row(1), kZhong);

  f.ed.Settings().ShowEofMark = 0;
  f.Set("x");
  EXPECT_EQ(f.Row(1), "");

  // A full window shows no end-of-file mark.
  f.ed.Settings().ShowEofMark = 1;
  std::string lines;
  for (int i = 0; i < 12; ++i) lines += "line " + std::to_string(i) + "\n";
  f.Set(lines);
  for (int r = 0; r < f.Bottom(); ++r) EXPECT_EQ(f.Row(r), "line " + std::to_string(r) + "\x14");
}

TEST(Window, BlockIsHighlightedOnlyWhereItIs) {
  EditFixture f;
  f.ed.text.BlockBegin = 1;
  f.ed.text.BlockEnd = 3;
  f.Set("abcd" + kZhong + "\nxy");
  f.ed.text.BlockBegin = 1;  // SetText unmarks
  f.ed.text.BlockEnd = 6;
  RedrawWindow(f.ed, -1);
  const bool expect[] = {false, true, true, true, true, true, false};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(f.Inverted(0, c), expect[c]) << c;
  EXPECT_FALSE(f.Inverted(1, 0));
  // Unmarked again: the next redraw clears the highlight.
  f.ed.text.BlockBegin = f.ed.text.BlockEnd = -1;
  RedrawWindow(f.ed, -1);
  for (int c = 0; c < 7; ++c) EXPECT_FALSE(f.Inverted(0, c));
  // A block that ends before the window top is not shown.
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "row\n";
  f.Set(lines);
  f.ed.window.RowStart[0] = 40;
  f.ed.text.Cursor = 40;
  f.ed.text.BlockBegin = 0;
  f.ed.text.BlockEnd = 20;
  LayoutWindow(f.ed.window, f.ed.text, f.ed.screen.BottomRow, 0);
  RedrawWindow(f.ed, -1);
  for (int r = 0; r < f.Bottom(); ++r) EXPECT_FALSE(f.Inverted(r, 0));
  EXPECT_FALSE(f.ed.window.BlockWasVisible);  // so the next redraw draws over the cells
}

// Fifteen short lines fill the window; the cursor goes to row 3.
std::string Lines(const std::string& row3) {
  std::string text;
  for (int i = 0; i < 15; ++i) text += (i == 3 ? row3 : "line " + std::to_string(i)) + "\n";
  return text;
}

TEST(Window, AnEditRedrawsOnlyTheRowsItMust) {
  struct Case {
    std::string name, row3;
    int col;              // cursor column in row 3
    std::string keys;     // typed; "\x88" Backspace, "\xD3" Del
    std::vector<int> rows;
  };
  const std::string lf = "\n";
  const Case cases[] = {
      {"type inside a short line", "line 3", 5, "x", {3}},
      {"type inside a two-row line", A(100), 5, "x", {3, 4}},
      {"the line keeps its two rows", A(80), 5, "x", {3, 4}},
      {"the line gains a row", A(79), 5, "x", EditFixture::Range(3, 9)},
      {"enter", "line 3", 3, lf, EditFixture::Range(3, 9)},
      {"del joins two lines", "line 3", 6, "\xD3", EditFixture::Range(3, 9)},
      {"type at column 0", "line 3", 0, "x", {2, 3}},
      {"backspace", "line 3", 3, "\x88", {3}},
      {"backspace at column 1", "line 3", 1, "\x88", {2, 3}},
  };
  for (const Case& c : cases) {
    EditFixture f;
    const std::string text = Lines(c.row3);
    const int row3 = static_cast<int>(text.find(c.row3 + "\n", 21));
    f.Set(text, row3 + c.col);
    ASSERT_EQ(f.ed.window.CursorWinRow, c.col < 80 ? 3 : 4);
    f.Poison();
    for (unsigned char k : c.keys) f.Key(k == 0x88 ? key::Backspace : k == 0xD3 ? key::Del : k);
    EXPECT_EQ(f.DrawnRows(), c.rows) << c.name;
    // What was drawn is the new text.
    for (int r : f.DrawnRows()) {
      std::string want;
      for (int p = f.ed.window.RowStart[r]; p < f.ed.window.RowStart[r + 1] && p < f.ed.text.TextEnd; ++p)
        want += f.ed.text.Text[p] == '\n' ? ' ' : static_cast<char>(f.ed.text.Text[p]);
      want.erase(want.find_last_not_of(' ') + 1);
      EXPECT_EQ(f.Row(r), want) << c.name << " row " << r;
    }
  }
}

// Inserted bytes: a 2-byte candidate redraws like a key, a longer source from
// the row above, unchanged bytes every row.
TEST(Window, AnInsertionRedrawsByWhatItInserts) {
  struct Case {
    std::string name, row3, bytes;
    int count, col;
    std::vector<int> rows;
  };
  const std::string zhong7 = "\x56\x50";  // 中 with bit 7 cleared
  const Case cases[] = {
      {"a candidate", "line 3", zhong7, 2, 3, {3}},
      {"a candidate at column 0", "line 3", zhong7, 2, 0, {3}},
      // It wraps, and the character from column 79 goes with it.
      {"a candidate at column 79", A(100), zhong7, 2, 79, {3, 4}},
      {"a phrase of two", "line 3", zhong7 + zhong7, 4, 3, {2, 3}},
      {"a phrase that adds a row", A(78), zhong7 + zhong7, 4, 3, EditFixture::Range(2, 9)},
      {"unchanged bytes that add a row", A(79), "xy", -2, 3, EditFixture::Range(0, 9)},
  };
  for (const Case& c : cases) {
    EditFixture f;
    const std::string text = Lines(c.row3);
    const int row3 = static_cast<int>(text.find(c.row3 + "\n", 21));
    f.Set(text, row3 + c.col);
    ASSERT_EQ(f.ed.window.CursorWinRow, 3);
    f.Poison();
    ASSERT_EQ(EditAtCursor(f.ed, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.count), 1);
    EXPECT_EQ(f.DrawnRows(), c.rows) << c.name;
  }
  // A pure-Chinese key is two bytes as well.
  EditFixture f;
  f.ed.Settings().StartPureChinese = 1;
  const std::string text = Lines(A(100));
  f.Set(text, static_cast<int>(text.find(A(100))) + 79);
  f.Poison();
  f.Key('a');
  EXPECT_EQ(f.DrawnRows(), std::vector<int>({3, 4}));
  EXPECT_EQ(f.Row(3), A(79));
}

// Characters drawn over others of another width show as the text has them.
TEST(Window, ARowDrawnOverShiftedGbCharsShowsTheNewText) {
  struct Case {
    std::string text;
    int cursor, key;
    std::string row;
  };
  const Case cases[] = {
      {"q" + kZhong + kWen + "x", 1, key::Backspace, kZhong + kWen + "x"},
      {"qr" + kZhong + kWen + "x", 1, key::Del, "q" + kZhong + kWen + "x"},
      {"q" + kZhong + kWen + "x", 0, 'a', "aq" + kZhong + kWen + "x"},
  };
  for (const Case& c : cases) {
    EditFixture f;
    f.Set(c.text, c.cursor);
    f.Key(c.key);
    EXPECT_EQ(f.Row(0), c.row) << c.text;
  }
  EditFixture f;
  f.Set("q" + kZhong + "xyz", 0);
  const uint8_t zhong7[2] = {0x56, 0x50};
  EditAtCursor(f.ed, zhong7, 2);
  EXPECT_EQ(f.Row(0), kZhong + "q" + kZhong + "xyz");
}

TEST(Window, EditsAtTheTextEndAndAtTheWindowBottom) {
  EditFixture f;
  f.Set("a\nb\nc", 5);
  f.Poison();
  f.Type("d");
  EXPECT_EQ(f.DrawnRows(), EditFixture::Range(1, 9));
  EXPECT_EQ(f.Row(2), "cd");
  EXPECT_EQ(f.Row(3), gb::WindowEofMark);

  // Enter on the last row scrolls the window one row.
  const std::string text = Lines("line 3");
  f.Set(text, static_cast<int>(text.find("line 9") + 6));
  f.Poison();
  f.Type("\n");
  EXPECT_EQ(f.ed.window.WindowTop(), static_cast<int>(text.find("line 1")));
  EXPECT_EQ(f.ed.window.CursorWinRow, f.Bottom() - 1);
  EXPECT_EQ(f.DrawnRows(), EditFixture::Range(0, 9));
  EXPECT_EQ(f.Row(8), "line 9");
  EXPECT_EQ(f.Row(9), "");

  // A full redraw after an edit that kept its rows draws every row.
  f.Set(text, 3);
  f.Type("x");
  f.Poison();
  ToggleEOL(f.ed);
  EXPECT_EQ(f.DrawnRows(), EditFixture::Range(0, 9));
}

TEST(Window, RefreshWindowModes) {
  EditFixture f;
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\n";
  f.Set(text);
  f.ed.text.Cursor = static_cast<int>(text.find("line 20"));
  RefreshWindow(f.ed, 0);
  EXPECT_EQ(f.ed.window.CursorWinRow, f.Bottom() / 2);
  EXPECT_TRUE(f.ed.text.RedrawAfterEdit);
  EXPECT_EQ(f.Row(f.Bottom() / 2), "line 20");
  f.ed.text.Cursor = static_cast<int>(text.find("line 23"));  // three rows further
  RefreshWindow(f.ed, 1);
  EXPECT_EQ(f.ed.window.CursorWinRow, f.Bottom() / 2 + 1);
  EXPECT_EQ(f.Row(0), "line " + std::to_string(23 - f.Bottom() / 2 - 1));
}

int LayoutWork(EditFixture& f) { return static_cast<int>(f.ed.window.LaidOutPositions); }

TEST(Window, KeystrokesInAFullTextLayOutOnlyTheWindow) {
  EditFixture f;
  std::string text;
  while (text.size() < 65000) text += "a line of text in a big document " + kZhong + kWen + "\n";
  const int window = (f.Bottom() + 1) * kWindowColumns;
  for (int cursor : {0, 32000, static_cast<int>(text.size())}) {
    f.Set(text, cursor);
    for (int i = 0; i < 20; ++i) {
      const int before = LayoutWork(f);
      f.Type(i % 5 == 4 ? "\n" : "z");
      EXPECT_LE(LayoutWork(f) - before, window) << cursor;
    }
    const int before = LayoutWork(f);
    f.Key(key::Backspace);
    CursorDown(f.ed);
    EXPECT_LE(LayoutWork(f) - before, 3 * window);
  }
}

TEST(Window, ALineOf60KilobytesWithoutLineEnd) {
  EditFixture f;
  std::string text;
  while (text.size() < 60000) text += "abcdefg" + kZhong;
  f.Set(text);
  const int window = (f.Bottom() + 1) * kWindowColumns;
  EndFile(f.ed);
  EXPECT_EQ(f.Cursor(), f.ed.text.TextEnd);
  // Typing at the end, in the middle and moving through the line cost one
  // window each, not the line.
  for (int i = 0; i < 50; ++i) {
    const int before = LayoutWork(f);
    f.Type("x");
    ASSERT_LE(LayoutWork(f) - before, window);
  }
  GotoLine(f.ed, 1);
  for (int i = 0; i < 30; ++i) {
    const int before = LayoutWork(f);
    CursorDown(f.ed);
    ASSERT_LE(LayoutWork(f) - before, 2 * window);
    f.Type("y");
    ASSERT_LE(LayoutWork(f) - before, 3 * window);
  }
  // The rows shown are the text's rows.
  for (int r = 0; r < f.Bottom(); ++r) {
    std::string want(reinterpret_cast<char*>(f.ed.text.Text) + f.ed.window.RowStart[r],
                     f.ed.window.RowStart[r + 1] - f.ed.window.RowStart[r]);
    want.erase(want.find_last_not_of(' ') + 1);
    EXPECT_EQ(f.Row(r), want);
  }
}

// "L n C m" as the BottomLine shows it.
std::pair<int, int> ShownPosition(EditFixture& f) {
  const std::string row = f.Row(f.Bottom());
  int line = -1, col = -1;
  if (row.size() > 56) std::sscanf(row.c_str() + 56, "L %d C %d", &line, &col);
  return {line, col};
}

std::pair<int, int> CountedPosition(EditFixture& f) {
  int line = 1, col = 1;
  for (int p = 0; p < f.Cursor(); ++p) {
    if (f.ed.text.Text[p] == '\n') ++line, col = 1;
    else ++col;
  }
  return {line, col};
}

TEST(Window, RealLineNumbersAreCountedIncrementally) {
  EditFixture f;
  f.ed.Settings().StartInputMode = 0;
  f.ed.Settings().RealLineNumbers = 1;
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + (i % 7 ? "\n" : " " + kZhong + "\n");
  f.Set(text, 500);
  ShowPosition(f.ed, true);
  std::mt19937 rng(3);
  const int motions[] = {cmd::CursorLeft, cmd::CursorRight, cmd::CursorUp, cmd::CursorDown, cmd::WordLeft,
                         cmd::WordRight, cmd::PageUp, cmd::PageDown, cmd::BegLine, cmd::EndLine, cmd::ScrollUp};
  for (int step = 0; step < 600; ++step) {
    const int k = static_cast<int>(rng() % 10);
    if (k < 4) CursorMotion(f.ed, motions[rng() % std::size(motions)]);
    else if (k == 4) f.Type("q");
    else if (k == 5) f.Type("\n");
    else if (k == 6) f.Key(key::Backspace);
    else if (k == 7) f.Key(key::Del);
    else if (k == 8) DelLine(f.ed);
    else UnDelLine(f.ed);
    ShowPosition(f.ed, false);
    ASSERT_EQ(ShownPosition(f), CountedPosition(f)) << "step " << step;
  }
  // Typing far into a big text counts only what the cursor passed.
  text.clear();
  while (text.size() < 64000) text += "another line\n";
  f.Set(text, 60000);
  ShowPosition(f.ed, true);
  const uint64_t before = f.ed.window.CountedPositions;
  for (int i = 0; i < 50; ++i) f.Type(i % 10 ? "w" : "\n");
  for (int i = 0; i < 20; ++i) f.Key(key::Backspace);
  EXPECT_LT(f.ed.window.CountedPositions - before, 2000u);
  EXPECT_EQ(ShownPosition(f), CountedPosition(f));
  // A file opened afresh is counted from the start.
  InvalidateLineCache(f.ed.window);
  f.ed.text.Cursor = 100;
  ShowPosition(f.ed, false);
  EXPECT_EQ(ShownPosition(f), CountedPosition(f));
}

// Edits before the counted position while the BottomLine belongs to an input
// method (nothing is shown, so the cache stays behind the cursor); the next
// position shown counts on from the cache.
TEST(Window, EditsBeforeTheCountedPositionKeepTheCountRight) {
  const std::string text = "aaaa\nbbbbbbbb\ncc\ndddddd";
  const int cached = 10;  // in the b line
  // Counts at the cache, edits at p unseen, then shows the position at later.
  auto check = [&](int p, auto edit, int later) {
    EditFixture f;
    f.ed.Settings().RealLineNumbers = 1;
    f.Set(text, cached);
    ShowPosition(f.ed, true);
    f.ed.Settings().StartInputMode = 1;
    f.ed.text.Cursor = p;
    edit(f);
    f.ed.Settings().StartInputMode = 0;
    f.ed.text.Cursor = later;
    ShowPosition(f.ed, false);
    return ShownPosition(f) == CountedPosition(f);
  };
  for (const std::string insert : {"zz", "x\ny", "\n"}) {
    const int later = cached + static_cast<int>(insert.size()) + 1;
    for (int p = 0; p <= cached; ++p)
      ASSERT_TRUE(check(p, [&](EditFixture& f) { f.InsertUnchanged(insert); }, later)) << "insert at " << p;
  }
  for (int n = 1; n <= 3; ++n) {
    for (int p = 0; p + n <= cached; ++p) {
      auto del = [&](EditFixture& f) {
        for (int i = 0; i < n; ++i) f.Key(key::Del);
      };
      ASSERT_TRUE(check(p, del, cached - n + 2)) << "delete " << n << " at " << p;
    }
  }
}

TEST(Window, WindowRowNumbersWithoutRealLineNumbers) {
  EditFixture f;
  f.ed.Settings().StartInputMode = 0;
  f.ed.Settings().RealLineNumbers = 0;
  f.Set(A(200), 0);
  CursorDown(f.ed);
  CursorDown(f.ed);
  EXPECT_EQ(ShownPosition(f), std::make_pair(3, 1));
  ShowSize(f.ed);
  EXPECT_EQ(f.Row(f.Bottom()).substr(43, 12), "  200  Bytes");
}

}  // namespace
}  // namespace kv
