/*
 * Decodes PCF bitmap fonts, plain or gzipped, into a BitmapFont. ParsePcf first files the table of
 * contents by type, then reads metrics, bitmap offsets and encodings. The encodings drive the
 * glyph loop: each code in use leads to a glyph index, and that index picks both the metrics and
 * the bitmap offset. TableReader only moves forward, so the order of the read calls mirrors the
 * file layout and must not be changed.
 */
#include "pcf_font.h"

#include <zlib.h>

#include <algorithm>
#include <map>

namespace kvfont {
namespace {

enum : uint32_t {
  kProperties = 1 << 0,
  kAccelerators = 1 << 1,
  kMetrics = 1 << 2,
  kBitmaps = 1 << 3,
  kEncodings = 1 << 5,
  kBdfAccelerators = 1 << 8,
};
// These are flags in a table's format word, unlike the table types above.
constexpr uint32_t kCompressedMetrics = 0x100;
constexpr uint32_t kByteMsbFirst = 1 << 2;
constexpr uint32_t kBitMsbFirst = 1 << 3;

struct TableEntry {
  uint32_t format = 0;
  uint32_t size = 0;
  uint32_t offset = 0;
};

// Bounds-checked reading of one table; integers follow the table's byte
// order, except the format word that opens every table (always LSB first).
class TableReader {
 public:
  TableReader(const std::vector<uint8_t>& data, const TableEntry& entry, const std::string& what)
      : data_(data), pos_(entry.offset), what_(what) {
    // This check comes first because Need subtracts pos_ from end_, which would wrap if a table
    // began past the end of the data.
    if (entry.offset > data.size()) throw FontError("table " + what + " lies outside the file");
    // Writers round sizes up, even past the end of the file; the reads
    // themselves are checked against the data that is there.
    end_ = std::min<size_t>(data.size(), static_cast<size_t>(entry.offset) + entry.size);
    format_ = Raw(4, false);
    if (format_ != entry.format) throw FontError("table " + what + " has a format that differs from its entry");
    msb_ = (format_ & kByteMsbFirst) != 0;
  }
  uint32_t format() const { return format_; }
  uint32_t U32() { return Raw(4, msb_); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  int16_t I16() { return static_cast<int16_t>(Raw(2, msb_)); }
  uint16_t U16() { return static_cast<uint16_t>(Raw(2, msb_)); }
  uint8_t U8() { return static_cast<uint8_t>(Raw(1, false)); }
  size_t pos() const { return pos_; }
  // Compares with the bytes left instead of adding to pos_, so a huge request cannot overflow and
  // slip through.
  void Need(size_t bytes) const {
    if (bytes > end_ - pos_) throw FontError("table " + what_ + " is truncated");
  }
  void Skip(size_t bytes) {
    Need(bytes);
    pos_ += bytes;
  }

 private:
  // The bytes 12 34 give 0x1234 with msb set and 0x3412 without.
  uint32_t Raw(int bytes, bool msb) {
    Need(bytes);
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      uint32_t b = data_[pos_ + i];
      v |= msb ? b << (8 * (bytes - 1 - i)) : b << (8 * i);
    }
    pos_ += bytes;
    return v;
  }

