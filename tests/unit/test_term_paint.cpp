// The terminal's painter: what it sends to bring a terminal from one screen
// of cells to the next, fed to the model terminal.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "model_terminal.h"
#include "platform/cells.h"
#include "platform/machine.h"
#include "platform/term/term_paint.h"

namespace {

using kv::Cell;
using kv::CellGrid;
using kv::CellKind;
using kvtest::ModelTerminal;

constexpr int kRows = 11;

void PutText(CellGrid& g, int row, int col, const std::string& ascii, bool inverted = false) {
  for (char ch : ascii) g.at[row][col++] = Cell{CellKind::kAscii, static_cast<uint8_t>(ch), 0, inverted};
}

void PutHanzi(CellGrid& g, int row, int col, uint8_t b1, uint8_t b2, bool inverted = false) {
  g.at[row][col] = Cell{CellKind::kHanziLeft, b1, b2, inverted};
  g.at[row][col + 1] = Cell{CellKind::kHanziRight, 0, 0, inverted};
}

struct Screen {
  CellGrid cells;
  int cursor_row = 0, cursor_col = 0;
};

// The bytes the painter sends for each screen in turn.
std::vector<std::string> PaintAll(kv::TermPainter& p, const std::vector<Screen>& screens) {
  static const uint8_t kNoPixels[kv::kVideoMemorySize] = {};
  std::vector<std::string> out;
  for (const Screen& s : screens) {
    out.emplace_back();
    p.Paint(s.cells, kNoPixels, kRows, s.cursor_row, s.cursor_col, out.back());
  }
  return out;
}

void ExpectSameScreen(const ModelTerminal& got, const ModelTerminal& want, const std::string& what) {
  for (int r = 0; r < kRows; ++r) {
    EXPECT_EQ(got.Text(r), want.Text(r)) << what << " row " << r;
    for (int c = 0; c < kv::kCellColumns; ++c) {
      if (got.At(r, c) != " " || want.At(r, c) != " ") {
        EXPECT_EQ(got.Reverse(r, c), want.Reverse(r, c)) << what << " " << r << "," << c;
      }
    }
  }
  EXPECT_EQ(got.CursorShown(), want.CursorShown()) << what;
  if (want.CursorShown()) {
    EXPECT_EQ(got.Row(), want.Row()) << what;
    EXPECT_EQ(got.Col(), want.Col()) << what;
  }
}

// A random row: ASCII, blanks, hanzi, GB2312 symbols of ambiguous width,
// PC characters a terminal may draw wide, filled boxes and reverse video.
void RandomRow(std::mt19937& rng, CellGrid& g, int row) {
  for (int c = 0; c < kv::kCellColumns; ++c) g.at[row][c] = Cell{};
  const int end = std::uniform_int_distribution<int>(0, 80)(rng);
  for (int c = 0; c < end;) {
    const bool inv = rng() % 7 == 0;
    switch (rng() % 8) {
      case 0:
      case 1:
        if (c + 1 < kv::kCellColumns) {
          PutHanzi(g, row, c, static_cast<uint8_t>(0xB0 + rng() % 40), static_cast<uint8_t>(0xA1 + rng() % 90), inv);
          c += 2;
          continue;
        }
        break;
      case 2:
        if (c + 1 < kv::kCellColumns) {
          // ─ “ … : ambiguous width
          static const uint8_t kSymbols[][2] = {{0xA9, 0xA4}, {0xA1, 0xB0}, {0xA1, 0xAD}};
          const auto& s = kSymbols[rng() % 3];
          PutHanzi(g, row, c, s[0], s[1], inv);
          c += 2;
          continue;
        }
        break;
      case 3: g.at[row][c] = Cell{CellKind::kEmpty, 0, 0, inv}; break;
      case 4: g.at[row][c] = Cell{CellKind::kAscii, 0x82, 0, inv}; break;  // é, ambiguous
      case 5: g.at[row][c] = Cell{CellKind::kBox, 0, 0, false}; break;
      default: g.at[row][c] = Cell{CellKind::kAscii, static_cast<uint8_t>('a' + rng() % 26), 0, inv}; break;
    }
    ++c;
  }
}

// The edits the editor makes: a character typed into a row (the rest moves
// on by its width), one deleted, a row replaced, a few cells changed.
Screen Edit(std::mt19937& rng, const Screen& before) {
  Screen s = before;
  const int row = static_cast<int>(rng() % kRows);
  Cell* line = s.cells.at[row];
  const int col = static_cast<int>(rng() % kv::kCellColumns);
  switch (rng() % 4) {
    case 0: {  // insert one or two columns
      const int w = 1 + static_cast<int>(rng() % 2);
      for (int c = kv::kCellColumns - 1; c >= col + w; --c) line[c] = line[c - w];
      if (w == 2 && col + 1 < kv::kCellColumns) PutHanzi(s.cells, row, col, 0xD6, 0xD0);
      else PutText(s.cells, row, col, "x");
      break;
    }
    case 1:  // delete one column
      for (int c = col; c + 1 < kv::kCellColumns; ++c) line[c] = line[c + 1];
      line[kv::kCellColumns - 1] = Cell{};
      break;
    case 2: RandomRow(rng, s.cells, row); break;
    default:
      for (int k = 0; k < 3; ++k) line[rng() % kv::kCellColumns] = Cell{CellKind::kAscii, '0', 0, false};
      break;
  }
  // Halves whose partner the edit moved away are left as the driver leaves
  // them: a right half alone, a left half before anything.
  s.cursor_row = static_cast<int>(rng() % kRows);
  s.cursor_col = static_cast<int>(rng() % kv::kCellColumns);
  return s;
}

// Painting only what changed leaves the terminal as painting everything
// afresh does: cell for cell, reverse video and cursor, whichever width the
// terminal gives the ambiguous symbols.
TEST(TermPaint, ChangesOnlyGiveTheSameScreenAsAFullPaint) {
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "ambiguous wide" : "ambiguous narrow");
    std::mt19937 rng(wide ? 17 : 4);
    kv::TermPainter painter;
    painter.SetAmbiguousWide(wide);
    ModelTerminal term(24, 80, wide, true);
    Screen s;
    for (int r = 0; r < kRows; ++r) RandomRow(rng, s.cells, r);
    for (int step = 0; step < 400; ++step) {
      if (step) s = Edit(rng, s);
      std::string bytes;
      static const uint8_t kNoPixels[kv::kVideoMemorySize] = {};
      painter.Paint(s.cells, kNoPixels, kRows, s.cursor_row, s.cursor_col, bytes);
      term.Feed(bytes);

      kv::TermPainter fresh;
      fresh.SetAmbiguousWide(wide);
      ModelTerminal want(24, 80, wide, true);
      std::string all;
      fresh.Paint(s.cells, kNoPixels, kRows, s.cursor_row, s.cursor_col, all);
      want.Feed(all);
      ExpectSameScreen(term, want, "step " + std::to_string(step));
      if (HasFailure()) return;
    }
  }
}

