// Pages of a text as monochrome PCX images, one file per page: 80 half-width
// columns of the 16-dot screen glyphs, a chosen number of lines per page,
// black on white, run-length encoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "output/print_fonts.h"
#include "platform/host.h"

namespace kv {

inline constexpr int kPcxColumns = 80;
inline constexpr int kPcxHeaderSize = 128;

struct PcxJob {
  int StartPage = 1;       // earlier pages are only counted
  int PageCount = 0;       // 0 = all
  int LinesPerPage = 50;   // held to 18..3641, the most a page's 16-bit height holds
  std::string BaseName = "KVX";  // at most 5 characters
};

// What making the pages needs from outside.
class PcxPageSink {
 public:
  virtual ~PcxPageSink() = default;
  virtual std::unique_ptr<File> Create(const std::string& name) = 0;  // null when it cannot
  virtual void PageStarted(int page, const std::string& name) = 0;
  virtual bool BreakPending() = 0;
};

enum class PcxResult { kDone, kCannotCreate, kWriteError, kInterrupted };

struct PcxOutcome {
  PcxResult Result = PcxResult::kDone;
  std::string Name;  // the file that failed
  int PagesWritten = 0;
};

// The typed name without what follows its last '.', cut to five characters.
std::string PcxBaseName(const std::string& typed);
// base + the page number zero-padded to eight characters in all, + ".PCX".
std::string PcxFileName(const std::string& base, int page);
// The 128-byte header of a page whose last text line has index last_line.
void PcxHeader(int last_line, uint8_t out[kPcxHeaderSize]);
// One pixel row (80 bytes, ink = 1) run-length encoded with ink written as
// 0 bits; returns the bytes written to out (at most 160).
size_t PcxEncodeRow(const uint8_t row[kPcxColumns], uint8_t* out);

PcxOutcome WritePcxPages(std::span<const uint8_t> text, const PcxJob& job, ScreenGlyphs& glyphs, PcxPageSink& sink);

}  // namespace kv
