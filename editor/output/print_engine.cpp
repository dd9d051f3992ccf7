/*
 * Lays text out and sends it to the printer as graphics, one line at a time. Start resets the job
 * state, then Print runs the text through RunText, which draws glyphs into buffer_ at x_;
 * PrintLine sends the buffer, clears it and moves the paper. vertical_ follows the paper in units
 * from its top, and a line that leaves it past body_end_ finishes the page. Once abort_ is set
 * Send drops everything, so callers may finish their step before they notice it. The listener, if
 * set, hears of the same lines and pages.
 */
#include "output/print_engine.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "output/print_format.h"

namespace kv {
namespace {

// Vertical units in one line of paper length or margin. PdfPages uses the same 30 for its page
// height, so the two have to agree.
constexpr int kUnitsPerLine = 30;
// Bytes from one dot row to the next in the page printer's buffer: 1920 dots across, and 24 rows
// take 5760 bytes of the 7168.
constexpr int kHpRowBytes = 240;
constexpr int kRows24 = 24;

// Punctuation that may hang into the right margin rather than start a line.
bool HangsIntoMargin(uint8_t b1, uint8_t b2) {
  const uint16_t code = static_cast<uint16_t>(b1 << 8 | b2);
  switch (code) {
    case 0xA1A2: case 0xA1A3: case 0xA1AF: case 0xA1B1:
    case 0xA3A1: case 0xA3A9: case 0xA3AC: case 0xA3BF: return true;
    default: return false;
  }
}

}  // namespace

GeometryFault CheckGeometry(const PrinterDriver& d) {
  // At least one full-width column must remain: width 40 with margins of 20 and 20 leaves 0 and is
  // refused.
  if (d.PaperWidth - d.LeftMargin - d.RightMargin < 1) return GeometryFault::kNoWidth;
  if (d.PaperLength - d.BottomMargin <= d.TopMargin) return GeometryFault::kNoLength;
  return GeometryFault::kNone;
}

PrintEngine::PrintEngine(const PrinterDriver& driver, const PrintOptions& options, std::span<uint8_t> line_buffer,
                         PrintOutput& output, PrintQuestions& questions, Fonts24* fonts24, ScreenGlyphs* screen)
    : driver_(driver),
      options_(options),
      kind_(KindOf(driver)),
      buffer_(line_buffer.first(std::min<size_t>(line_buffer.size(), kLineBufferSize))),
      output_(output),
      questions_(questions),
      fonts24_(fonts24),
      screen_(screen) {
  // Working copies, because formatting commands change them during the text. driver_ stays a
  // reference, so the record has to outlive the engine.
  left_margin_ = driver.LeftMargin;
  right_margin_ = driver.RightMargin;
  top_margin_ = driver.TopMargin;
  bottom_margin_ = driver.BottomMargin;
  line_spacing_ = options.LineSpacing;
  page_numbers_ = options.PageNumbers;
  traditional_ = options.Traditional;
  // The unit past which a page is full: 22 lines with a bottom margin of 2 and no adjustment give
  // 600.
  body_end_ = (driver.PaperLength - bottom_margin_) * kUnitsPerLine + options.PaperLengthAdjust;
}

// Follows the layouts DrawColumn writes: two bands of a byte per column, three bytes per column,
// or 24 rows of packed dots. A 7168-byte buffer gives 3584, 2389 and 1920 columns.
int PrintEngine::BufferColumns() const {
  const int size = static_cast<int>(buffer_.size());
  switch (kind_) {
    case PrinterKind::kNinePin: return size / 2;
    case PrinterKind::kTwentyFourPin: return size / 3;
    case PrinterKind::kPagePrinter: return std::min(kHpRowBytes, size / kRows24) * 8;
  }
  return 0;
}

int PrintEngine::RightLimit() const {
  // The 9-pin buffer starts at the paper's edge and includes the left margin; the others start at
  // the margin. Width 40 with a left margin of 4 gives 640 dots on the 9-pin printer and 864 on
  // the others. The clamp keeps wide paper inside the buffer.
  const int limit = kind_ == PrinterKind::kNinePin ? driver_.PaperWidth * 16 : (driver_.PaperWidth - left_margin_) * 24;
  return std::clamp(limit, 0, BufferColumns());
}

// --- sending -----------------------------------------------------------------

void PrintEngine::Send(const uint8_t* bytes, size_t count) {
  if (abort_ || count == 0) return;
  output_.Send(bytes, count);
}

void PrintEngine::Send(std::string_view bytes) { Send(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

void PrintEngine::SendTemplate(std::string_view format, std::initializer_list<int> args) {
  Send(FillTemplate(format, args));
}

void PrintEngine::SendSetup() {
  // The length comes from the driver record, so it is held to the size of the array.
  Send(driver_.SetupBytes, std::min<size_t>(driver_.SetupLength, sizeof driver_.SetupBytes));
}

void PrintEngine::Advance(int units) {
  // Paper never moves back; a page-number line already below its place
  // prints where it is.
  if (units <= 0) return;
  vertical_ += units;
  // Page printers are sent absolute positions worked out from vertical_, so they need no feed.
  if (kind_ == PrinterKind::kPagePrinter) return;
  // One feed takes at most 255 units: 600 go out as 255, 255 and 90.
  do {
    SendTemplate(KV_DRIVER_FIELD(driver_, LineFeedFormat), {std::min(units, 255)});
    units -= 255;
  } while (units > 0 && !abort_);
}

// Returns true only once the printer reports neither an I/O error nor missing paper. A pending
// break or a refused retry sets abort_, which ends the job.
bool PrintEngine::ReadyCheck() {
  if (questions_.BreakPending()) {
    abort_ = true;
    return false;
  }
  while (output_.Status() & 0x28) {
    if (!questions_.RetryNotReady()) {
      abort_ = true;
      return false;
    }
    questions_.ShowPrinting();
  }
  return true;
}

// --- the line buffer ------------------------------------------------------------

void PrintEngine::ClearBuffer() {
  // DrawColumn sets dots with OR on the 9-pin and page printers, so old dots would show through
  // the next line. placed_ is emptied along with them to keep the listener's list equal to the
  // buffer.
  std::fill(buffer_.begin(), buffer_.end(), 0);
  placed_.clear();
}

// rows: bit r set = row r dark, row 0 on top (16 rows on the 9-pin printer,
// 24 on the others). Columns past the buffer are not kept.
void PrintEngine::DrawColumn(uint32_t rows) {
  const int columns = BufferColumns();
  // Double width draws the column twice. x_ moves on even where a column is not kept, so the
  // layout still sees the full width.
  for (int repeat = 0; repeat < font_size_; ++repeat, ++x_) {
    if (x_ < 0 || x_ >= columns) continue;
    const size_t x = static_cast<size_t>(x_);
    switch (kind_) {
      case PrinterKind::kNinePin:
        // Row 10 falls in the second band, at bit 0x80 >> 2 = 0x20.
        for (int r = 0; r < 16; ++r)
          if (rows >> r & 1) buffer_[static_cast<size_t>(r / 8 * columns) + x] |= static_cast<uint8_t>(0x80 >> (r % 8));
        break;
      case PrinterKind::kTwentyFourPin:
        // The three bytes of a column lie together, top one first: row 13 is bit 0x04 of the
        // second byte.
        for (int b = 0; b < 3; ++b) {
          uint8_t byte = 0;
          for (int r = 0; r < 8; ++r)
            if (rows >> (8 * b + r) & 1) byte |= static_cast<uint8_t>(0x80 >> r);
          buffer_[3 * x + static_cast<size_t>(b)] = byte;
        }
        break;
      case PrinterKind::kPagePrinter:
        // Dots are packed along the row: x 13 in row 2 is byte 240 * 2 + 1 = 481, bit 0x04.
        for (int r = 0; r < kRows24; ++r)
          if (rows >> r & 1) buffer_[static_cast<size_t>(kHpRowBytes * r) + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        break;
    }
  }
}

namespace {

// Column c of a 16-dot glyph stored row by row, `width` dots wide.
uint32_t RowMajorColumn(const uint8_t* glyph, int width, int c) {
  const int bytes_per_row = width / 8;
  uint32_t rows = 0;
  // In a 16-wide glyph, column 9 of row 3 is byte 3 * 2 + 1 = 7, bit 0x40.
  for (int r = 0; r < 16; ++r)
    if (glyph[r * bytes_per_row + c / 8] & (0x80 >> (c % 8))) rows |= 1u << r;
  return rows;
}

// Column c of a 24-dot glyph stored column by column.
uint32_t ColumnMajorColumn(const uint8_t* glyph, int c) {
  uint32_t rows = 0;
  // Three bytes hold a column: row 9 of column 2 is byte 3 * 2 + 1 = 7, bit 0x40.
  for (int r = 0; r < kRows24; ++r)
    if (glyph[3 * c + r / 8] & (0x80 >> (r % 8))) rows |= 1u << r;
  return rows;
}

}  // namespace

void PrintEngine::DrawHalfWidth(uint8_t code) {
  // Recorded before drawing, because DrawColumn moves x_ past the glyph.
  placed_.push_back({x_, code, 0, false, static_cast<uint8_t>(font_size_), false});
  if (kind_ == PrinterKind::kNinePin) {
    uint8_t glyph[16];
    screen_->Ascii(code, glyph);
    for (int c = 0; c < 8; ++c) DrawColumn(RowMajorColumn(glyph, 8, c));
  } else {
    uint8_t glyph[kAscii24Bytes];
    fonts24_->Ascii(code, glyph);
    for (int c = 0; c < 12; ++c) DrawColumn(ColumnMajorColumn(glyph, c));
  }
}

void PrintEngine::DrawHanzi(uint8_t b1, uint8_t b2) {
  // The 9-pin printer keeps to the job's option. On the others a '~' flips the set chosen by the
  // formatting commands, so with traditional_ on it gives the simplified glyph.
  const bool traditional = kind_ == PrinterKind::kNinePin ? options_.Traditional : traditional_ != other_set_;
  // The flip holds for one hanzi only and is used up here, on the 9-pin printer too.
  other_set_ = false;
  placed_.push_back({x_, b1, b2, true, static_cast<uint8_t>(font_size_), traditional});
  if (kind_ == PrinterKind::kNinePin) {
    uint8_t glyph[32];
    screen_->Hanzi(b1, b2, glyph);
    for (int c = 0; c < 16; ++c) DrawColumn(RowMajorColumn(glyph, 16, c));
  } else {
    uint8_t glyph[kHanzi24Bytes];
    fonts24_->Hanzi(b1, b2, traditional, glyph);
    for (int c = 0; c < 24; ++c) DrawColumn(ColumnMajorColumn(glyph, c));
  }
}

void PrintEngine::DrawPageNumber() {
  std::string text = page_text_;
  if (size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(page_counter_));
  const int half = static_cast<int>(text.size()) / 2;
  // A byte is one half width, so half the text's bytes is taken from the room counted in full
  // widths, and the result is in half widths. With room for 40, "- 7 -" has half = 2 and starts at
  // 38 * 12 = 456 dots on a 24-pin printer.
  x_ = std::max(0, LineStart() + (driver_.PaperWidth - half - right_margin_ - left_margin_) * HalfWidth());
  // Centred by its length in half widths, so drawn in them whatever FONT
  // says: double width would push it right and past the line's end.
  const bool other = std::exchange(other_set_, false);
  const int font_size = std::exchange(font_size_, 1);
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      DrawHalfWidth(b);
    } else if (b > 0xA0 && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) > 0xA0) {
      DrawHanzi(b, static_cast<uint8_t>(text[i + 1]));
      ++i;
    }
  }
  // A '~' may have been read just before the page ended; it still belongs to the next hanzi of the
  // text, not to the page number.
  other_set_ = other;
  font_size_ = font_size;
}

// --- the line rules -----------------------------------------------------------------

bool PrintEngine::PrintLine(int extra) {
  if (!ReadyCheck()) return false;
  // An empty line sends no graphics and tells the listener nothing; only the paper moves.
  if (x_ > LineStart()) {
    // x_ may have run past the buffer, so only the columns it holds are sent.
    const int columns = std::min(x_, BufferColumns());
    // The 9-pin buffer already contains the margin; for the others the listener has to add it.
    const int left_offset = kind_ == PrinterKind::kNinePin ? 0 : left_margin_ * 24;
    if (listener_) listener_->Line(vertical_, left_offset, placed_);
    const uint8_t* line = buffer_.data();
    switch (kind_) {
      case PrinterKind::kNinePin:
        // The head prints the 16 rows as two bands. Double strike sends the same bits again one
        // unit lower. The column count goes out low byte first: 864 is 0x60, 3.
        for (int band = 0; band < 2; ++band) {
          const uint8_t* bits = line + band * BufferColumns();
          for (int pass = 0; pass < (options_.DoubleStrike ? 2 : 1); ++pass) {
            if (pass == 1) Advance(1);
            SendTemplate(KV_DRIVER_FIELD(driver_, GraphicsFormat), {columns & 0xFF, columns >> 8});
            Send(bits, static_cast<size_t>(columns));
          }
          if (band == 0) Advance(23);
        }
        break;
      case PrinterKind::kTwentyFourPin: {
        const int position = left_margin_ * (driver_.DriverVariant ? 16 : 24);
        SendTemplate(KV_DRIVER_FIELD(driver_, ColumnFormat), {position & 0xFF, position >> 8});
        // The variant's count is in bytes and one more than the data: 100 columns give 301, with
        // 300 bytes sent.
        const int count = driver_.DriverVariant ? 3 * columns + 1 : columns;
        SendTemplate(KV_DRIVER_FIELD(driver_, GraphicsFormat), {count & 0xFF, count >> 8});
        Send(line, static_cast<size_t>(3 * columns));
        break;
      }
      case PrinterKind::kPagePrinter: {
        // Rounded up to whole bytes: 100 columns need 13.
        const int row_bytes = (columns + 7) / 8;
        const std::string_view start = KV_DRIVER_FIELD(driver_, GraphicsFormat);
        const std::string_view end = KV_DRIVER_FIELD(driver_, GraphicsEnd);
        // The variant positions every row and wraps it in its own start and end strings; otherwise
        // one position and one wrapping serve all 24 rows. Positions count two steps to a dot,
        // hence 48 for a 24-dot margin column.
        if (driver_.DriverVariant) {
          SendTemplate(KV_DRIVER_FIELD(driver_, ColumnFormat), {left_margin_ * 48});
          for (int r = 0; r < kRows24; ++r) {
            SendTemplate(KV_DRIVER_FIELD(driver_, RowFormat), {2 * (vertical_ + r)});
            Send(start);
            SendTemplate(KV_DRIVER_FIELD(driver_, RowDataFormat), {row_bytes});
            Send(line + kHpRowBytes * r, static_cast<size_t>(row_bytes));
            Send(end);
          }
        } else {
          SendTemplate(KV_DRIVER_FIELD(driver_, RowFormat), {2 * vertical_});
          SendTemplate(KV_DRIVER_FIELD(driver_, ColumnFormat), {left_margin_ * 48});
          Send(start);
          for (int r = 0; r < kRows24; ++r) {
            SendTemplate(KV_DRIVER_FIELD(driver_, RowDataFormat), {row_bytes});
            Send(line + kHpRowBytes * r, static_cast<size_t>(row_bytes));
          }
          Send(end);
        }
        break;
      }
    }
  }
  // Cleared only after the data is sent and the listener has read placed_. vertical_ moves after
  // that, so the listener was given the line's top.
  ClearBuffer();
  Advance(kRows24 + extra);
  return true;
}

// Ends the current line and, when the paper has gone past body_end_, the page too. A position
// exactly at body_end_ still takes another line.
bool PrintEngine::EndLine(int spacing) {
  if (!PrintLine(spacing)) return false;
  if (vertical_ > body_end_) {
    FinishPage(false);
    SendSetup();
  }
  // PrintLine leaves x_ at the end of the line, and a page number moves it as well.
  x_ = LineStart();
  return !abort_;
}

void PrintEngine::FinishPage(bool last) {
  // Counted up before the number is drawn; the PAGE command stores one less than its value for
  // this reason.
  ++page_counter_;
  ++pages_done_;
  if (page_numbers_) {
    // The number goes 80 units below the body's end: with body_end_ 600 and the paper at 612 it
    // advances 68, to 680. DrawPageNumber needs the empty buffer that PrintLine left.
    Advance(body_end_ - vertical_ + 80);
    DrawPageNumber();
    if (!PrintLine(0)) return;
  }
  if (kind_ == PrinterKind::kPagePrinter) Send(KV_DRIVER_FIELD(driver_, PageEject));
  else Advance(kUnitsPerLine * driver_.PaperLength - vertical_);
  if (listener_) listener_->PageFinished();
  vertical_ = 0;
  // The new page starts two lines down; the rest of a larger top margin is fed at the end, after
  // any change of sheet. A margin of 4 gives 60 + 60 = 120 units.
  Advance(60);
  // Single sheets: waits until the printer is no longer busy, then asks for the next sheet. The
  // last page needs none, and page printers feed their own.
  if (!options_.ContinuousPaper && !last && kind_ != PrinterKind::kPagePrinter && !abort_) {
    while (!(output_.Status() & 0x80)) {
      if (questions_.BreakPending()) {
        abort_ = true;
        return;
      }
    }
    questions_.Tone(500, 10);
    if (!questions_.PaperChanged()) abort_ = true;
    questions_.ShowPrinting();
  }
  if (top_margin_ > 2) Advance((top_margin_ - 2) * kUnitsPerLine);
}

// --- the text -------------------------------------------------------------------------

size_t PrintEngine::Obey(const ParsedFormat& f) {
  const bool n = f.HasNumber;
  const int value = f.Number;
  switch (f.Command) {
    case FormatCommand::kNone: break;
    case FormatCommand::kNewPage:
      // At the top of a page the command does nothing, so it cannot make a blank page.
      if (vertical_ > top_margin_ * kUnitsPerLine) {
        FinishPage(false);
        x_ = LineStart();
      }
      break;
    case FormatCommand::kPageNumber:
      if (n) page_counter_ = value - 1;
      break;
    case FormatCommand::kPageNumberText:
      if (f.HasText) page_text_ = f.Text;
      break;
    case FormatCommand::kLeftMargin:
      if (n) left_margin_ = std::min(value, 30);
      // Commands are obeyed only at the start of a line, so nothing is drawn yet and x_ can move
      // to the new margin.
      x_ = LineStart();
      break;
    case FormatCommand::kRightMargin:
      if (n) right_margin_ = std::min(value, 30);
      break;
    case FormatCommand::kTopMargin:
      // The paper goes down to the new margin, so that the pages after this
      // one stay on their sheets; a margin above where it stands cannot be had.
      if (n && vertical_ == top_margin_ * kUnitsPerLine && std::min(value, 30) * kUnitsPerLine >= vertical_) {
        top_margin_ = std::min(value, 30);
        Advance(top_margin_ * kUnitsPerLine - vertical_);
      }
      break;
    case FormatCommand::kBottomMargin:
      if (n) {
        bottom_margin_ = std::min(value, 30);
        body_end_ = (driver_.PaperLength - bottom_margin_) * kUnitsPerLine;
      }
      break;
    case FormatCommand::kLineSpacing:
      if (n) line_spacing_ = std::min(value, 120);
      break;
    case FormatCommand::kFontSize:
      if (n && value >= 1) font_size_ = std::min(value, 2);
      break;
    case FormatCommand::kCentre: {
      // The text's width in full-width cells; double size doubles it. With width 40, margins of 4
      // and 4 and 12 bytes at size 1, x_ becomes (32 - 6 - 2) * 12 = 288 on a 24-pin printer.
      const int wide = font_size_ == 1 ? f.CentredBytes / 2 : f.CentredBytes;
      // Text wider than the room starts at the margin.
      x_ = std::max(LineStart(),
                    LineStart() + (driver_.PaperWidth - right_margin_ - left_margin_ - wide - 2) * HalfWidth());
      break;
    }
    case FormatCommand::kNoPageNumbers: page_numbers_ = false; break;
    case FormatCommand::kTraditional: traditional_ = true; break;
    case FormatCommand::kSimplified: traditional_ = false; break;
  }
  // Tells RunText where the text continues after the command.
  return f.Resume;
}

// The end of a line that a glyph filled: the line ends, and unless a hanzi
// comes next the blanks after it are passed, so a wrapped line does not start
// with them.
size_t PrintEngine::WrapAt(std::span<const uint8_t> text, size_t p, uint8_t looked_at) {
  if (x_ < RightEdge()) return p;
  // The result is not needed: RunText looks at abort_ after every step.
  EndLine(line_spacing_);
  if (looked_at < 0xA0)
    while (p < text.size() && text[p] == ' ') ++p;
  return p;
}

// An ASCII word at p with the blanks before it; returns where the text goes on.
size_t PrintEngine::PrintWord(std::span<const uint8_t> text, size_t p) {
  const size_t end = text.size();
  // A doubled backslash prints as one, so the first is passed over.
  const size_t s = text[p] == '\\' && p + 1 < end && text[p + 1] == '\\' ? p + 1 : p;
  size_t q = s;
  while (q < end && text[q] == ' ') ++q;
  const int edge = RightEdge();
  const int width = HalfWidth() * font_size_;
  // Blanks that reach the edge before a hanzi are drawn only up to it; the rest are dropped and
  // the hanzi starts the next line.
  if (x_ + static_cast<int>(q - s) * width > edge && q < end && text[q] > 0xA0) {
    for (size_t i = s; i < q && x_ < edge; ++i) DrawHalfWidth(' ');
    return WrapAt(text, q, text[q]);
  }
  const size_t first = q;
  // The half widths a line holds: width 40 with margins of 4 and 4 gives 64. The blanks before the
  // word count towards it.
  const size_t longest = static_cast<size_t>(std::max(LongestWord(), 1));
  while (q < end && q - s < longest) {
    const uint8_t b = text[q];
    // '~' ends a word because it may mark the next hanzi, but is taken as the first character so
    // that the text always moves on.
    if (b >= 0xA1 || b <= 0x20 || (b == '~' && q != first)) break;
    ++q;
  }
  if (x_ + static_cast<int>(q - s) * width > edge) {
    if (x_ > LineStart()) {
      // Makes the line look full, so that WrapAt ends it. p is handed back rather than s: a
      // doubled backslash must still be seen as a pair on the new line, or it would be read as a
      // command.
      x_ = RightLimit();
      return WrapAt(text, p, q < end ? text[q] : 0);
    }
    // Not even a line of its own holds it: as much as fits, at least a byte.
    q = s + static_cast<size_t>(std::max(1, (edge - x_) / width));
  }
  for (size_t i = s; i < q; ++i) DrawHalfWidth(text[i]);
  return WrapAt(text, q, q < end ? text[q] : 0);
}

PrintResult PrintEngine::RunText(std::span<const uint8_t> text, int pages_wanted) {
  const size_t end = text.size();
  x_ = LineStart();
  questions_.ShowPrinting();
  // Start has already counted up to two lines of the top margin; this feeds the rest.
  if (top_margin_ > 2) Advance((top_margin_ - 2) * kUnitsPerLine);
  size_t p = 0;
  while (p < end) {
    const uint8_t c = text[p];
    // 0 stands for the end of the text, so no test for a pair matches there.
    const uint8_t next = p + 1 < end ? text[p + 1] : 0;
    if (c == '~' && next > 0xA0) {
      // Only sets the flag; the hanzi itself is read on the next pass.
      other_set_ = true;
      ++p;
    } else if (c == '\\' && options_.FormatCommands && next != '\\' && x_ == LineStart()) {
      p = Obey(ParseFormatCommand(text, p + 1));
    } else if (c == '\n') {
      // Empty lines do not start a page.
      if (!(pages_done_ > 0 && x_ == LineStart() && vertical_ == top_margin_ * kUnitsPerLine)) EndLine(line_spacing_);
      ++p;
    } else if (c > 0xA0 && next > 0xA0) {
      // A mark hangs by at most its own width: the next one starts a line, so
      // a run of them is not drawn on past the paper and the line buffer.
      const int hang = HangsIntoMargin(c, next) ? FullWidth() * font_size_ : 0;
      if (x_ >= RightEdge() + hang && x_ > LineStart()) EndLine(line_spacing_);
      DrawHanzi(c, next);
      p += 2;
    } else if (c < 0x20 || c > 0xA0) {
      // A control byte, or a lead byte without its trail byte, prints as the
      // screen shows it: one half-width glyph.
      DrawHalfWidth(c);
      ++p;
      p = WrapAt(text, p, p < end ? text[p] : 0);
    } else {
      p = PrintWord(text, p);
    }
    // Checked before abort_, so a job that has its pages counts as done.
    if (pages_wanted && pages_done_ >= pages_wanted) return PrintResult::kDone;
    if (abort_) return PrintResult::kInterrupted;
  }
  // The last line may lack a newline. Whether its page still has to be finished is left to Print.
  if (x_ > LineStart()) PrintLine(0);
  return abort_ ? PrintResult::kInterrupted : PrintResult::kDone;
}

// --- the job ----------------------------------------------------------------------------

bool PrintEngine::Start() {
  // Margins, line spacing and the character set are not reset here; they keep what the constructor
  // or an earlier text gave them.
  page_counter_ = pages_done_ = 0;
  x_ = 0;
  font_size_ = 1;
  // The paper is taken to stand up to two lines down already, so this is counted without a feed.
  vertical_ = kUnitsPerLine * std::min(top_margin_, 2);
  abort_ = false;
  if (!ReadyCheck()) return false;
  ClearBuffer();
  return true;
}

PrintResult PrintEngine::Print(std::span<const uint8_t> text, bool block, int pages_wanted) {
  if (!block) {
    Send(KV_DRIVER_FIELD(driver_, InitString));
    SendSetup();
  }
  // A negative page count becomes 0, which means all pages. The result is read from abort_, which
  // FinishPage can also set.
  RunText(text, std::max(pages_wanted, 0));
  if (abort_) return PrintResult::kInterrupted;
  // Only a page that has moved past its top margin is finished, so text ending exactly with a page
  // adds no blank one.
  if (vertical_ > top_margin_ * kUnitsPerLine) FinishPage(true);
  if (abort_) return PrintResult::kInterrupted;
  // The closing reset is sent for a marked block too, though not after an interrupted job.
  Send(KV_DRIVER_FIELD(driver_, InitString));
  return PrintResult::kDone;
}

}  // namespace kv