  // Held by reference, so the file data must outlive the reader.
  const std::vector<uint8_t>& data_;
  size_t pos_;
  size_t end_ = 0;
  uint32_t format_ = 0;
  bool msb_ = false;
  std::string what_;
};

struct Metrics {
  int left = 0, right = 0, advance = 0, ascent = 0, descent = 0;
};

Metrics ReadMetrics(TableReader& r, bool compressed) {
  Metrics m;
  // Compressed metrics are unsigned bytes with a bias of 0x80: 0x7E stands for -2.
  if (compressed) {
    m.left = r.U8() - 0x80;
    m.right = r.U8() - 0x80;
    m.advance = r.U8() - 0x80;
    m.ascent = r.U8() - 0x80;
    m.descent = r.U8() - 0x80;
  } else {
    m.left = r.I16();
    m.right = r.I16();
    m.advance = r.I16();
    m.ascent = r.I16();
    m.descent = r.I16();
    // Read though not kept, because the next record starts after it.
    r.U16();  // attributes
  }
  return m;
}

// Swaps the nibbles, then pairs of bits, then single bits: 0x01 becomes 0x10, 0x40 and at last
// 0x80.
uint8_t ReverseBits(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

}  // namespace

std::vector<uint8_t> ReadMaybeGzipped(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) throw FontError("cannot open " + path);
  std::vector<uint8_t> out;
  uint8_t buf[65536];
  for (;;) {
    // gzread passes data without a gzip header through unchanged, so plain files need no separate
    // path. Zero means the end of the data.
    int n = gzread(f, buf, sizeof buf);
    if (n < 0) {
      gzclose(f);
      throw FontError(path + ": damaged compressed data");
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  gzclose(f);
  return out;
}

BitmapFont ParsePcf(const std::vector<uint8_t>& data, const std::string& name) {
  auto fail = [&](const std::string& why) { return FontError(name + ": " + why); };
  if (data.size() < 8 || data[0] != 1 || data[1] != 'f' || data[2] != 'c' || data[3] != 'p')
    throw fail("not a PCF font");
  auto le32 = [&](size_t at) {
    return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
           static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
  };
  const uint32_t count = le32(4);
  // Dividing the bytes left by the entry size avoids the overflow that multiplying count could
  // cause. The size test above keeps the subtraction from wrapping.
  if (count > (data.size() - 8) / 16) throw fail("table of contents is truncated");
  std::map<uint32_t, TableEntry> tables;
  for (uint32_t i = 0; i < count; ++i) {
    size_t at = 8 + 16 * static_cast<size_t>(i);
    // An entry holds type, format, size and offset in that order. If a type is repeated, the last
    // entry replaces the earlier ones.
    tables[le32(at)] = TableEntry{le32(at + 4), le32(at + 8), le32(at + 12)};
  }
  for (uint32_t need : {kMetrics, kBitmaps, kEncodings})
    if (!tables.count(need)) throw fail("a required table is missing");

  try {
    BitmapFont font;
    font.name = name;

    // Font ascent and descent come from the accelerators.
    const uint32_t accel_type = tables.count(kBdfAccelerators) ? kBdfAccelerators : kAccelerators;
    // With neither kind of accelerator table, ascent and descent are worked out from the metrics
    // at the end.
    if (tables.count(accel_type)) {
      TableReader r(data, tables[accel_type], "accelerators");
      r.Skip(8);  // flags and padding
      font.ascent = r.I32();
      font.descent = r.I32();
    }

    TableReader mr(data, tables[kMetrics], "metrics");
    const bool compressed = (mr.format() & kCompressedMetrics) != 0;
    const uint32_t glyph_count = compressed ? mr.U16() : mr.U32();
    std::vector<Metrics> metrics;
    metrics.reserve(glyph_count);
    for (uint32_t i = 0; i < glyph_count; ++i) metrics.push_back(ReadMetrics(mr, compressed));

    TableReader br(data, tables[kBitmaps], "bitmaps");
    const uint32_t bitmap_count = br.U32();
    // Metrics and offsets share one glyph index, so the counts must match before either is used in
    // the glyph loop.
    if (bitmap_count != glyph_count) throw fail("bitmap and metrics counts differ");
    std::vector<uint32_t> offsets(bitmap_count);
    br.Need(4 * static_cast<size_t>(bitmap_count));
    for (auto& o : offsets) o = br.U32();
    uint32_t sizes[4];
    for (auto& s : sizes) s = br.U32();
    const uint32_t bformat = br.format();
    // The low two format bits give the row padding as a power of two, 1 to 8 bytes; two higher
    // bits give the scan unit the same way.
    const int pad = 1 << (bformat & 3);
    const int unit = 1 << ((bformat >> 4) & 3);
    // The table lists a total size for each of the four paddings, and only the one in use bounds
    // the data.
    const uint32_t bitmap_bytes = sizes[bformat & 3];
    // The dots begin right after the sizes; glyph offsets count from here.
    const size_t bitmap_base = br.pos();
    br.Need(bitmap_bytes);
    const bool reverse_bits = (bformat & kBitMsbFirst) == 0;
    // When byte order and bit order differ, the bytes of each scan unit stand in reverse and are
    // turned round before the dots are read.
    const bool swap_bytes = ((bformat & kByteMsbFirst) != 0) != ((bformat & kBitMsbFirst) != 0);

    TableReader er(data, tables[kEncodings], "encodings");
    const int min2 = er.I16(), max2 = er.I16(), min1 = er.I16(), max1 = er.I16();
    er.I16();  // default char
    // Both bounds within 0 to 255 keep the combined code in 16 bits.
    if (min2 > max2 || min1 > max1 || min2 < 0 || max2 > 255 || min1 < 0 || max1 > 255)
      throw fail("bad encoding ranges");
    for (int b1 = min1; b1 <= max1; ++b1) {
      for (int b2 = min2; b2 <= max2; ++b2) {
        // The indexes are stored row by row with b2 running fastest, so one is consumed for each
        // pair, even where 0xFFFF marks a code without a glyph.
        const uint16_t index = er.U16();
        if (index == 0xFFFF) continue;
        if (index >= glyph_count) throw fail("encoding points past the last glyph");
        const Metrics& m = metrics[index];
        const int w = m.right - m.left;
        const int h = m.ascent + m.descent;
        if (w < 0 || h < 0 || w > 256 || h > 256) throw fail("implausible glyph metrics");
        // Rounds the row up to whole padding units: 12 dots with a padding of 4 bytes take (12 +
        // 31) / 32 * 4 = 4 bytes.
        const int stride = (w + 8 * pad - 1) / (8 * pad) * pad;
        const size_t start = offsets[index];
        // Testing start first keeps the subtraction from wrapping. Passing this check is what
        // allows the row copies below to index data directly.
        if (start > bitmap_bytes || static_cast<size_t>(stride) * h > bitmap_bytes - start)
          throw fail("glyph bitmap lies outside the bitmap table");
        Glyph g;
        g.left = m.left;
        g.ascent = m.ascent;
        g.advance = m.advance;
        g.bits = Cell(w, h);
        std::vector<uint8_t> row(stride);
        for (int y = 0; y < h; ++y) {
          const uint8_t* src = &data[bitmap_base + start + static_cast<size_t>(y) * stride];
          std::copy(src, src + stride, row.begin());
          if (swap_bytes && unit > 1)
            for (int u = 0; u + unit <= stride; u += unit) std::reverse(row.begin() + u, row.begin() + u + unit);
          for (int x = 0; x < w; ++x) {
            uint8_t byte = row[x / 8];
            // The dot test takes bit 7 as leftmost, so bytes stored with the lowest bit first are
            // mirrored.
            if (reverse_bits) byte = ReverseBits(byte);
            if (byte & (0x80 >> (x % 8))) g.bits.Set(x, y);
          }
        }
        // A first-byte range of just 0 marks a single-byte font. Otherwise the bytes combine: 0x30
        // and 0x21 give 0x3021.
        const uint32_t code = min1 == 0 && max1 == 0 ? static_cast<uint32_t>(b2)
                                                      : static_cast<uint32_t>(b1 << 8 | b2);
        font.glyphs.emplace(code, std::move(g));
      }
    }
    if (!tables.count(accel_type)) {
      // Takes the largest extents over all glyphs, including those no code points to.
      for (const Metrics& m : metrics) {
        font.ascent = std::max(font.ascent, m.ascent);
        font.descent = std::max(font.descent, m.descent);
      }
    }
    return font;
  } catch (const FontError& e) {
    const std::string what = e.what();
    // Errors from TableReader lack the font name and get it here; those made by fail already carry
    // it and pass on unchanged.
    if (what.rfind(name + ": ", 0) == 0) throw;
    throw fail(what);
  }
}

BitmapFont ReadPcfFile(const std::string& path) { return ParsePcf(ReadMaybeGzipped(path), path); }

}  // namespace kvfont
