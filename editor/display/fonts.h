// The two bitmap fonts: the 8x16 font of the PC character set, held in
// memory, and the 16x16 GB2312 font, read from its file with a RAM copy of
// its most used rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/config_areas.h"
#include "platform/host.h"
#include "platform/memory_blocks.h"

namespace kv {

inline constexpr int kHanziGlyphs = 7708;  // rows 0xA1..0xA9 and 0xAF..0xF7
inline constexpr int64_t kHanziFontSize = kHanziGlyphs * 32;

struct Fonts {
  Fonts(Host& files, OptionsArea& options, const std::string& dir) : Files(files), Options(options), Dir(dir) {}
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // Where the font files are read from (Dir: the FontDir), and the options
  // that choose the font and its RAM copy.
  Host& Files;
  OptionsArea& Options;
  const std::string& Dir;

  uint8_t AsciiFont[4096] = {};
  std::unique_ptr<File> HanziFile;
  int64_t HanziFileSize = 0;
  uint8_t* RamCopy[2] = {nullptr, nullptr};  // two 64 KB blocks
  uint8_t ReadBuffer[32] = {};
  static constexpr const char* kFontNames[2] = {"CCLIB", "CCLIBF"};
};

// Glyph index of a GbChar in the font file, after the row mapping.
int HanziIndex(uint8_t b1, uint8_t b2);

// Reads ascii.16: false when it cannot be opened. *problem, when given, gets
// the console line that says it is missing or too short (the glyphs not in
// the file are blank), or stays empty.
bool LoadAsciiFont(Fonts& f, std::string* problem = nullptr);
const uint8_t* AsciiGlyph(const Fonts& f, uint8_t code);
// Opens the hanzi font the options choose (CCLIB or, with StartFanTi,
// CCLIBF). With FontInRam the most used rows are read into a RAM copy, whose
// two 64 KB blocks the first open takes from memory (when they are refused,
// FontInRam is cleared). Returns -1 when the font file does not open, 0 on
// success.
int OpenHanziFont(Fonts& f, MemoryBlocks& memory, bool first);
const uint8_t* HanziGlyph(Fonts& f, uint8_t b1, uint8_t b2);

}  // namespace kv
