// Pieces the HZ and zW codecs share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv {

// What a decoder into a fixed-size output reports.
struct DecodeResult {
  size_t Length = 0;  // bytes written to the output
  bool Fits = true;   // false: the decoded text is longer than the output
};

// Encoders gather their output in a fixed block and append it to the result,
// so the result never has to be sized for the worst case.
class BlockWriter {
 public:
  static constexpr size_t kSize = 16384;
  static constexpr size_t kSlack = 32;  // most bytes one step may write after Room

  explicit BlockWriter(std::string& out) : out_(out) {}
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  uint8_t* begin() { return block_; }
  // Call before each step with the current write position; returns it, or the
  // block start after the block went to the result.
  uint8_t* Room(uint8_t* w) {
    if (w < block_ + kSize) return w;
    Finish(w);
    return block_;
  }
  // Appends what was written since the last Room that emptied the block.
  void Finish(const uint8_t* w) {
    out_.append(reinterpret_cast<const char*>(block_), static_cast<size_t>(w - block_));
  }

 private:
  std::string& out_;
  uint8_t block_[kSize + kSlack];
};

// A decoder's core: decodes in[0, n) into out[0, cap); out may be in itself.
using DecodeCore = DecodeResult (*)(const uint8_t* in, size_t n, uint8_t* out, size_t cap);

// The three ways each codec offers its decoder.
inline std::string DecodeToString(DecodeCore core, std::string_view encoded) {
  std::string out(encoded.size(), '\0');
  const DecodeResult r = core(reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size(),
                              reinterpret_cast<uint8_t*>(out.data()), out.size());
  out.resize(r.Length);
  return out;
}

inline size_t DecodeInPlace(DecodeCore core, std::span<uint8_t> text) {
  return core(text.data(), text.size(), text.data(), text.size()).Length;
}

inline DecodeResult DecodeInto(DecodeCore core, std::string_view encoded, std::span<uint8_t> out) {
  return core(reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size(), out.data(), out.size());
}

}  // namespace kv
