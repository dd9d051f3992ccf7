// HZ: GB2312 characters as 7-bit pairs between "~{" and "~}". The editor adds
// stretches of its own for the bytes HZ cannot carry: "~(" ... "~)" for
// control bytes and "~[" ... "~]" for bytes 0x80-0xA0. As other HZ readers and
// writers expect, a tilde of plain text is written "~~", and a tilde before a
// line end is a soft break that reads as nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "output/codec_support.h"

namespace kv {

// Any byte string encodes and decodes back to itself.
std::string EncodeHz(std::string_view text);

std::string DecodeHz(std::string_view hz);

// Decoding never lengthens the text, so it can work in place; returns the new
// length.
size_t DecodeHzInPlace(std::span<uint8_t> text);

// Decodes into `out`, stopping when it is full.
DecodeResult DecodeHzInto(std::string_view hz, std::span<uint8_t> out);

}  // namespace kv
