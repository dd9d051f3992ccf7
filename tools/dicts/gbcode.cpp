/*
 * Converts between UTF-8, Unicode code points and two-byte GB2312 codes. Build passes the whole 94
 * x 94 code grid through iconv once and fills both lookup directions and the hanzi list, which the
 * const lookups then only read. FromUtf8 decodes text and looks up each code point, while Utf8
 * goes back through ToUnicode and EncodeUtf8. Zero means "no character" in both directions, so
 * callers have to test for it.
 */
#include "gbcode.h"

#include <iconv.h>

namespace kv::dicts {

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length: 0xE4 >> 4 is 14, so three bytes. A stray
    // continuation byte such as 0x80 matches no case and gives 0.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    char32_t u = len == 1 ? b : b & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c >> 6) != 2) ok = false;
      u = (u << 6) | (c & 0x3F);
    }
    // Only the lead byte is given up, so the bytes after it are read afresh: E4 41 42 becomes
    // U+FFFD, A, B.
    if (!ok) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    out += u;
    i += len;
  }
  return out;
}

std::string EncodeUtf8(char32_t u) {
  std::string out;
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

std::optional<GbTable> GbTable::Build(std::string* error) {
  iconv_t cd = iconv_open("UTF-32LE", "GB2312");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (error) *error = "iconv cannot convert from GB2312";
    return std::nullopt;
  }
  GbTable t;
  t.to_unicode_.assign(94 * 94, 0);
  for (int row = 0xA1; row <= 0xFE; ++row) {
    for (int cell = 0xA1; cell <= 0xFE; ++cell) {
      char in[2] = {static_cast<char>(row), static_cast<char>(cell)};
      unsigned char out[8] = {};
      char* inp = in;
      size_t inleft = 2;
      char* outp = reinterpret_cast<char*>(out);
      size_t outleft = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // One UTF-32 unit fills 4 of the 8 bytes, so 4 left over means exactly one code point.
      if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1) || outleft != 4) continue;
      char32_t u = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
      auto code = static_cast<GbCode>((row << 8) | cell);
      t.to_unicode_[(row - 0xA1) * 94 + (cell - 0xA1)] = u;
      t.to_gb_.emplace(u, code);
      // Rows and cells ascend, which keeps hanzi_ in code order; Lexicon::Find's binary search
      // depends on it.
      if (IsLevel1(code) || IsLevel2(code)) t.hanzi_.push_back(code);
    }
  }
  iconv_close(cd);
  return t;
}

GbCode GbTable::ToGb(char32_t u) const {
  auto it = to_gb_.find(u);
  return it == to_gb_.end() ? 0 : it->second;
}

char32_t GbTable::ToUnicode(GbCode c) const {
  // Keeps the index below inside the table: 0xB0A1 gives 15 * 94 + 0 = 1410.
  if (!IsGbCode(c)) return 0;
  return to_unicode_[(GbRow(c) - 0xA1) * 94 + (GbCell(c) - 0xA1)];
}

std::string GbTable::Utf8(GbCode c) const {
  char32_t u = ToUnicode(c);
  return u ? EncodeUtf8(u) : std::string("?");
}

std::string GbTable::Utf8(const std::vector<GbCode>& codes) const {
  std::string s;
  for (GbCode c : codes) s += Utf8(c);
  return s;
}

std::optional<std::vector<GbCode>> GbTable::FromUtf8(std::string_view utf8) const {
  std::vector<GbCode> out;
  for (char32_t u : DecodeUtf8(utf8)) {
    GbCode c = ToGb(u);
    if (!c) return std::nullopt;
    out.push_back(c);
  }
  return out;
}

}  // namespace kv::dicts
