/*
 * Builds the bytes of the single-byte and hanzi font files at 16 and 24 rows. Each output starts
 * as zeros, and every glyph is drawn into a Cell, packed, and copied to an offset computed from
 * its code. The drawing helpers try the sources in order of preference and report the characters
 * they had to enlarge, which Note turns into one summary line per file. The traditional files also
 * depend on fanti_, which ChooseFanTi must have filled beforehand.
 */
#include "builders.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "hex_font.h"
#include "layouts.h"

namespace kvfont {
namespace {

// Overwrites in place and never grows out, so out must already hold offset + bytes.size() bytes.
void Put(std::vector<uint8_t>& out, size_t offset, const std::vector<uint8_t>& bytes) {
  std::memcpy(out.data() + offset, bytes.data(), bytes.size());
}

}  // namespace

FontBuilder::FontBuilder(const FontSources& sources, TwoByteCodec& gb2312, TwoByteCodec& big5)
    : src_(sources), big5_(big5), table_(Gb2312Table(gb2312)) {
  // The reverse of table_, used to tell whether a character belongs to GB2312; the first code wins
  // if a character occurs twice.
  for (const GbCode& c : table_) gb_of_.emplace(c.cp, c.gb);
}

void FontBuilder::Note(const std::string& file, const std::vector<uint32_t>& chars, const std::string& what) {
  if (chars.empty()) return;
  std::string text = file + ": " + std::to_string(chars.size()) + " " + what + ":";
  constexpr size_t kShown = 16;
  for (size_t i = 0; i < chars.size() && i < kShown; ++i) {
    // Room for the longest case: three characters of prefix, eight hex digits of a 32-bit value
    // and the terminating NUL make 12.
    char buf[12];
    std::snprintf(buf, sizeof buf, " U+%04X", chars[i]);
    text += buf;
  }
  if (chars.size() > kShown) text += " ...";
  notes_.push_back(text);
}

// Code 0 maps to no character and stays blank, as does a code whose glyph unifont lacks.
Cell FontBuilder::AsciiCell16(int code) const {
  Cell cell(8, kHexRows);
  const uint32_t cp = Cp437()[static_cast<size_t>(code)];
  if (cp != 0) src_.unifont.DrawCell(cp, cell);
  return cell;
}

Cell FontBuilder::Gb16(int gb) const {
  Cell cell(16, 16);
  // The source font is keyed with bit 7 of both bytes clear, so 0xB0A1 is looked up as 0x3021.
  // Without a glyph the cell stays blank.
  src_.gb16.DrawCell(static_cast<uint32_t>(gb & 0x7F7F), cell);
  return cell;
}

Cell FontBuilder::Gb24(int gb, uint32_t cp, std::vector<uint32_t>& scaled) const {
  Cell cell;
  if (src_.simplified24->Render(cp, cell)) return cell;
  // iconv and the outline font disagree on two GB2312 punctuation marks.
  for (auto [ours, theirs] : {std::pair<uint32_t, uint32_t>{0x30FB, 0x00B7}, {0x2015, 0x2014}})
    if (cp == ours && src_.simplified24->Render(theirs, cell)) return cell;
  // Last resort: the 16-dot glyph is enlarged, and the character is recorded for the caller's
  // note.
  scaled.push_back(cp);
  return Scaled(Gb16(gb), kHanzi24Width, k24Rows);
}

// A traditional character that GB2312 also holds is drawn as in the
// simplified font, so one character never has two looks.
bool FontBuilder::HasTraditional16(uint32_t cp) {
  // Tests the same sources in the same order as Traditional16, so the two must change together.
  if (gb_of_.count(cp)) return true;
  if (auto b = big5_.Encode(cp); b && src_.big5_16.Find(static_cast<uint32_t>(*b))) return true;
  const Glyph* g = src_.unifont.Find(cp);
  // Unifont also has 8-dot glyphs, which do not count as a full-width form.
  return g && g->bits.width == 16;
}

Cell FontBuilder::Traditional16(uint32_t cp, bool bold) {
  if (auto it = gb_of_.find(cp); it != gb_of_.end()) return Gb16(it->second);
  Cell cell(16, 16);
  // The Big5 font's em box is 15 rows; its baseline goes where the GB
  // font has its own, so both sit alike on a line.
  if (auto b = big5_.Encode(cp); !b || !src_.big5_16.Draw(static_cast<uint32_t>(*b), cell, 0, src_.gb16.ascent))
    src_.unifont.DrawCell(cp, cell);
  // Only glyphs from Big5 or unifont reach this point; those from the GB font returned earlier
  // with their weight unchanged.
  return bold ? Emboldened(cell) : cell;
}

// GB2312 characters take the simplified route first, as in Traditional16. For others the
// traditional outline font is preferred, then the simplified one, then the enlarged 16-dot glyph,
// taken without emboldening.
Cell FontBuilder::Traditional24(uint32_t cp, std::vector<uint32_t>& scaled) {
  if (auto it = gb_of_.find(cp); it != gb_of_.end()) return Gb24(it->second, cp, scaled);
  Cell cell;
  if (src_.traditional24->Render(cp, cell)) return cell;
  if (src_.simplified24->Render(cp, cell)) return cell;
  scaled.push_back(cp);
  return Scaled(Traditional16(cp, false), kHanzi24Width, k24Rows);
}

// A code with no entry in fanti_ shows its own character, so before ChooseFanTi has run every code
// does.
uint32_t FontBuilder::Shown(const GbCode& c, bool traditional) const {
  if (!traditional) return c.cp;
  auto it = fanti_.shown.find(c.gb);
  return it == fanti_.shown.end() ? c.cp : it->second;
}

void FontBuilder::ChooseFanTi(const std::unordered_map<uint32_t, std::vector<uint32_t>>& traditional,
                              const std::unordered_map<uint32_t, std::vector<uint32_t>>& simplified,
                              const std::unordered_map<uint32_t, double>& usage,
                              const std::unordered_map<uint32_t, int>& frequency) {
  // Only codes whose first byte is 0xB0 or above are offered as hanzi; the symbol rows below never
  // get a traditional form.
  FanTiSources fs;
  for (const GbCode& c : table_)
    if ((c.gb >> 8) >= 0xB0) fs.hanzi.push_back(c);
  fs.traditional = traditional;
  fs.simplified = simplified;
  fs.usage = usage;
  fs.frequency = frequency;
  // Forms are limited to those the 16-dot sources can draw, since the 24-dot file falls back on
  // the same glyphs.
  fs.drawable = [this](uint32_t cp) { return HasTraditional16(cp); };
  // The qualification is needed: inside the class the plain name finds this method and hides the
  // free function.
  fanti_ = kvfont::ChooseFanTi(fs);
}

std::vector<uint8_t> FontBuilder::Ascii16() {
  std::vector<uint8_t> out(kAsciiHeaderBytes + kAsciiGlyphs * kAscii16Bytes, 0);
  static const char kHeader[] = "8x16 font, PC code page 437: 256 glyphs of 16 bytes\r\n\x1a";
  static_assert(sizeof kHeader <= kAsciiHeaderBytes);
  // The literal's closing NUL is not copied; the rest of the header area keeps its zeros.
  std::memcpy(out.data(), kHeader, sizeof kHeader - 1);
  std::vector<uint32_t> missing;
  for (int code = 0; code < kAsciiGlyphs; ++code) {
    const uint32_t cp = Cp437()[static_cast<size_t>(code)];
    const Glyph* g = cp ? src_.unifont.Find(cp) : nullptr;
    if (cp && (!g || g->bits.width != 8)) missing.push_back(cp);
    Put(out, kAsciiHeaderBytes + static_cast<size_t>(code) * kAscii16Bytes, PackRows(AsciiCell16(code)));
  }
  Note("ascii.16", missing, "codes without an 8x16 glyph, left blank");
  return out;
}

std::vector<uint8_t> FontBuilder::Ascii24() {
  std::vector<uint8_t> out(kAsciiGlyphs * kAscii24Bytes, 0);
  std::vector<uint32_t> scaled;
  for (int code = 0; code < kAsciiGlyphs; ++code) {
    const uint32_t cp = Cp437()[static_cast<size_t>(code)];
    Cell cell(kAscii24Width, k24Rows);
    // The 12x24 font covers Latin-1; box drawing, Greek and the symbols
    // come from the 8x16 glyphs enlarged.
    const bool latin1 = (cp >= 0x20 && cp < 0x7F) || (cp >= 0xA0 && cp <= 0xFF);
    // Code 0x80 is U+00C7 and comes from the 12x24 font; code 0xB3 is U+2502 and is enlarged. A
    // Latin-1 character that font lacks is enlarged too, and both cases are noted.
    if (latin1 && src_.latin24.Find(cp)) {
      src_.latin24.DrawCell(cp, cell);
    } else if (cp != 0) {
      cell = Scaled(AsciiCell16(code), kAscii24Width, k24Rows);
      scaled.push_back(cp);
    }
    Put(out, static_cast<size_t>(code) * kAscii24Bytes, PackColumns24(cell));
  }
  Note("ascii.24", scaled, "codes enlarged from 8x16");
  return out;
}

// Walks the GB2312 table and stores each packed glyph at its HanziIndex times glyph_bytes. Codes
// without an index are skipped, and slots nobody fills stay zero. The draw callback must return no
// more than glyph_bytes, or it would run into the next slot.
std::vector<uint8_t> FontBuilder::HanziFile(bool traditional, size_t glyph_bytes, const HanziDrawer& draw) {
  std::vector<uint8_t> out(kHanziGlyphs * glyph_bytes, 0);
  for (const GbCode& c : table_) {
    if (const auto index = HanziIndex(c.gb >> 8, c.gb & 0xFF))
      Put(out, static_cast<size_t>(*index) * glyph_bytes, draw(c.gb, c.cp, Shown(c, traditional)));
  }
  // The extra forms have no character of their own in GB2312.
  if (traditional) {
    // These pass 0 as their own character, so the shown one differs and the callback takes its
    // traditional branch. Each slot must have a HanziIndex, as the result is dereferenced
    // directly.
    for (const ExtraForm& e : fanti_.extras)
      Put(out, static_cast<size_t>(*HanziIndex(e.slot >> 8, e.slot & 0xFF)) * glyph_bytes, draw(e.slot, 0, e.cp));
  }
  return out;
}

std::vector<uint8_t> FontBuilder::Hanzi16(bool traditional) {
  std::vector<uint32_t> missing;
  auto out = HanziFile(traditional, kHanzi16Bytes, [&](int gb, uint32_t own, uint32_t shown) {
    // An extra form has no character of its own and is left out of this check.
    if (own && !src_.gb16.Find(static_cast<uint32_t>(gb & 0x7F7F))) missing.push_back(own);
    return PackRows(shown == own ? Gb16(gb) : Traditional16(shown));
  });
  Note(traditional ? "CCLIBF.16" : "CCLIB.16", missing, "GB2312 codes without a glyph, left blank");
  return out;
}

std::vector<uint8_t> FontBuilder::Hanzi24(bool traditional) {
  std::vector<uint32_t> scaled;
  auto out = HanziFile(traditional, kHanzi24Bytes, [&](int gb, uint32_t own, uint32_t shown) {
    // Both branches append to the same scaled list, so the note covers simplified and traditional
    // glyphs alike.
    return PackColumns24(shown == own ? Gb24(gb, own, scaled) : Traditional24(shown, scaled));
  });
  Note(traditional ? "CCLIBF.24" : "CCLIB.24", scaled, "glyphs enlarged from 16x16");
  return out;
}

}  // namespace kvfont
