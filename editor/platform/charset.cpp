/*
 * Turns what the screen and the text hold, bytes of the PC character set and GB2312 pairs, into
 * Unicode and UTF-8. That direction runs on lookup tables alone, while the way back from UTF-8 to
 * GB2312 goes through iconv. The text and cell functions find a code point first and let PutUtf8
 * write it, with 0 from GbToUnicode meaning "no such character" so that each caller picks its own
 * substitute. Picture cells can also be rendered from the graphics memory as braille dots. The
 * functions change nothing but their output strings, so they may be called in any order.
 */
#include "platform/charset.h"

#include <iconv.h>

#include <vector>

#include "common/key_names.h"
#include "platform/devices.h"

namespace kv {
namespace {

constexpr char16_t kCp437Low[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020};

// All or nothing: out is assigned only after iconv has taken the whole input, so on failure it
// keeps its old contents. The input is copied because iconv wants a non-const pointer.
bool Convert(const char* to, const char* from, const std::string& in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::vector<char> src(in.begin(), in.end());
  std::vector<char> dst(in.size() * 4 + 8);
  char* ip = src.data();
  size_t il = src.size();
  char* op = dst.data();
  size_t ol = dst.size();
  bool ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (ok) out.assign(dst.data(), op);
  return ok;
}

}  // namespace

// Gives a printable character even for control codes. Example: 0x84 is entry 4 of the high table,
// U+00E4 (ä).
char32_t Cp437ToUnicode(uint8_t code) {
  if (code < 0x20) return kCp437Low[code];
  if (code == 0x7F) return 0x2302;
  if (code < 0x80) return code;
  return kCp437High[code - 0x80];
}

char32_t TextByteChar(uint8_t code) {
  if (code == key::SharpSInText) return Cp437ToUnicode(key::SharpS);
  if (code == key::DegreeInText) return Cp437ToUnicode(key::Degree);
  return Cp437ToUnicode(code);
}

void AppendUtf8(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, PutUtf8(bytes, c));
}

char32_t GbToUnicode(uint8_t b1, uint8_t b2) {
  b1 |= 0x80;
  b2 |= 0x80;
  // Setting bit 7 lets 0x30 0x21 stand for 0xB0 0xA1. The range check must come before the lookup,
  // as it keeps the index within the 94 x 94 cells.
  if (b1 < 0xA1 || b1 > 0xFE || b2 < 0xA1 || b2 > 0xFE) return 0;
  return kGb2312Unicode[GbCellIndex(b1, b2)];
}

bool AppendGbUtf8(std::string& out, uint8_t b1, uint8_t b2) {
  const char32_t c = GbToUnicode(b1, b2);
  if (c == 0) return false;
  AppendUtf8(out, c);
  return true;
}

std::string GbToUtf8(uint8_t b1, uint8_t b2) {
  std::string out;
  AppendGbUtf8(out, b1, b2);
  return out;
}

bool Utf8ToGb(const std::string& utf8, std::string& gb) { return Convert("GB2312", "UTF-8", utf8, gb); }

std::string GbTextToUtf8(const std::string& gb) {
  // At most three bytes for each byte in: a GbChar becomes three, a byte of
  // the PC character set up to three.
  std::string out(gb.size() * 3, '\0');
  // PutUtf8 checks no room, so the three-for-one size above is what keeps these writes inside the
  // string.
  char* o = out.data();
  const auto* p = reinterpret_cast<const uint8_t*>(gb.data());
  const auto* end = p + gb.size();
  while (p < end) {
    const uint8_t b = *p;
    if (b >= 0x20 && b < 0x80) {
      *o++ = static_cast<char>(b);
      ++p;
    } else if (b > 0xA0 && p + 1 < end && p[1] > 0xA0) {
      const char32_t c = GbToUnicode(b, p[1]);
      o = PutUtf8(o, c ? c : 0xFFFD);
      p += 2;
    } else {
      // Also takes a high byte without a partner (a final 0xB0 becomes U+2591) and control bytes:
      // a line feed comes out as U+25D9, not as a line end.
      o = PutUtf8(o, Cp437ToUnicode(b));
      ++p;
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

void AppendCellUtf8(std::string& out, const Cell& cell) {
  switch (cell.kind) {
    case CellKind::kEmpty:
    case CellKind::kBox: out += ' '; return;
    case CellKind::kAscii: AppendUtf8(out, Cp437ToUnicode(cell.code)); return;
    case CellKind::kHanziLeft:
      if (!AppendGbUtf8(out, cell.code, cell.code2)) out += "\xE2\x96\xA1";  // white square
      return;
    case CellKind::kGlyph:
      // GbToUnicode would set bit 7 itself, so without this test a low code could pass for a
      // GbChar. The fallback is two full blocks because the right half adds nothing.
      if (cell.code > 0xA0 && AppendGbUtf8(out, cell.code, cell.code2)) return;
      out += "\xE2\x96\x88\xE2\x96\x88";
      return;
    case CellKind::kHanziRight: return;
    case CellKind::kPicture: out += '#'; return;
  }
  out += ' ';
}

std::string CellToUtf8(const Cell& cell) {
  std::string out;
  AppendCellUtf8(out, cell);
  return out;
}

void AppendCellPixelsAsBraille(std::string& out, const uint8_t* memory, int row, int col) {
  // Braille dot bits: left column top to bottom 0, 1, 2, 6; right 3, 4, 5, 7.
  static constexpr int kDotBit[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};
  int bits = 0;
  for (int dy = 0; dy < 4; ++dy) {
    // The integer division splits the 18 lines at 0, 4, 9, 13 and 18, giving blocks 4, 5, 4 and 5
    // lines high.
    const int y0 = 18 * row + dy * 18 / 4, y1 = 18 * row + (dy + 1) * 18 / 4;
    for (int dx = 0; dx < 2; ++dx) {
      int lit = 0, total = 0;
      for (int y = y0; y < y1 && y < 200; ++y) {
        const uint8_t byte = memory[ScanLineOffset(y) + col];
        for (int x = 4 * dx; x < 4 * dx + 4; ++x) {
          lit += (byte >> (7 - x)) & 1;
          ++total;
        }
      }
      if (total && 4 * lit >= total) bits |= 1 << kDotBit[dy][dx];
    }
  }
  AppendUtf8(out, 0x2800 + static_cast<char32_t>(bits));
}

std::string CellPixelsAsBraille(const uint8_t* memory, int row, int col) {
  std::string out;
  AppendCellPixelsAsBraille(out, memory, row, col);
  return out;
}

}  // namespace kv
