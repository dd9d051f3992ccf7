// The glyphs printing draws: the 24-dot fonts CCLIB.24, CCLIBF.24 and
// ascii.24 (column by column, three bytes a column, bit 7 on top), and the
// 16-dot screen glyphs (row by row, bit 7 on the left) for the 9-pin printer
// and PCX pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host.h"

namespace kv {

inline constexpr int kAscii24Bytes = 36;   // 12 columns
inline constexpr int kHanzi24Bytes = 72;   // 24 columns
inline constexpr int kHanzi24Glyphs = 7708;

// The 16-dot glyphs as the screen shows them.
class ScreenGlyphs {
 public:
  virtual ~ScreenGlyphs() = default;
  virtual void Ascii(uint8_t code, uint8_t out[16]) = 0;
  virtual void Hanzi(uint8_t b1, uint8_t b2, uint8_t out[32]) = 0;
};

// Glyph index of a GbChar in the 24-dot hanzi files: rows 0xAA..0xAE are not
// stored; -1 for a pair outside the table.
int Hanzi24Index(uint8_t b1, uint8_t b2);

struct Fonts24 {
  std::unique_ptr<File> AsciiFile, SimplifiedFile, TraditionalFile;  // one hanzi file may serve both
  int64_t AsciiSize = 0, SimplifiedSize = 0, TraditionalSize = 0;

  // Glyph bytes; what lies past a file's end reads blank.
  void Ascii(uint8_t code, uint8_t out[kAscii24Bytes]);
  void Hanzi(uint8_t b1, uint8_t b2, bool traditional, uint8_t out[kHanzi24Bytes]);
};

enum class Fonts24Status {
  kOk,
  kMissing,  // the ASCII file or the hanzi file of the current set is not there
  kShort,    // a file holds fewer glyphs than its layout: those print blank
};

// Opens "DIR/ascii.24", "DIR/CCLIB.24" and "DIR/CCLIBF.24"; when only one hanzi
// file is there it serves both sets. *short_name names a short file.
Fonts24Status OpenFonts24(Host& m, const std::string& dir, bool traditional, Fonts24& fonts,
                          std::string* short_name);

}  // namespace kv
