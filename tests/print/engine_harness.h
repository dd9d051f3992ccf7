// The printing engine on its own: a driver record, the built 24-dot fonts, a
// capture of the bytes sent and scripted answers to its questions.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/config_areas.h"
#include "output/print_engine.h"
#include "platform/headless.h"
#include "print_model.h"

namespace kvtest {

// Runs one print job in memory and returns what it did. RunJob joins a driver record, fonts and an
// engine to an output that appends each byte sent and to answers fixed beforehand, then calls
// Start and, if that succeeds, Print. The JobRun it returns holds the bytes, the counts of
// questions asked and the result. The output's status reads 0x90, except that the first
// failing_reads reads give 0x08, so a test can let a printer fail and then recover.
struct CapturedOutput : kv::PrintOutput {
  std::string bytes;
  int failing_reads = 0;  // status reads that show the I/O-error bit first
  void Send(const uint8_t* b, size_t n) override { bytes.append(reinterpret_cast<const char*>(b), n); }
  uint8_t Status() override {
    if (failing_reads > 0) {
      --failing_reads;
      return 0x08;
    }
    return 0x90;
  }
};

struct ScriptedAnswers : kv::PrintQuestions {
  // The count of checks starts at 0, so -1 matches none of them. With 2, the first two calls
  // return false, the third true and later ones false again.
  int break_at_check = -1;   // BreakPending call (from 0) that reports a Ctrl-Break
  bool retry = true;         // the answer to "not ready"
  bool change_paper = true;  // the answer to "change the paper"
  int checks = 0, not_ready = 0, paper_changes = 0, tones = 0, shown = 0;
  size_t bytes_at_paper_change = 0;
  const CapturedOutput* out = nullptr;
  bool BreakPending() override { return checks++ == break_at_check; }
  bool RetryNotReady() override {
    ++not_ready;
    return retry;
  }
  bool PaperChanged() override {
    ++paper_changes;
    // Each change overwrites this, so it holds the bytes sent before the latest one.
    if (out) bytes_at_paper_change = out->bytes.size();
    return change_paper;
  }
  void ShowPrinting() override { ++shown; }
  void Tone(int, int) override { ++tones; }
};

// 16-dot glyphs read from the built font files.
struct FileScreenGlyphs : kv::ScreenGlyphs {
  void Ascii(uint8_t code, uint8_t out[16]) override {
    // Glyphs start at byte 64 and take 16 bytes each: code 65 is read from 64 + 16 * 65 = 1104.
    std::memcpy(out, FontFiles::Built().ascii16.data() + 64 + 16 * code, 16);
  }
  void Hanzi(uint8_t b1, uint8_t b2, uint8_t out[32]) override {
    // Cleared first, so a character past the end of the font comes out blank.
    std::memset(out, 0, 32);
    const std::string& f = FontFiles::Built().cclib16;
    const size_t at = 32u * static_cast<size_t>(FontIndex(b1, b2));
    if (at + 32 <= f.size()) std::memcpy(out, f.data() + at, 32);
  }
};

inline kv::PrinterDriver Driver24() {
  kv::PrinterDriver d = kv::DefaultConfigAreas().Options.Printer;
  std::memset(&d, 0, sizeof d);
  std::strcpy(d.DriverName, "EPSON LQ 24-pin");
  d.PrinterKind = 1;
  d.PaperWidth = 20;
  d.LeftMargin = 2;
  d.RightMargin = 2;
  std::strcpy(d.InitString, "\x1b@");
  std::memcpy(d.SetupBytes, "\x1bx\x01", 3);
  d.SetupLength = 3;
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the 3
  // would become part of it. The E in DriverHp's InitString is split off for the same reason.
  std::strcpy(d.LineFeedFormat, "\x1b" "3%c\r\n");
  std::strcpy(d.GraphicsFormat, "\x1b*\x27%c%c");
  std::strcpy(d.ColumnFormat, "\x1b\\%c%c");
  d.PaperLength = 20;
  d.TopMargin = 2;
  d.BottomMargin = 4;
  return d;
}

inline kv::PrinterDriver DriverNine() {
  kv::PrinterDriver d = Driver24();
  d.PrinterKind = 0;
  std::strcpy(d.GraphicsFormat, "\x1b*\x01%c%c");
  // Clears the whole array, so nothing of the copied Driver24 format is left behind.
  std::memset(d.ColumnFormat, 0, sizeof d.ColumnFormat);
  return d;
}

inline kv::PrinterDriver DriverHp(bool deskjet) {
  kv::PrinterDriver d{};
  std::strcpy(d.DriverName, deskjet ? "HP DeskJet" : "HP LaserJet");
  d.PrinterKind = 2;
  d.PaperWidth = 20;
  d.LeftMargin = 2;
  d.RightMargin = 2;
  std::strcpy(d.InitString, "\x1b" "E");
  std::memcpy(d.SetupBytes, "\x1b*t150R", 7);
  d.SetupLength = 7;
  std::strcpy(d.GraphicsFormat, "\x1b*r1A");
  std::strcpy(d.RowDataFormat, "\x1b*b%dW");
  std::strcpy(d.GraphicsEnd, "\x1b*rB");
  std::strcpy(d.ColumnFormat, "\x1b*p%dX");
  std::strcpy(d.RowFormat, "\x1b*p%dY");
  std::strcpy(d.PageEject, "\x0c");
  d.PaperLength = 20;
  d.TopMargin = 2;
  d.BottomMargin = 4;
  d.DriverVariant = deskjet;
  return d;
}

// A font file read from memory: the engine reads a glyph at a time, and the
// tests print many.
class MemoryFile final : public kv::File {
 public:
  explicit MemoryFile(const std::string& bytes) : bytes_(bytes) {}
  long Read(void* buffer, size_t count) override {
    // Near the end a read is short: with 10 bytes left, a request for 72 returns 10, and the next
    // returns 0. Seek accepts positions past the end, where reads also return 0.
    const size_t n = at_ < bytes_.size() ? std::min(count, bytes_.size() - at_) : 0;
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return static_cast<long>(n);
  }
  long Write(const void*, size_t) override { return -1; }
  bool Seek(int64_t position) override {
    at_ = static_cast<size_t>(position);
    return position >= 0;
  }
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  bool Flush() override { return true; }

