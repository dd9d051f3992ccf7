// The backslash formatting commands of a printed text: a backslash, a
// four-letter English or two-character Chinese keyword, and an optional
// number or quoted text. This reads one command; the printing engine carries
// it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kv {

enum class FormatCommand : int8_t {
  kNone = -1,  // no keyword: the word prints as text, without the backslash
  kNewPage,
  kPageNumber,
  kPageNumberText,
  kLeftMargin,
  kRightMargin,
  kTopMargin,
  kBottomMargin,
  kLineSpacing,
  kFontSize,
  kCentre,
  kNoPageNumbers,
  kTraditional,
  kSimplified,
};

// The thirteen Chinese keywords (GB2312) and then the thirteen English ones,
// four bytes each; entry k and entry k + 13 name the same command.
extern const char kFormatKeywords[];

struct ParsedFormat {
  FormatCommand Command = FormatCommand::kNone;
  bool HasNumber = false;
  int Number = 0;              // never negative
  bool HasText = false;       // page-Number Text of NUMB
  std::string Text;            // at most 79 bytes
  int CentredBytes = 0;       // CENT: bytes of the line it centres, trailing blanks off
  size_t Resume = 0;           // where printing goes on
};

// Reads the command whose word starts at `after_backslash`.
ParsedFormat ParseFormatCommand(std::span<const uint8_t> text, size_t after_backslash);

}  // namespace kv
