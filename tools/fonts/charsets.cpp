/*
 * Maps character codes for the font builders. Code page 437 is a constant table, while GB2312 and
 * Big5 go through a TwoByteCodec, which holds one iconv descriptor for each direction and passes
 * single characters through UTF-32LE. Conversion failures come back as empty results, and only a
 * missing converter throws. Gb2312Table runs Decode over the whole code square to list the
 * assigned characters, and the last two functions convert between code points and UTF-8 without
 * iconv.
 */
#include "charsets.h"

#include <iconv.h>

#include "bitmap_font.h"

namespace kvfont {

const std::array<uint32_t, 256>& Cp437() {
  // Computed at compile time and kept for the life of the program, so callers may hold on to the
  // reference.
  static constexpr std::array<uint32_t, 256> kTable = [] {
    std::array<uint32_t, 256> t{};
    constexpr uint32_t kControls[32] = {
        0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
        0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
        0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    constexpr uint32_t kHigh[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
        0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
        0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
        0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
        0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
        0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
        0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
        0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
        0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
        0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
    for (int i = 0; i < 32; ++i) t[i] = kControls[i];
    // Printable ASCII maps to itself. Code 127 gets a picture like the control codes, and the
    // upper half comes from kHigh, so 0x80 gives U+00C7.
    for (int i = 32; i < 127; ++i) t[i] = static_cast<uint32_t>(i);
    t[127] = 0x2302;
    for (int i = 0; i < 128; ++i) t[128 + i] = kHigh[i];
    return t;
  }();
  return kTable;
}

namespace {

iconv_t Open(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  // iconv_open reports failure as -1 cast to iconv_t, not as a null pointer.
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw FontError(std::string("this system cannot convert from ") + from + " to " + to);
  return cd;
}

// Converts one character; the output is what iconv produced or nothing.
std::string Convert(iconv_t cd, const char* in, size_t in_len) {
  char out[16];
  char* ip = const_cast<char*>(in);
  char* op = out;
  size_t il = in_len, ol = sizeof out;
  // Returns the descriptor to its initial state, so a conversion that failed earlier cannot affect
  // this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Input left over counts as failure as well, so a partly converted character is never returned.
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return {};
  return std::string(out, op);
}

}  // namespace

TwoByteCodec::TwoByteCodec(const std::string& encoding) {
  to_unicode_ = Open("UTF-32LE", encoding.c_str());
  try {
    from_unicode_ = Open(encoding.c_str(), "UTF-32LE");
  } catch (...) {
    // The destructor does not run when a constructor throws, so the descriptor already opened has
    // to be closed here.
    iconv_close(static_cast<iconv_t>(to_unicode_));
    throw;
  }
}

TwoByteCodec::~TwoByteCodec() {
  iconv_close(static_cast<iconv_t>(to_unicode_));
  iconv_close(static_cast<iconv_t>(from_unicode_));
}

std::optional<uint32_t> TwoByteCodec::Decode(int code) {
  const char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  const std::string out = Convert(static_cast<iconv_t>(to_unicode_), in, 2);
  // Four bytes are exactly one code point; an unassigned code gives an empty string and a sequence
  // of several characters a longer one.
  if (out.size() != 4) return std::nullopt;
  const auto* b = reinterpret_cast<const uint8_t*>(out.data());
  // Lowest byte first: 4A 55 00 00 gives U+554A. The top byte is cast before the shift so that it
  // cannot run into the sign bit of int.
  const uint32_t cp = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  return cp;
}

std::optional<int> TwoByteCodec::Encode(uint32_t code_point) {
  const char in[4] = {static_cast<char>(code_point & 0xFF), static_cast<char>(code_point >> 8 & 0xFF),
                      static_cast<char>(code_point >> 16 & 0xFF), static_cast<char>(code_point >> 24)};
  const std::string out = Convert(static_cast<iconv_t>(from_unicode_), in, 4);
  // Characters that encode in a single byte, such as ASCII in Big5, are refused as well.
  if (out.size() != 2) return std::nullopt;
  return static_cast<uint8_t>(out[0]) << 8 | static_cast<uint8_t>(out[1]);
}

std::vector<GbCode> Gb2312Table(TwoByteCodec& gb2312) {
  std::vector<GbCode> out;
  // Both bytes run from 0xA1 to 0xFE, 94 x 94 = 8836 codes, and those that do not decode are
  // skipped. The nesting keeps the result in ascending code order, with bit 7 set in both bytes.
  for (int b1 = 0xA1; b1 <= 0xFE; ++b1)
    for (int b2 = 0xA1; b2 <= 0xFE; ++b2)
      if (auto cp = gb2312.Decode(b1 << 8 | b2)) out.push_back({b1 << 8 | b2, *cp});
  return out;
}

// Picks one to four bytes by the size of the value and puts six bits in each byte after the first:
// U+4E2D becomes E4 B8 AD. The value itself is not checked, so it should be a valid code point.
std::string Utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | cp >> 6);
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | cp >> 18);
    s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

std::vector<uint32_t> CodePoints(const std::string& utf8) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<uint8_t>(utf8[i]);
    // The lead byte alone decides the length, so the text is expected to be well-formed UTF-8.
    const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Drops the length marker from the lead byte: for three bytes the mask is 0x7F >> 3 = 0x0F, so
    // E4 leaves 4.
    uint32_t cp = len == 1 ? c : c & (0x7Fu >> len);
    // The second condition stops at the end of the text, so a character cut short yields a value
    // from the bytes that are there.
    for (size_t k = 1; k < len && i + k < utf8.size(); ++k) cp = cp << 6 | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

}  // namespace kvfont
