#include "output/hz_codec.h"

#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kv {

namespace {

enum ByteClass : uint8_t { kOrdinary, kControl, kHigh, kChinese };

constexpr std::array<uint8_t, 256> kClass = [] {
  std::array<uint8_t, 256> c{};
  for (int b = 0; b < 256; ++b) {
    if (b >= 0xA1)
      c[b] = kChinese;
    else if (b >= 0x80)
      c[b] = kHigh;
    else if (b < 0x20 && b != '\n' && b != '\t')
      c[b] = kControl;
    else
      c[b] = kOrdinary;
  }
  return c;
}();

struct Position {
  size_t Read;
  uint8_t* Write;
};

// Writes a stretch of control or high bytes between "~<open>" and "~<close>".
// The write position is passed by value: through a reference every byte
// stored could change it, which would keep it out of a register.
template <typename Op>
Position EncodeStretch(const uint8_t* t, size_t i, size_t n, uint8_t cls, char open, char close,
                       BlockWriter& out, uint8_t* w, Op op) {
  *w++ = '~';
  *w++ = static_cast<uint8_t>(open);
  while (i < n && kClass[t[i]] == cls) {
    w = out.Room(w);
    *w++ = op(t[i++]);
  }
  *w++ = '~';
  *w++ = static_cast<uint8_t>(close);
  return {i, w};
}

// Writes a stretch of GB2312 bytes between "~{" and "~}", 16 at a time where
// no byte needs a second look.
Position EncodeChinese(const uint8_t* t, size_t i, size_t n, BlockWriter& out, uint8_t* w) {
  *w++ = '~';
  *w++ = '{';
  while (i < n) {
    w = out.Room(w);
#ifdef __SSE2__
    if (n - i >= 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
      const __m128i chinese = _mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(static_cast<char>(0xA1))), x);
      const __m128i tilde = _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(0xFE)));
      const unsigned plain = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(tilde, chinese)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_and_si128(x, _mm_set1_epi8(0x7F)));
      if (plain == 0xFFFF) {
        i += 16;
        w += 16;
        continue;
      }
      const unsigned k = static_cast<unsigned>(__builtin_ctz(~plain));
      i += k;
      w += k;
    }
#endif
    const uint8_t b = t[i];
    if (b < 0xA1) break;
    *w++ = b & 0x7F;
    ++i;
    // A data tilde before a data '}' would read as the end of the stretch;
    // only bytes that are not GB2312 text can come out that way.
    if (b == 0xFE && i < n && t[i] == 0xFD) {
      std::memcpy(w, "~}~{", 4);
      w += 4;
    }
  }
  *w++ = '~';
  *w++ = '}';
  return {i, w};
}

template <typename Op>
void Transform(const uint8_t* in, uint8_t* out, size_t count, Op op) {
  // out may lie before in within the same buffer; a forward copy stays correct.
  for (size_t k = 0; k < count; ++k) out[k] = op(in[k]);
}

// Decodes in[0, n) into out[0, cap). out may be in itself: every step writes
// no more bytes than it has read.
DecodeResult DecodeHzCore(const uint8_t* in, size_t n, uint8_t* out, size_t cap) {
  size_t r = 0, w = 0;
  auto put = [&](uint8_t b) {
    if (w == cap) return false;
    out[w++] = b;
    return true;
  };
  while (r < n) {
    const void* tilde = std::memchr(in + r, '~', n - r);
    const size_t stop = tilde ? static_cast<size_t>(static_cast<const uint8_t*>(tilde) - in) : n;
    const size_t plain = stop - r;
    if (plain > cap - w) {
      std::memmove(out + w, in + r, cap - w);
      return {cap, false};
    }
    std::memmove(out + w, in + r, plain);
    w += plain;
    r = stop;
    if (r == n) break;
    if (r + 1 == n) {
      if (!put('~')) return {w, false};
      break;
    }
    const uint8_t next = in[r + 1];
    uint8_t close;
    switch (next) {
      case '~':
        if (!put('~')) return {w, false};
        r += 2;
        continue;
      case '\n':  // soft line break
        r += 2;
        continue;
      case '{':
        close = '}';
        break;
      case '(':
        close = ')';
        break;
      case '[':
        close = ']';
        break;
      default:  // a lone tilde is text
        if (!put('~')) return {w, false};
        r += 1;
        continue;
    }
    // A stretch runs to "~<close>" or to the end of the text.
    r += 2;
    size_t end = r;
    bool closed = false;
    while (const void* t = std::memchr(in + end, '~', n - end)) {
      end = static_cast<size_t>(static_cast<const uint8_t*>(t) - in);
      if (end + 1 < n && in[end + 1] == close) {
        closed = true;
        break;
      }
      ++end;
    }
    if (!closed) end = n;
    const size_t count = end - r;
    const size_t fitting = count < cap - w ? count : cap - w;
    if (next == '{')
      Transform(in + r, out + w, fitting, [](uint8_t b) { return static_cast<uint8_t>(b | 0x80); });
    else if (next == '(')
      Transform(in + r, out + w, fitting, [](uint8_t b) { return static_cast<uint8_t>(b & 0x1F); });
    else
      Transform(in + r, out + w, fitting, [](uint8_t b) { return static_cast<uint8_t>(b + 0x60); });
    w += fitting;
    if (fitting < count) return {w, false};
    r = closed ? end + 2 : n;
  }
  return {w, true};
}

}  // namespace

std::string EncodeHz(std::string_view text) {
  std::string result;
  result.reserve(text.size() + text.size() / 4 + 16);
  const auto* t = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  BlockWriter out(result);
  uint8_t* w = out.begin();
  size_t i = 0;
  while (i < n) {
    w = out.Room(w);
    const uint8_t b = t[i];
    Position next;
    switch (kClass[b]) {
      case kOrdinary:
        if (b == '~') *w++ = '~';
        *w++ = b;
        ++i;
        continue;
      case kControl:
        next = EncodeStretch(t, i, n, kControl, '(', ')', out, w,
                          [](uint8_t c) { return static_cast<uint8_t>(c | 0x20); });
        break;
      case kHigh:
        next = EncodeStretch(t, i, n, kHigh, '[', ']', out, w,
                          [](uint8_t c) { return static_cast<uint8_t>(c - 0x60); });
        break;
      default:
        next = EncodeChinese(t, i, n, out, w);
        break;
    }
    i = next.Read;
    w = next.Write;
  }
  out.Finish(w);
  return result;
}

std::string DecodeHz(std::string_view hz) { return DecodeToString(DecodeHzCore, hz); }

size_t DecodeHzInPlace(std::span<uint8_t> text) { return DecodeInPlace(DecodeHzCore, text); }

DecodeResult DecodeHzInto(std::string_view hz, std::span<uint8_t> out) { return DecodeInto(DecodeHzCore, hz, out); }

}  // namespace kv