// What is sent for small changes: the changed cells alone, each reached the
// cheapest way, a blank end of a row erased; for no change, nothing at all.
TEST(TermPaint, SendsOnlyTheChangedCells) {
  Screen base;
  PutText(base.cells, 0, 0, "Hello world");
  PutText(base.cells, 10, 56, "L 1   C 12  ");
  PutHanzi(base.cells, 2, 0, 0xD6, 0xD0);
  PutHanzi(base.cells, 2, 2, 0xCE, 0xC4);
  base.cursor_row = 0, base.cursor_col = 11;

  struct Case {
    const char* name;
    void (*change)(Screen&);
    const char* bytes;
  } cases[] = {
      {"nothing", [](Screen&) {}, ""},
      {"a letter typed at the cursor", [](Screen& s) { PutText(s.cells, 0, 11, "!"), s.cursor_col = 12; }, "!"},
      {"the column of the position",
       [](Screen& s) { PutText(s.cells, 10, 64, "3"); },
       "\x1b[11;65H3\x1b[;12H"},
      {"two digits close together: the one between is sent again",
       [](Screen& s) { PutText(s.cells, 0, 0, "J"), PutText(s.cells, 0, 2, "L"); },
       "\rJeL\x1b[8C"},
      {"the end of a row cleared", [](Screen& s) { PutText(s.cells, 0, 5, "      "); }, "\x1b[7G\x1b[K\x1b[5C"},
      {"a hanzi turned into two letters",
       [](Screen& s) { PutText(s.cells, 2, 2, "ab"); },
       "\x1b[3;3Hab\x1b[;12H"},
      {"the right half of a hanzi overwritten: both halves are drawn",
       [](Screen& s) { PutText(s.cells, 2, 1, "z"), s.cells.at[2][0] = Cell{}; },
       "\r\n\n z\x1b[;12H"},
      {"the cursor moves down a row", [](Screen& s) { s.cursor_row = 1; }, "\n"},
      {"the cursor hidden", [](Screen& s) { s.cursor_row = -1; }, "\x1b[?25l"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::TermPainter painter;
    Screen after = base;
    c.change(after);
    const auto out = PaintAll(painter, {base, after});
    EXPECT_EQ(out[1], c.bytes);
    ModelTerminal term(24, 80, false, true), want(24, 80, false, true);
    term.Feed(out[0] + out[1]);
    kv::TermPainter fresh;
    want.Feed(PaintAll(fresh, {after})[0]);
    ExpectSameScreen(term, want, c.name);
  }
}

}  // namespace
