#include "output/zw_codec.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kv {

namespace {

// Decodes in[0, n) into out[0, cap). out may be in itself: every step writes
// no more bytes than it has read.
DecodeResult DecodeZwCore(const uint8_t* in, size_t n, uint8_t* out, size_t cap) {
  size_t r = 0, w = 0;
  auto put = [&](uint8_t b) {
    if (w == cap) return false;
    out[w++] = b;
    return true;
  };
  bool zw_line = false;
  while (r < n) {
    if (!zw_line) {
      if (n - r >= 2 && in[r] == 'z' && in[r + 1] == 'W') {
        zw_line = true;
        r += 2;
        continue;
      }
      const void* lf = std::memchr(in + r, '\n', n - r);
      const size_t stop = lf ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - in) + 1 : n;
      const size_t count = stop - r;
      if (count > cap - w) {
        std::memmove(out + w, in + r, cap - w);
        return {cap, false};
      }
      std::memmove(out + w, in + r, count);
      w += count;
      r = stop;
      continue;
    }
#ifdef __SSE2__
    // Eight GB2312 pairs at once when no first byte of a pair is a marker.
    if (n - r >= 16 && cap - w >= 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + r));
      const __m128i markers = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(x, _mm_set1_epi8('#'))),
          _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')),
                       _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(1)), _mm_set1_epi8(')'))));
      if ((_mm_movemask_epi8(markers) & 0x5555) == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w),
                         _mm_or_si128(x, _mm_set1_epi8(static_cast<char>(0x80))));
        r += 16;
        w += 16;
        continue;
      }
    }
#endif
    const uint8_t c = in[r];
    if (c == '\n') {  // a line cut without "#": the next line continues this one
      zw_line = false;
      ++r;
      continue;
    }
    if (r + 1 == n) {  // half a pair at the very end: keep it as it is
      if (!put(c)) return {w, false};
      break;
    }
    const uint8_t d = in[r + 1];
    r += 2;
    bool ok;
    if (c == '#' && d == '\n') {
      ok = put('\n');
      zw_line = false;
    } else if (c == '#' && d == ' ') {
      ok = put(' ');
    } else if (c == ' ') {
      ok = put(d);
    } else if (c == ')' && d < 0x41) {
      ok = put(static_cast<uint8_t>(d + 0x60));
    } else if (c == '(' && d < 0x40) {
      ok = put(d & 0x1F);
    } else {
      ok = put(c | 0x80) && put(d | 0x80);
    }
    if (!ok) return {w, false};
  }
  return {w, true};
}

}  // namespace

ZwEncoded EncodeZw(std::string_view text) {
  ZwEncoded result;
  result.Text.reserve(2 * text.size() + text.size() / 16 + 8);
  const auto* t = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  BlockWriter out(result.Text);
  uint8_t* w = out.begin();
  *w++ = 'z';
  *w++ = 'W';
  int column = 0;
  for (size_t i = 0; i < n;) {
    w = out.Room(w);
#ifdef __SSE2__
    // Eight GB2312 pairs at once when they fit on the line and none is of
    // row 8 or 9.
    if (n - i >= 16 && column <= 75 - 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
      const __m128i chinese = _mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(static_cast<char>(0xA1))), x);
      const __m128i rows89 = _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(1)), _mm_set1_epi8(static_cast<char>(0xA9)));
      if (_mm_movemask_epi8(_mm_andnot_si128(rows89, chinese)) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_and_si128(x, _mm_set1_epi8(0x7F)));
        i += 16;
        w += 16;
        column += 16;
        continue;
      }
    }
#endif
    const uint8_t b = t[i++];
    if (b == '\n') {  // counts as reaching the line limit
      std::memcpy(w, "#\nzW", 4);
      w += 4;
      column = 0;
      continue;
    }
    if (b >= 0xA1 && i < n && t[i] >= 0xA1) {
      const uint8_t second = t[i++];
      if ((b == 0xA8 && second < 0xC0) || (b == 0xA9 && second < 0xC1)) ++result.Uncarried;
      w[0] = b & 0x7F;
      w[1] = second & 0x7F;
    } else if (b >= 0xA1) {
      // No 7-bit pair can say this byte; " " takes it back unchanged.
      w[0] = ' ';
      w[1] = b;
      ++result.EightBit;
    } else if (b >= 0x80) {
      w[0] = ')';
      w[1] = static_cast<uint8_t>(b - 0x60);
    } else if (b < 0x20) {
      w[0] = '(';
      w[1] = b | 0x20;
    } else {
      w[0] = ' ';
      w[1] = b;
    }
    w += 2;
    column += 2;
    if (column > 75) {  // 38 pairs to a line
      std::memcpy(w, "\nzW", 3);
      w += 3;
      column = 0;
    }
  }
  out.Finish(w);
  return result;
}

std::string DecodeZw(std::string_view zw) { return DecodeToString(DecodeZwCore, zw); }

size_t DecodeZwInPlace(std::span<uint8_t> text) { return DecodeInPlace(DecodeZwCore, text); }

DecodeResult DecodeZwInto(std::string_view zw, std::span<uint8_t> out) { return DecodeInto(DecodeZwCore, zw, out); }

}  // namespace kv
