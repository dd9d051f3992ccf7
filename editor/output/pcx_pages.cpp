/*
 * Lays a byte text out in 80-column lines and writes the pages as run-length encoded images. Run
 * places characters as glyph bits in a buffer for one text line; a finished line goes to PageFile,
 * which encodes its pixel rows and writes them in blocks. Pages before the first wanted one pass
 * through the same layout without glyphs or files, so page breaks stay in place. A failure, a
 * break or the last wanted page sets done_, which ends the loop.
 */
#include "output/pcx_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kv {

namespace {

constexpr int kGlyphRows = 16;
constexpr int kLineGap = 2;
constexpr int kLinePitch = kGlyphRows + kLineGap;
constexpr int kTrailingRows = 7;
constexpr size_t kMaxRun = 63;

// The rows down to the end of the last line, 18 * last_line + 16, rounded up to a multiple of 8,
// less 1 for the index of the last row. With 50 lines, last_line 49 gives 905 / 8 = 113 and so
// 903.
constexpr int YmaxOf(int last_line) { return 8 * ((kLinePitch * last_line + 23) / 8) - 1; }
// The most lines a page can hold: its height is a 16-bit field.
constexpr int kMaxLinesPerPage = 3641;
static_assert(YmaxOf(kMaxLinesPerPage - 1) <= 0xFFFF && YmaxOf(kMaxLinesPerPage) > 0xFFFF);

void Put16(uint8_t* at, int value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>(value >> 8 & 0xFF);
}

}  // namespace

