// Pieces the HZ and zW codecs share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

// What a decoder into a fixed-size output reports.
struct DecodeResult {
  size_t length = 0;  // bytes written to the output
  bool fits = true;   // false: the decoded text is longer than the output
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

}  // namespace kv
