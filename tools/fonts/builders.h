// Assembles the editor's font files from the source fonts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bitmap_font.h"
#include "charsets.h"
#include "fanti.h"
#include "ft_raster.h"

namespace kvfont {

struct FontSources {
  BitmapFont gb16;       // GB2312 16x16, codes with bit 7 clear
  BitmapFont big5_16;    // Big5 16x16, traditional
  BitmapFont unifont;    // Unicode, 8x16 and 16x16
  BitmapFont latin24;    // ISO 8859-1 12x24
  std::unique_ptr<OutlineFont> simplified24;
  std::unique_ptr<OutlineFont> traditional24;
};

class FontBuilder {
 public:
  // The codecs and sources must outlive the builder.
  FontBuilder(const FontSources& sources, TwoByteCodec& gb2312, TwoByteCodec& big5);

  // Settles the traditional forms; call before the traditional fonts.
  void ChooseFanTi(const std::unordered_map<uint32_t, std::vector<uint32_t>>& traditional,
                   const std::unordered_map<uint32_t, std::vector<uint32_t>>& simplified,
                   const std::unordered_map<uint32_t, double>& usage,
                   const std::unordered_map<uint32_t, int>& frequency);
  const FanTiChoice& fanti() const { return fanti_; }

  std::vector<uint8_t> Ascii16();
  std::vector<uint8_t> Ascii24();
  std::vector<uint8_t> Hanzi16(bool traditional);
  std::vector<uint8_t> Hanzi24(bool traditional);

  // Glyphs that had to come from a lesser source, per font file.
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  Cell AsciiCell16(int code) const;
  Cell Gb16(int gb) const;
  Cell Gb24(int gb, uint32_t cp, std::vector<uint32_t>& scaled) const;
  bool HasTraditional16(uint32_t cp);
  Cell Traditional16(uint32_t cp, bool bold = true);
  Cell Traditional24(uint32_t cp, std::vector<uint32_t>& scaled);
  uint32_t Shown(const GbCode& c, bool traditional) const;
  // Packs the glyph of a slot: its GbChar, its own character (0 for the
  // extra forms) and the character it shows.
  using HanziDrawer = std::function<std::vector<uint8_t>(int gb, uint32_t own, uint32_t shown)>;
  std::vector<uint8_t> HanziFile(bool traditional, size_t glyph_bytes, const HanziDrawer& draw);
  void Note(const std::string& file, const std::vector<uint32_t>& chars, const std::string& what);

  const FontSources& src_;
  TwoByteCodec& big5_;
  std::vector<GbCode> table_;
  std::unordered_map<uint32_t, int> gb_of_;
  FanTiChoice fanti_;
  std::vector<std::string> notes_;
};

}  // namespace kvfont
