// Reader for X11 PCF bitmap fonts, plain or gzip-compressed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap_font.h"

namespace kvfont {

// Glyph codes are byte1 * 256 + byte2 for two-byte encodings, byte2 alone
// for single-byte ones. Throws FontError.
BitmapFont ReadPcfFile(const std::string& path);
BitmapFont ParsePcf(const std::vector<uint8_t>& data, const std::string& name);

// The whole file, decompressed when it is gzipped. Throws FontError.
std::vector<uint8_t> ReadMaybeGzipped(const std::string& path);

}  // namespace kvfont
