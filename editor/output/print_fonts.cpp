/*
 * Finds and reads single glyphs in the 24-dot font files, seeking to each one on demand.
 * OpenFonts24 fills the handles and sizes in Fonts24, and the glyph readers use those sizes to
 * reject offsets past a file's end. A glyph that cannot be read comes out as zero bytes, so the
 * caller's buffer is filled either way.
 */
#include "output/print_fonts.h"

#include <cstring>

namespace kv {

int Hanzi24Index(uint8_t row, uint8_t cell) {
  if (row < 0xA1 || cell < 0xA1 || cell > 0xFE || (row >= 0xAA && row <= 0xAE) || row > 0xFE) return -1;
  // Closes the gap of the five unstored rows: 0xAF becomes 0xAA, so its first cell gets index 9 *
  // 94 = 846, right after row 0xA9.
  if (row >= 0xAF) row = static_cast<uint8_t>(row - 5);
  const int index = (row - 0xA1) * 94 + (cell - 0xA1);
  // 82 rows of 94 cells make 7708 glyphs, so row 0xF7 is the last with an index and 0xF8 gives -1.
  return index < kHanzi24Glyphs ? index : -1;
}

namespace {

void ReadAt(File* f, int64_t size, int64_t offset, uint8_t* out, int count) {
  std::memset(out, 0, static_cast<size_t>(count));
  if (!f || offset < 0 || offset + count > size || !f->Seek(offset)) return;
  if (f->Read(out, static_cast<size_t>(count)) != count) std::memset(out, 0, static_cast<size_t>(count));
}

}  // namespace

void Fonts24::Ascii(uint8_t code, uint8_t out[kAscii24Bytes]) {
  ReadAt(AsciiFile.get(), AsciiSize, int64_t{kAscii24Bytes} * code, out, kAscii24Bytes);
}

void Fonts24::Hanzi(uint8_t b1, uint8_t b2, bool trad, uint8_t out[kHanzi24Bytes]) {
  File* f = trad && TraditionalFile ? TraditionalFile.get() : SimplifiedFile ? SimplifiedFile.get() : TraditionalFile.get();
  const int64_t size = f == TraditionalFile.get() ? TraditionalSize : SimplifiedSize;
  const int index = Hanzi24Index(b1, b2);
  if (index < 0) {
    std::memset(out, 0, kHanzi24Bytes);
    return;
  }
  ReadAt(f, size, int64_t{kHanzi24Bytes} * index, out, kHanzi24Bytes);
}

Fonts24Status OpenFonts24(Host& m, const std::string& dir, bool trad, Fonts24& fonts, std::string* short_name) {
  auto open = [&](const char* name, int64_t& size) {
    std::unique_ptr<File> f = m.Open(dir + "/" + name, OpenFor::kRead, FileMode::kBinary);
    size = f ? f->Size() : 0;
    return f;
  };
  fonts.AsciiFile = open("ascii.24", fonts.AsciiSize);
  fonts.SimplifiedFile = open("CCLIB.24", fonts.SimplifiedSize);
  fonts.TraditionalFile = open("CCLIBF.24", fonts.TraditionalSize);
  // The other set's file may be missing: the one there serves both.
  if (!fonts.AsciiFile || !(trad ? fonts.TraditionalFile : fonts.SimplifiedFile)) return Fonts24Status::kMissing;
  const struct {
    const char* name;
    const std::unique_ptr<File>& file;
    int64_t size, needed;
  } checks[] = {{"ascii.24", fonts.AsciiFile, fonts.AsciiSize, 256 * kAscii24Bytes},
                {"CCLIB.24", fonts.SimplifiedFile, fonts.SimplifiedSize, int64_t{kHanzi24Glyphs} * kHanzi24Bytes},
                {"CCLIBF.24", fonts.TraditionalFile, fonts.TraditionalSize, int64_t{kHanzi24Glyphs} * kHanzi24Bytes}};
  for (const auto& c : checks) {
    // A short file stays open in fonts, so the glyphs it does hold can still be read. The name
    // reported is the first short one in table order.
    if (c.file && c.size < c.needed) {
      *short_name = c.name;
      return Fonts24Status::kShort;
    }
  }
  return Fonts24Status::kOk;
}

}  // namespace kv
