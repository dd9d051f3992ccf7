/*
 * Loads the two bitmap fonts and turns character codes into pointers to their glyphs. HanziGlyph
 * maps a GbChar to a glyph number with HanziIndex, then looks in the RAM copy and after that in
 * the open font file; before OpenHanziFont has succeeded it gives a blank glyph. Its result may
 * lie in the shared ReadBuffer, which a later call overwrites, so the caller has to use one glyph
 * before asking for another.
 */
#include "display/fonts.h"

#include <cstring>
#include <string>

#include "common/key_names.h"

namespace kv {
namespace {

struct RamRange {
  int FirstGlyph, LastGlyph;
  int RamOffset;  // where the range starts in the 128 KB copy
};

// The parts of the font that the RAM copy holds (symbols, full-width ASCII,
// ZhuYin and box drawing, the first-level hanzi): 131072 bytes in all.
constexpr RamRange kRamRanges[] = {
    {0, 93, 0},
    {188, 281, 3008},
    {694, 845, 6016},
    {940, 4695, 10880},
};

std::string FontPath(const Fonts& f, const char* name) {
  std::string dir = f.Dir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + name;
}

// Reads as much as the file has; the rest of the buffer is zeroed.
void ReadAt(File& file, int64_t offset, uint8_t* out, size_t count) {
  std::memset(out, 0, count);
  if (!file.Seek(offset)) return;
  file.Read(out, count);
}

}  // namespace

int HanziIndex(uint8_t b1, uint8_t b2) {
  b1 |= 0x80;
  b2 |= 0x80;
  // Rows 0xAA to 0xAE have no glyphs of their own and show the one of 0xA1F5; later rows move down
  // by 5. So 0xB0A1 becomes row 0xAB and index 10 * 94 = 940.
  if (b1 >= 0xAA && b1 <= 0xAE) {
    b1 = 0xA1;
    b2 = 0xF5;
  } else if (b1 >= 0xAF) {
    b1 = static_cast<uint8_t>(b1 - 5);
  }
  if (b1 < 0xA1 || b2 < 0xA1) return -1;
  return (b1 - 0xA1) * 94 + (b2 - 0xA1);
}

bool LoadAsciiFont(Fonts& f, std::string* problem) {
  const std::string path = FontPath(f, "ascii.16");
  auto file = f.Files.Open(path, OpenFor::kRead, FileMode::kBinary);
  if (!file) {
    if (problem) *problem = "Ascii font file not exist: " + path + "\n";
    return false;
  }
  std::memset(f.AsciiFont, 0, sizeof f.AsciiFont);
  uint8_t header[64];
  long got = file->Read(header, sizeof header);
  // A file too short for its 64-byte header leaves the whole font blank.
  long glyphs = got == 64 ? file->Read(f.AsciiFont, sizeof f.AsciiFont) : 0;
  if (glyphs < static_cast<long>(sizeof f.AsciiFont) && problem)
    *problem = "Ascii font file too short: " + path + "\n";
  return true;
}

const uint8_t* AsciiGlyph(const Fonts& f, uint8_t code) {
  if (code == key::SharpSInText) code = key::SharpS;
  else if (code == key::DegreeInText) code = key::Degree;
  return f.AsciiFont + code * 16;
}

int OpenHanziFont(Fonts& f, MemoryBlocks& memory, bool first) {
  const char* name = Fonts::kFontNames[f.Options.StartFanTi ? 1 : 0];
  auto file = f.Files.Open(FontPath(f, (std::string(name) + ".16").c_str()), OpenFor::kRead, FileMode::kBinary);
  if (!file) return -1;
  if (f.Options.FontInRam && first) {
    f.RamCopy[0] = static_cast<uint8_t*>(AllocParagraphs(memory, 0x1000));
    f.RamCopy[1] = f.RamCopy[0] ? static_cast<uint8_t*>(AllocParagraphs(memory, 0x1000)) : nullptr;
    if (!f.RamCopy[0] || !f.RamCopy[1]) {
      f.Options.FontInRam = 0;
      FreeBlocksAfter(memory, 1);
      f.RamCopy[0] = f.RamCopy[1] = nullptr;
    }
  }
  if (f.Options.FontInRam && f.RamCopy[0]) {
    // File offsets are FirstGlyph * 32 and memory offsets are RamOffset, so these reads and
    // kRamRanges have to change together: 188 * 32 = 6016 is stored from 3008 on.
    ReadAt(*file, 0, f.RamCopy[0], 3008);
    ReadAt(*file, 6016, f.RamCopy[0] + 3008, 3008);
    ReadAt(*file, 22208, f.RamCopy[0] + 6016, 4864);
    ReadAt(*file, 30080, f.RamCopy[0] + 10880, 21888);
    // The last range is split so that no read crosses from one block into the other: 10880 + 21888
    // = 32768, and 32768 more fill the first block.
    ReadAt(*file, 30080 + 21888, f.RamCopy[0] + 32768, 32768);
    ReadAt(*file, 30080 + 21888 + 32768, f.RamCopy[1], 32768);
    ReadAt(*file, 30080 + 21888 + 65536, f.RamCopy[1] + 32768, 32768);
  }
  // Until here the earlier file stays open, so a failed open leaves it in use.
  f.HanziFile = std::move(file);
  f.HanziFileSize = f.HanziFile->Size();
  return 0;
}

const uint8_t* HanziGlyph(Fonts& f, uint8_t b1, uint8_t b2) {
  const int h = HanziIndex(b1, b2);
  if (h < 0 || h >= kHanziGlyphs) {
    std::memset(f.ReadBuffer, 0, sizeof f.ReadBuffer);
    return f.ReadBuffer;
  }
  if (f.Options.FontInRam && f.RamCopy[0]) {
    // The first-level hanzi, the most common case, are looked at first.
    for (int i = 3; i >= 0; --i) {
      const RamRange& r = kRamRanges[i];
      if (h < r.FirstGlyph || h > r.LastGlyph) continue;
      // Glyph 4000 gives 10880 + 3060 * 32 = 108800, which is block 1, offset 43264.
      const int ram = r.RamOffset + (h - r.FirstGlyph) * 32;
      return f.RamCopy[ram >> 16] + (ram & 0xFFFF);
    }
  }
  if (!f.HanziFile) {
    std::memset(f.ReadBuffer, 0, sizeof f.ReadBuffer);
    return f.ReadBuffer;
  }
  ReadAt(*f.HanziFile, static_cast<int64_t>(h) * 32, f.ReadBuffer, 32);
  return f.ReadBuffer;
}

}  // namespace kv
