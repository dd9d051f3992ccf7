// Checks the HZ and zW codec tests share.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/codec_support.h"

namespace kvtest {

// An exact-size copy, so that a read past the end shows under AddressSanitizer.
struct Exact {
  explicit Exact(const std::string& s) : bytes(s.begin(), s.end()) {}
  operator std::string_view() const { return {bytes.data(), bytes.size()}; }
  std::vector<char> bytes;
};

// Decoding `encoded` into an output of the size of `text` fits and gives the
// text; one byte shorter, it fills the output with the text's start and says
// it did not fit.
template <typename DecodeInto>
void ExpectBoundedDecode(const std::string& text, const std::string& encoded, DecodeInto decode_into) {
  std::vector<uint8_t> out(text.size());
  kv::DecodeResult r = decode_into(encoded, std::span<uint8_t>(out));
  EXPECT_TRUE(r.Fits);
  ASSERT_EQ(r.Length, text.size());
  EXPECT_TRUE(std::string(out.begin(), out.end()) == text);

  out.assign(text.size() - 1, 0);
  r = decode_into(encoded, std::span<uint8_t>(out));
  EXPECT_FALSE(r.Fits);
  EXPECT_EQ(r.Length, out.size());
  EXPECT_TRUE(std::string(out.begin(), out.end()) == text.substr(0, out.size()));
}

}  // namespace kvtest
