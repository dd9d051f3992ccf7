// The printing engine: lays out a GB2312 text in lines and pages on the
// installed printer, draws every character from a bitmap font into a line
// buffer and sends it in the printer's graphics mode, obeying the backslash
// formatting commands. It knows nothing of the editor: it takes the text
// bytes, the driver record, the fonts, a line buffer, where the bytes go and
// who answers its questions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/config_areas.h"
#include "output/print_fonts.h"
#include "output/printer_driver.h"

namespace kv {

inline constexpr int kLineBufferSize = 7168;

struct ParsedFormat;

// Where the printer data goes.
class PrintOutput {
 public:
  virtual ~PrintOutput() = default;
  virtual void Send(const uint8_t* bytes, size_t count) = 0;
  // The printer status byte: 0x08 I/O error, 0x20 out of paper, 0x80 not busy.
  virtual uint8_t Status() = 0;
};

// The questions a job asks the user.
class PrintQuestions {
 public:
  virtual ~PrintQuestions() = default;
  virtual bool BreakPending() = 0;   // a Ctrl-Break came (and is taken)
  virtual bool RetryNotReady() = 0;  // the printer is not ready: true = Retry, false = Abort
  virtual bool PaperChanged() = 0;   // after the tone: true = go on, false = ESC
  virtual void ShowPrinting() = 0;   // the job goes on
  virtual void Tone(int frequency, int ticks) = 0;
};

// A glyph placed in a line: its dot column from the line buffer's start, the
// byte (half width) or GbChar, its width factor and font set.
struct PlacedGlyph {
  int X = 0;
  uint8_t B1 = 0, B2 = 0;
  bool Hanzi = false;
  uint8_t FontSize = 1;
  bool Traditional = false;
};

// Told what each sent line holds and where, and when a page is finished.
class PageListener {
 public:
  virtual ~PageListener() = default;
  // vertical_position: the line's top in vertical units from the top of the
  // paper; left_offset: dots between the paper's edge and the line buffer's
  // column 0.
  virtual void Line(int vertical_position, int left_offset, const std::vector<PlacedGlyph>& glyphs) = 0;
  virtual void PageFinished() = 0;
};

// The Settings fields a job reads.
struct PrintOptions {
  bool ContinuousPaper = true;
  bool DoubleStrike = false;
  bool FormatCommands = true;
  bool PageNumbers = true;
  bool Traditional = false;
  int LineSpacing = 12;
  int PaperLengthAdjust = 0;
};

enum class PrintResult { kDone, kInterrupted };

// What is wrong with the paper geometry: nothing, no room across (margins
// as wide as the paper), or no room down (top and bottom margins meet).
enum class GeometryFault { kNone, kNoWidth, kNoLength };
GeometryFault CheckGeometry(const PrinterDriver& driver);

class PrintEngine {
 public:
  // line_buffer holds at least kLineBufferSize bytes. The 24-pin and page
  // printers draw from fonts24, the 9-pin printer from screen; the one not
  // used may be null.
  PrintEngine(const PrinterDriver& driver, const PrintOptions& options, std::span<uint8_t> line_buffer,
              PrintOutput& output, PrintQuestions& questions, Fonts24* fonts24, ScreenGlyphs* screen);

  void SetListener(PageListener* listener) { listener_ = listener; }

  // The job's start: fresh state and the ready check; false when the job
  // cannot start (aborted there).
  bool Start();
  // Prints the text. A marked block sends no reset and set-up strings at its
  // start. pages_wanted 0 prints all pages.
  PrintResult Print(std::span<const uint8_t> text, bool block, int pages_wanted);

  int PagesFinished() const { return pages_done_; }
  // The right limit actually used, in dots (never past the line buffer).
  int RightLimit() const;
  // Dots one band (9-pin) or one line of the buffer holds across.
  int BufferColumns() const;

 private:
  int HalfWidth() const { return kind_ == PrinterKind::kNinePin ? 8 : 12; }
  int FullWidth() const { return 2 * HalfWidth(); }
  int LineStart() const { return kind_ == PrinterKind::kNinePin ? left_margin_ * 16 : 0; }
  int RightEdge() const { return RightLimit() - right_margin_ * FullWidth(); }
  int LongestWord() const { return 2 * (driver_.PaperWidth - left_margin_ - right_margin_); }

  void Send(std::string_view bytes);
  void Send(const uint8_t* bytes, size_t count);
  void SendTemplate(std::string_view format, std::initializer_list<int> args);
  void SendSetup();
  void Advance(int units);
  bool ReadyCheck();
  bool PrintLine(int extra);
  bool EndLine(int spacing);
  void FinishPage(bool last);
  void ClearBuffer();
  void DrawColumn(uint32_t rows);
  void DrawHalfWidth(uint8_t code);
  void DrawHanzi(uint8_t b1, uint8_t b2);
  void DrawPageNumber();
  size_t Obey(const ParsedFormat& command);
  size_t WrapAt(std::span<const uint8_t> text, size_t p, uint8_t looked_at);
  size_t PrintWord(std::span<const uint8_t> text, size_t p);
  PrintResult RunText(std::span<const uint8_t> text, int pages_wanted);

  const PrinterDriver& driver_;
  const PrintOptions options_;
  const PrinterKind kind_;
  std::span<uint8_t> buffer_;
  PrintOutput& output_;
  PrintQuestions& questions_;
  Fonts24* fonts24_;
  ScreenGlyphs* screen_;
  PageListener* listener_ = nullptr;
  std::vector<PlacedGlyph> placed_;

  // The job state.
  int left_margin_ = 0, right_margin_ = 0, top_margin_ = 0, bottom_margin_ = 0;
  int line_spacing_ = 0;
  bool page_numbers_ = true;
  bool traditional_ = false;
  int body_end_ = 0;
  int page_counter_ = 0;  // the number of the last finished page (PAGE changes it)
  int pages_done_ = 0;    // pages this job finished
  int x_ = 0;
  int font_size_ = 1;
  int vertical_ = 0;
  bool other_set_ = false;
  bool abort_ = false;
  std::string page_text_ = "- %d -";
};

}  // namespace kv