std::string PcxBaseName(const std::string& typed) {
  std::string base = typed;
  if (size_t dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
  return base.substr(0, 5);
}

std::string PcxFileName(const std::string& base, int page) {
  char number[24];
  // "KVX" and page 12 give KVX00012.PCX. A number wider than its field is not cut; the name grows
  // instead.
  std::snprintf(number, sizeof number, "%0*d", static_cast<int>(8 - base.size()), page);
  return base + number + ".PCX";
}

void PcxHeader(int last_line, uint8_t out[kPcxHeaderSize]) {
  std::memset(out, 0, kPcxHeaderSize);
  out[0] = 0x0A;
  out[1] = 3;
  out[2] = 1;
  out[3] = 1;
  Put16(out + 8, kPcxColumns * 8 - 1);
  Put16(out + 10, YmaxOf(last_line));
  Put16(out + 12, 640);
  Put16(out + 14, 350);
  // Colour 0 black, colour 1 white: readers that take the palette of a
  // two-colour image show paper as white.
  std::memset(out + 16 + 3, 0xFF, 3);
  out[65] = 1;
  Put16(out + 66, kPcxColumns);
}

size_t PcxEncodeRow(const uint8_t row[kPcxColumns], uint8_t* out) {
  size_t n = 0;
  for (size_t i = 0; i < kPcxColumns;) {
    size_t run = 1;
    while (i + run < kPcxColumns && run < kMaxRun && row[i + run] == row[i]) ++run;
    const uint8_t value = static_cast<uint8_t>(~row[i]);
    // A byte with both top bits set reads as a count, so even a single value of that kind needs a
    // count of 1 before it. A blank row of 80 zero bytes is inverted to 0xFF and comes out as FF
    // FF D1 FF: runs of 63 and 17.
    if (run > 1 || (value & 0xC0) == 0xC0) out[n++] = static_cast<uint8_t>(0xC0 + run);
    out[n++] = value;
    i += run;
  }
  return n;
}

namespace {

// One page file being written.
class PageFile {
 public:
  PageFile(std::unique_ptr<File> f, std::string name) : file_(std::move(f)), name_(std::move(name)) {
    // Room for the header, which Finish can fill in only once the last line is known.
    buffer_.assign(kPcxHeaderSize, '\0');
  }
  const std::string& name() const { return name_; }
  bool failed() const { return failed_; }

  void Rows(const uint8_t* rows, int count) {
    uint8_t encoded[2 * kPcxColumns];
    for (int r = 0; r < count; ++r) {
      const size_t n = PcxEncodeRow(rows + static_cast<size_t>(r) * kPcxColumns, encoded);
      buffer_.append(reinterpret_cast<const char*>(encoded), n);
    }
    if (buffer_.size() >= 1 << 16) Flush();
  }
  void BlankRows(int count) {
    static const uint8_t kBlank[kPcxColumns] = {};
    for (int r = 0; r < count; ++r) Rows(kBlank, 1);
  }
  bool Finish(int last_line) {
    BlankRows(kTrailingRows);
    Flush();
    uint8_t header[kPcxHeaderSize];
    PcxHeader(last_line, header);
    if (!failed_ && (!file_->Seek(0) || file_->Write(header, kPcxHeaderSize) != kPcxHeaderSize)) failed_ = true;
    file_.reset();
    return !failed_;
  }

 private:
  void Flush() {
    // A short write counts as a failure. failed_ then stays set and later data is dropped; because
    // of the buffering, the writer may notice only some lines later.
    if (!failed_ && file_->Write(buffer_.data(), buffer_.size()) != static_cast<long>(buffer_.size())) failed_ = true;
    buffer_.clear();
  }
  std::unique_ptr<File> file_;
  std::string name_;
  std::string buffer_;
  bool failed_ = false;
};

class PcxWriter {
 public:
  PcxWriter(const PcxJob& job, ScreenGlyphs& glyphs, PcxPageSink& sink)
      : start_(std::max(job.StartPage, 1)),
        last_wanted_(job.PageCount > 0 ? start_ + job.PageCount - 1 : 0),
        lines_(std::clamp(job.LinesPerPage, 18, kMaxLinesPerPage)),
        base_(job.BaseName.substr(0, 5)),
        glyphs_(glyphs),
        sink_(sink) {}

  PcxOutcome Run(std::span<const uint8_t> text) {
    const size_t end = text.size();
    bool after_line_end = false;
    for (size_t p = 0; p < end && !done_;) {
      const uint8_t b = text[p];
      const uint8_t next = p + 1 < end ? text[p + 1] : 0;
      page_completed_ = false;
      if (b > 0xA0 && next > 0xA0) {
        // A two-cell character never straddles lines: with only column 79 free, the line ends and
        // that cell stays blank.
        if (column_ > 78) LineFull();
        // When LineFull stops the run it leaves column_ where it was, so placing a glyph now would
        // write past the row.
        if (!done_) PlaceHanzi(b, next);
        p += 2;
      } else if (b == '\n') {
        LineFull();
        ++p;
      } else if (b >= 0x20) {
        // A lead byte without its trail byte shows as one half-width glyph.
        if (column_ > 79) LineFull();
        if (!done_) PlaceAscii(b);
        ++p;
      } else {
        ++p;
      }
      after_line_end = b == '\n';
      // Asked only when a page has just ended and no file is open, so a break leaves no
      // half-written page.
      if (page_completed_ && !done_ && sink_.BreakPending()) Stop(PcxResult::kInterrupted);
    }
    // Writes the unfinished line. A text that ends in '\n' also gets the empty line after it,
    // unless that line would begin a new page.
    if (!done_ && (column_ > 0 || (after_line_end && line_ > 0))) LineFull();
    if (!done_ && file_) {
      if (file_->Finish(last_written_)) ++outcome_.PagesWritten;
      else Stop(PcxResult::kWriteError, file_->name());
      file_.reset();
    }
    return outcome_;
  }

 private:
  bool Writing() const { return page_ >= start_; }

  void PlaceHanzi(uint8_t b1, uint8_t b2) {
    if (Writing()) {
      uint8_t glyph[32];
      glyphs_.Hanzi(b1, b2, glyph);
      for (int r = 0; r < kGlyphRows; ++r) {
        line_bits_[r][column_] = glyph[2 * r];
        line_bits_[r][column_ + 1] = glyph[2 * r + 1];
      }
    }
    column_ += 2;
  }

  void PlaceAscii(uint8_t code) {
    if (Writing()) {
      uint8_t glyph[16];
      glyphs_.Ascii(code, glyph);
      for (int r = 0; r < kGlyphRows; ++r) line_bits_[r][column_] = static_cast<uint8_t>(glyph[r] >> 1);
    }
    column_ += 1;
  }

  void Stop(PcxResult result, const std::string& name = "") {
    done_ = true;
    outcome_.Result = result;
    outcome_.Name = name;
  }

  // Run calls this for '\n' or when the next character has no room, not as soon as column 80 is
  // reached. So 80 characters followed by '\n' make one line, not two.
  void LineFull() {
    if (Writing()) WriteLine();
    if (done_) return;
    column_ = 0;
    if (++line_ == lines_) {
      line_ = 0;
      ++page_;
      page_completed_ = true;
    }
  }

  void WriteLine() {
    // The file is created with the page's first finished line, so an empty text creates none.
    if (!file_) {
      const std::string name = PcxFileName(base_, page_);
      std::unique_ptr<File> f = sink_.Create(name);
      if (!f) return Stop(PcxResult::kCannotCreate, name);
      file_ = std::make_unique<PageFile>(std::move(f), name);
      sink_.PageStarted(page_, name);
    }
    if (file_->failed()) return Stop(PcxResult::kWriteError, file_->name());
    file_->Rows(&line_bits_[0][0], kGlyphRows);
    std::memset(line_bits_, 0, sizeof line_bits_);
    last_written_ = line_;
    if (line_ == lines_ - 1) {
      const bool ok = file_->Finish(line_);
      // Copied because the name lives in the PageFile that the next line destroys.
      const std::string name = file_->name();
      file_.reset();
      ++outcome_.PagesWritten;
      if (!ok) return Stop(PcxResult::kWriteError, name);
      if (last_wanted_ && page_ == last_wanted_) Stop(PcxResult::kDone);
    } else {
      file_->BlankRows(kLineGap);
    }
  }

  // start_ must stay declared before last_wanted_, which is computed from it: start page 3 with 2
  // pages gives 4. A last_wanted_ of 0 means no limit.
  const int start_, last_wanted_, lines_;
  const std::string base_;
  ScreenGlyphs& glyphs_;
  PcxPageSink& sink_;
  std::unique_ptr<PageFile> file_;
  uint8_t line_bits_[kGlyphRows][kPcxColumns] = {};
  int page_ = 1, line_ = 0, column_ = 0, last_written_ = 0;
  bool page_completed_ = false, done_ = false;
  PcxOutcome outcome_;
};

}  // namespace

PcxOutcome WritePcxPages(std::span<const uint8_t> text, const PcxJob& job, ScreenGlyphs& glyphs, PcxPageSink& sink) {
  PcxWriter writer(job, glyphs, sink);
  return writer.Run(text);
}

}  // namespace kv
