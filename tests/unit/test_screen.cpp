// The graphics screen driver and the glyphs it draws, read back from the
// two-bank graphics memory of a headless machine, and the font files with
// their RAM copy on small fonts made by the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/display_commands.h"
#include "core/editor.h"
#include "display/fonts.h"
#include "display/screen.h"
#include "headless_run.h"
#include "platform/headless.h"

namespace kv {
namespace {

using kvtest::TempDir;
using kvtest::WriteWholeFile;
namespace fs = std::filesystem;

// Scan line y, byte column col of graphics memory.
uint8_t& At(Editor& ed, int y, int col) {
  return ed.machine.Video().memory[(y & 1 ? 0x2000 : 0) + (y / 2) * 80 + col];
}

// The 16 glyph lines of a cell (width 1 or 2 bytes) from its first line.
std::string CellBytes(Editor& ed, int top, int col, int width) {
  std::string out;
  // Line by line and left to right is the order a font file stores a glyph in, so the result
  // compares directly with 16 or 32 font bytes.
  for (int y = top; y < top + 16; ++y)
    for (int c = col; c < col + width; ++c) out += static_cast<char>(At(ed, y, c));
  return out;
}

std::string Bytes(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// A font whose glyph h holds h in its first two bytes and 0xA5 after them.
std::string NumberedFont(int glyphs, uint8_t fill = 0xA5) {
  std::string font;
  for (int h = 0; h < glyphs; ++h) {
    // The low byte comes first: glyph 940 (0x3AC) starts AC 03. Every glyph is therefore distinct,
    // and a wrong index shows up in the bytes read back.
    font += static_cast<char>(h & 0xFF);
    font += static_cast<char>(h >> 8);
    font += std::string(30, static_cast<char>(fill));
  }
  return font;
}

// Builds the font up to and including glyph h and cuts off its last 32 bytes, so it matches
// NumberedFont by construction.
std::string Glyph(int h, uint8_t fill = 0xA5) { return NumberedFont(h + 1, fill).substr(static_cast<size_t>(h) * 32); }

// An editor in graphics mode with the build's ASCII font and a hanzi font of
// the test's own in its FontDir.
class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() : m_({}, dir_.path()), ed_(m_) {
    // These tests use no keys. A command that waits for one throws here, which fails the test
    // instead of leaving it waiting.
    m_.on_script_end = [] { throw std::runtime_error("the test asked for a key"); };
    fs::copy_file(std::string(KV_DATA_DIR) + "/ascii.16", dir_ / "ascii.16");
    // CCLIBF.16 is left out on purpose: the SwitchCCLIB test first needs it missing and then
    // writes it itself.
    WriteWholeFile(dir_ / "CCLIB.16", NumberedFont(kHanziGlyphs));
    ed_.start.FontDir = dir_.path();
    TakeTextBlock(ed_);
    TakeDeletedStore(ed_);
    // The RAM copy is off by default; a test that wants it sets FontInRam before it calls
    // OpenHanziFont.
    ed_.Settings().FontInRam = 0;
    ed_.Settings().StartFanTi = 0;
    EXPECT_TRUE(LoadAsciiFont(ed_.fonts));
    SetVideoMode(ed_.screen, 6);
  }
  std::string Ascii(uint8_t code) { return Bytes(AsciiGlyph(ed_.fonts, code), 16); }
  std::string BottomLine() const {
    std::string screen = m_.ScreenText();
    // The text ends in a line end, so the search for the previous one starts before it: in
    // "ab\ncd\n" end is 5, start is 3 and the result is "cd". With a single line rfind gives npos,
    // and npos + 1 wraps to 0, the right start.
    size_t end = screen.size() - 1, start = screen.rfind('\n', end - 1) + 1;
    return screen.substr(start, end - start);
  }

  // The order of these three matters: members are built as declared, m_ needs the path of dir_,
  // and ed_ needs m_. Destruction runs the other way, so the directory outlasts its users.
  TempDir dir_;
  HeadlessMachine m_;
  Editor ed_;
};

TEST_F(ScreenTest, DrawTextWrapsWideAndNarrowCellsAndShowsLineEnds) {
  ASSERT_EQ(OpenHanziFont(ed_.fonts, ed_.memory, true), 0);
  const uint8_t eol = ed_.Settings().EolMarkChar;
  const int zhong = HanziIndex(0xD6, 0xD0);
  struct Cell {
    int row, col;
    std::string bytes;  // 16 (ASCII) or 32 (hanzi) bytes expected there
  };
  struct Case {
    // Each text starts at row 2. end_col is the column after the last cell drawn; 80 is a valid
    // result, since only the next character moves on to a new row.
    const char* name;
    std::string text;
    bool lines;
    int col;
    int end_col;
    std::vector<Cell> cells;
  } cases[] = {
      {"hanzi at 78 fits", "\xd6\xd0", false, 78, 80, {{2, 78, Glyph(zhong)}}},
      {"hanzi at 79 moves on", "\xd6\xd0", false, 79, 2, {{3, 0, Glyph(zhong)}}},
      {"ASCII at 80 moves on", "A", false, 80, 1, {{3, 0, Ascii('A')}}},
      {"line end mark on the same row", "a\nb", false, 0, 3, {{2, 0, Ascii('a')}, {2, 1, Ascii(eol)}, {2, 2, Ascii('b')}}},
      {"text lines break", "a\nb", true, 0, 1, {{2, 0, Ascii('a')}, {2, 1, Ascii(eol)}, {3, 0, Ascii('b')}}},
      {"a lone first byte draws nothing", "a\xd6", false, 5, 6, {{2, 5, Ascii('a')}, {2, 6, std::string(32, '\0')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one screen, so glyphs left by the previous case would spoil the check for
    // blank cells.
    ClearRows(ed_.screen, 0, 9);
    const int end = c.lines ? DrawTextLines(ed_.screen, c.text.c_str(), 2, c.col) : DrawText(ed_.screen, c.text.c_str(), 2, c.col);
    EXPECT_EQ(end, c.end_col);
    for (const Cell& cell : c.cells)
      EXPECT_EQ(CellBytes(ed_, 18 * cell.row, cell.col, static_cast<int>(cell.bytes.size()) / 16), cell.bytes)
          << cell.row << "," << cell.col;
    EXPECT_FALSE(ed_.screen.TextLinesFlag);
  }
  // The BottomLine's glyphs sit two lines lower, below the separator.
  DrawSeparator(ed_.screen);
  DrawText(ed_.screen, "Z", 10, 4);
  EXPECT_EQ(CellBytes(ed_, 182, 4, 1), Ascii('Z'));
  EXPECT_EQ(At(ed_, 180, 4), 0xFF);
}

TEST_F(ScreenTest, InvertedGlyphsButNeverPictures) {
  SetColour(ed_.screen, 3, true);
  DrawAscii(ed_.screen, 'A', 1, 7);
  std::string inverted = Ascii('A');
  for (char& b : inverted) b = static_cast<char>(~b);
  EXPECT_EQ(CellBytes(ed_, 18, 7, 1), inverted);

  uint8_t picture[512];
  // The factor 7 is odd, so any 256 bytes in a row differ, and a swapped or shifted line is
  // noticed. The picture is 64 lines of 8 bytes and is drawn while inversion is still on.
  for (int i = 0; i < 512; ++i) picture[i] = static_cast<uint8_t>(i * 7);
  DrawPicture(ed_.screen, picture, 2, 10);  // from scan line 16
  std::string shown;
  for (int y = 16; y < 80; ++y)
    for (int c = 10; c < 18; ++c) shown += static_cast<char>(At(ed_, y, c));
  EXPECT_EQ(shown, Bytes(picture, 512));
  EXPECT_EQ(At(ed_, 15, 10), 0);

  SetColour(ed_.screen, 3, false);
  // Drawing over the inverted cell must give the plain glyph exactly, so the new bytes replace the
  // old ones and are not combined with them.
  DrawAscii(ed_.screen, 'A', 1, 7);
  EXPECT_EQ(CellBytes(ed_, 18, 7, 1), Ascii('A'));
  SolidBox(ed_.screen, 0, 0, 2, 0);
  EXPECT_TRUE(ed_.screen.InvertFlag) << "text drawn into a solid box is reversed";
}

TEST_F(ScreenTest, ClearRowsAndBoxesTouchOnlyTheirLines) {
  struct Case {
    int first, last;
    // Rows 0-9 cover 18 lines each, so row 3 is 54-71. Row 10 starts at 182, which spares the
    // separator, and runs to the last line, 199.
    int first_line, end_line;  // the lines zeroed: [first_line, end_line)
  } cases[] = {{10, 10, 182, 200}, {0, 9, 0, 180}, {3, 3, 54, 72}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    std::fill(std::begin(m_.Video().memory), std::end(m_.Video().memory), 0xFF);
    ClearRows(ed_.screen, c.first, c.last);
    for (int y = 0; y < 200; ++y) {
      const uint8_t want = y >= c.first_line && y < c.end_line ? 0 : 0xFF;
      for (int col : {0, 79}) ASSERT_EQ(At(ed_, y, col), want) << "line " << y;
    }
  }
  // width + 1 bytes on each line, from the vertical offset plus the first
  // line, odd lines included.
  std::fill(std::begin(m_.Video().memory), std::end(m_.Video().memory), 0);
  SetVerticalOffset(ed_.screen, 7);
  EXPECT_EQ(ed_.screen.VerticalOffset, 6);
  FillBox(ed_.screen, 3, 5, 3, 2, 0xAA);
  // The range is one line and one column wider than the box on each side, to catch a fill that
  // spills over.
  for (int y = 8; y <= 12; ++y)
    for (int col = 4; col <= 8; ++col) {
      const bool inside = y >= 9 && y <= 11 && col >= 5 && col <= 7;
      EXPECT_EQ(At(ed_, y, col), inside ? 0xAA : 0) << y << "," << col;
    }
}

TEST_F(ScreenTest, CursorUnderlineIsOneByteStoredAndErased) {
  ASSERT_EQ(OpenHanziFont(ed_.fonts, ed_.memory, true), 0);
  DrawHanzi(ed_.screen, 0xD6, 0xD0, 2, 10);
  MoveCursor(ed_.screen, 2, 10);
  EXPECT_EQ(At(ed_, 52, 10), 0xFF);
  EXPECT_EQ(At(ed_, 52, 11), 0) << "one ASCII cell wide, also under a hanzi";
  MoveCursor(ed_.screen, 10, 3);  // the BottomLine's cursor line is 198
  EXPECT_EQ(At(ed_, 52, 10), 0);
  EXPECT_EQ(At(ed_, 198, 3), 0xFF);

  ShowCursor(ed_.screen, false);
  EXPECT_EQ(At(ed_, 198, 3), 0);
  BlinkCursor(ed_.screen);
  EXPECT_EQ(At(ed_, 198, 3), 0) << "a hidden cursor does not blink";
  ShowCursor(ed_.screen, true);
  // The first blink after showing the cursor leaves it lit in phase 1; the second puts it out.
  BlinkCursor(ed_.screen);
  EXPECT_EQ(ed_.screen.BlinkPhase, 1);
  EXPECT_EQ(At(ed_, 198, 3), 0xFF);
  BlinkCursor(ed_.screen);
  EXPECT_EQ(At(ed_, 198, 3), 0);
  PlaceCursor(ed_.screen, 4, 4, 0);  // only recorded
  EXPECT_EQ(At(ed_, 18 * 4 + 16, 4), 0);
  EXPECT_EQ(ed_.screen.CursorRow, 4);
}

TEST_F(ScreenTest, HanziGlyphsComeFromTheirRowsAndTheRamCopy) {
  ed_.Settings().FontInRam = 1;
  ASSERT_EQ(OpenHanziFont(ed_.fonts, ed_.memory, true), 0);
  ASSERT_TRUE(ed_.Settings().FontInRam);
  struct Case {
    uint8_t b1, b2;
    int index;
    // The copy holds rows A1 and A3, then A8C5-A9FE, then B0A1-D7FA, packed together. The last
    // glyph starts at 10880 + 3755 * 32 = 131040 and ends at 131072, exactly two 64 KB blocks.
    int ram;  // RAM offset, -1 when read from the file
  } cases[] = {
      {0xA1, 0xA1, 0, 0},         {0xA1, 0xFE, 93, 93 * 32},
      {0xA2, 0xA1, 94, -1},       {0xA3, 0xA1, 188, 3008},
      {0xA8, 0xC5, 694, 6016},    {0xA9, 0xFE, 845, 6016 + 151 * 32},
      {0xAA, 0xA1, 84, 84 * 32},  {0xAE, 0xFE, 84, 84 * 32},  // gap rows: the white square A1F5
      {0xAF, 0xA1, 846, -1},      {0xB0, 0xA1, 940, 10880},
      {0x30, 0x21, 940, 10880},   {0xD7, 0xFA, 4695, 10880 + 3755 * 32},
      {0xD8, 0xA1, 4700, -1},     {0xF7, 0xFE, kHanziGlyphs - 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.b1} << int{c.b2});
    EXPECT_EQ(HanziIndex(c.b1, c.b2), c.index);
    const uint8_t* g = HanziGlyph(ed_.fonts, c.b1, c.b2);
    EXPECT_EQ(Bytes(g, 32), Glyph(c.index));
    if (c.ram < 0) {
      // Glyphs read from the file share this one buffer, so a pointer is good only until the next
      // such read.
      EXPECT_EQ(g, ed_.fonts.ReadBuffer);
    } else {
      // Offsets are multiples of 32, so no glyph straddles the two blocks. Offset 131040 is block
      // 1, byte 65504.
      EXPECT_EQ(g, ed_.fonts.RamCopy[c.ram / 65536] + c.ram % 65536);
    }
  }
  // Codes past the font's last row draw blank, without reading beyond it.
  EXPECT_EQ(Bytes(HanziGlyph(ed_.fonts, 0xF8, 0xA1), 32), std::string(32, '\0'));
  EXPECT_EQ(Ascii(0x9E), Ascii(0xE1));
  EXPECT_EQ(Ascii(0x16), Ascii(0xF8));
}

TEST_F(ScreenTest, WithoutMemoryForTheRamCopyGlyphsComeFromTheFile) {
  // The limit is two and a half blocks. After the text block the copy's first block still fits and
  // its second does not, so the first has to be given back.
  m_.SetMemoryLimit(2 * 0x10000 + 0x8000);  // the text block and one more, not two
  ed_.Settings().FontInRam = 1;
  ASSERT_EQ(OpenHanziFont(ed_.fonts, ed_.memory, true), 0);
  EXPECT_FALSE(ed_.Settings().FontInRam);
  EXPECT_EQ(ed_.memory.taken.size(), 1u) << "only the text block is kept";
  const uint8_t* g = HanziGlyph(ed_.fonts, 0xB0, 0xA1);
  EXPECT_EQ(g, ed_.fonts.ReadBuffer);
  EXPECT_EQ(Bytes(g, 32), Glyph(940));
}

TEST_F(ScreenTest, SwitchCCLIBTakesTheOtherFontOrSaysItIsMissing) {
  ed_.Settings().FontInRam = 1;
  ASSERT_EQ(OpenHanziFont(ed_.fonts, ed_.memory, true), 0);
  SwitchCCLIB(ed_);
  EXPECT_EQ(ed_.Settings().StartFanTi, 0);
  EXPECT_EQ(BottomLine(), "字库 CCLIBF 不存在");
  // B0A1 is served from the RAM copy and D8A1 from the open file, so the pair shows that a failed
  // switch leaves both sources as they were.
  EXPECT_EQ(Bytes(HanziGlyph(ed_.fonts, 0xB0, 0xA1), 32), Glyph(940));
  EXPECT_EQ(Bytes(HanziGlyph(ed_.fonts, 0xD8, 0xA1), 32), Glyph(4700)) << "the old file stays open";

  // The glyph numbers stay the same and only the fill differs, so the tail bytes tell which font a
  // glyph came from.
  WriteWholeFile(dir_ / "CCLIBF.16", NumberedFont(kHanziGlyphs, 0x5A));
  SwitchCCLIB(ed_);
  EXPECT_EQ(ed_.Settings().StartFanTi, 1);
  EXPECT_EQ(Bytes(HanziGlyph(ed_.fonts, 0xB0, 0xA1), 32), Glyph(940, 0x5A)) << "the RAM copy is filled again";
  EXPECT_EQ(Bytes(HanziGlyph(ed_.fonts, 0xD8, 0xA1), 32), Glyph(4700, 0x5A));
}

}  // namespace
}  // namespace kv
