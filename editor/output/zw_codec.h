// zW: every encoded line starts with "zW" and carries the text as pairs of
// 7-bit bytes: a GB2312 character with bit 7 stripped from both bytes, or a
// marker and a byte (" " plain, "(" control, ")" 0x80-0xA0, "#" line end).
// Lines without the mark pass through, so mixed files decode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "output/codec_support.h"

namespace kv {

struct ZwEncoded {
  std::string Text;
  // Characters of row 8 with a second byte below 0xC0 and of row 9 below
  // 0xC1: their pairs start with "(" or ")" and read back as escapes.
  size_t Uncarried = 0;
  // Bytes 0xA1-0xFF without a second byte of that range (not GB2312 text):
  // written unchanged after " ", so they read back but are not 7-bit.
  size_t EightBit = 0;
};

ZwEncoded EncodeZw(std::string_view text);

std::string DecodeZw(std::string_view zw);

// Decoding never lengthens the text, so it can work in place; returns the new
// length.
size_t DecodeZwInPlace(std::span<uint8_t> text);

// Decodes into `out`, stopping when it is full.
DecodeResult DecodeZwInto(std::string_view zw, std::span<uint8_t> out);

}  // namespace kv
