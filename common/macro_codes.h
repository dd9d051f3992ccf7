// The bytes of the MacroBuffer: what the key loop plays back, and a writer
// that lays out macro sequences (used for the built-in macros and by the key
// file compiler).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/commands.h"

namespace kv::macro {

inline constexpr uint8_t End = 0x00;
inline constexpr uint8_t LastTyped = 0x7F;    // 0x01..0x7F: a character typed through the input method
inline constexpr uint8_t Delay = 0xFC;        // then n: wait n ticks
inline constexpr uint8_t DirectSelect = 0xFD; // the next byte selects a candidate
inline constexpr uint8_t LiteralByte = 0xFE;  // then b: b is literal text
inline constexpr uint8_t LiteralRun = 0xFF;   // then n and n bytes of literal text

inline constexpr size_t kBufferSize = 512;
inline constexpr int kMaxForward = 0x80;
inline constexpr int kMaxBackward = 0x7F;

constexpr bool IsJump(int code) { return code == cmd::JTrue || code == cmd::JFalse || code == cmd::Jump; }

// Jump offsets count from the offset byte itself: o <= 0x80 goes forward o
// bytes, o > 0x80 goes back o - 0x80 bytes.
constexpr int JumpTarget(int offset_pos, uint8_t o) { return o <= 0x80 ? offset_pos + o : offset_pos - (o - 0x80); }

// Offset byte for a jump whose offset byte is at offset_pos landing on target;
// -1 when the distance does not fit in one byte.
constexpr int JumpOffset(int offset_pos, int target) {
  int d = target - offset_pos;
  if (d >= 0) return d <= kMaxForward ? d : -1;
  return -d <= kMaxBackward ? 0x80 - d : -1;
}

// Appends macro bytes to a buffer; a byte that would fall outside sets
// overflow and is dropped, so nothing is ever written out of bounds.
class Writer {
 public:
  constexpr Writer(uint8_t* buffer, size_t size, size_t pos) : buf_(buffer), size_(size), pos_(pos) {}

  constexpr size_t pos() const { return pos_; }
  constexpr bool overflow() const { return overflow_; }

  constexpr Writer& Byte(uint8_t b) {
    if (pos_ < size_) {
      buf_[pos_++] = b;
    } else {
      overflow_ = true;
    }
    return *this;
  }
  constexpr Writer& Command(uint8_t code) { return Byte(code); }
  constexpr Writer& Wait(uint8_t ticks) { return Byte(Delay).Byte(ticks); }
  // Literal text: inserted as it is (GB2312 allowed), without the input method.
  constexpr Writer& Literal(std::string_view text) {
    Byte(LiteralRun).Byte(static_cast<uint8_t>(text.size()));
    for (char c : text) Byte(static_cast<uint8_t>(c));
    return *this;
  }
  // Typed text: each character goes through the input method.
  constexpr Writer& Typed(std::string_view text) {
    for (char c : text) Byte(static_cast<uint8_t>(c) & 0x7F);
    return *this;
  }
  // A jump to a position already written (or known); the caller keeps the
  // distance in range.
  constexpr Writer& JumpTo(uint8_t jump, int target) {
    Byte(jump);
    return Byte(static_cast<uint8_t>(JumpOffset(static_cast<int>(pos_), target)));
  }
  // Terminating zero; the position stays on it.
  constexpr Writer& Finish() {
    if (pos_ < size_) {
      buf_[pos_] = End;
    } else {
      overflow_ = true;
    }
    return *this;
  }
  constexpr void Patch(size_t at, uint8_t value) {
    if (at < size_) buf_[at] = value;
  }

 private:
  uint8_t* buf_;
  size_t size_;
  size_t pos_;
  bool overflow_ = false;
};

}  // namespace kv::macro