 private:
  // Only a reference, so the string must outlive the file; a temporary would leave it dangling.
  const std::string& bytes_;
  size_t at_ = 0;
};

// The built 24-dot fonts, as OpenFonts24 finds them.
inline void BuiltFonts24(kv::Fonts24& fonts) {
  const FontFiles& built = FontFiles::Built();
  fonts.AsciiFile = std::make_unique<MemoryFile>(built.ascii24);
  fonts.SimplifiedFile = std::make_unique<MemoryFile>(built.cclib24);
  fonts.TraditionalFile = std::make_unique<MemoryFile>(built.cclibf24);
  fonts.AsciiSize = fonts.AsciiFile->Size();
  fonts.SimplifiedSize = fonts.SimplifiedFile->Size();
  fonts.TraditionalSize = fonts.TraditionalFile->Size();
}

struct JobRun {
  CapturedOutput out;
  ScriptedAnswers answers;
  // Keeps this value when Start fails, so look at started before result.
  kv::PrintResult result = kv::PrintResult::kInterrupted;
  bool started = false;
  int pages = 0;
};

// Runs one job on text with the built fonts.
inline std::unique_ptr<JobRun> RunJob(const kv::PrinterDriver& driver, const kv::PrintOptions& options,
                                      const std::string& text, bool block = false, int pages_wanted = 0,
                                      const std::function<void(JobRun&)>& prepare = {},
                                      kv::PageListener* listener = nullptr) {
  // On the heap because answers.out points into the same object: its address must stay the same
  // when the run is handed to the caller.
  auto run = std::make_unique<JobRun>();
  run->answers.out = &run->out;
  // Runs before the engine exists, so failing reads, breaks and answers are already set when Start
  // is called.
  if (prepare) prepare(*run);
  kv::Fonts24 fonts;
  BuiltFonts24(fonts);
  FileScreenGlyphs screen;
  // Declared before the engine, like the fonts and glyphs, so that they are destroyed after it.
  std::vector<uint8_t> buffer(kv::kLineBufferSize);
  kv::PrintEngine engine(driver, options, buffer, run->out, run->answers, &fonts, &screen);
  engine.SetListener(listener);
  run->started = engine.Start();
  if (run->started)
    run->result = engine.Print({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, block, pages_wanted);
  run->pages = engine.PagesFinished();
  return run;
}

}  // namespace kvtest
