#include "display/fonts.h"

#include <cstring>
#include <string>

#include "core/editor.h"
#include "core/key_loop.h"
#include "core/window.h"
#include "display_texts.h"
#include "input/ime_state.h"

namespace kv {
namespace {

struct RamRange {
  int first_glyph, last_glyph;
  int ram_offset;  // where the range starts in the 128 KB copy
};

// The parts of the font that the RAM copy holds (symbols, full-width ASCII,
// ZhuYin and box drawing, the first-level hanzi): 131072 bytes in all.
constexpr RamRange kRamRanges[] = {
    {0, 93, 0},
    {188, 281, 3008},
    {694, 845, 6016},
    {940, 4695, 10880},
};

std::string FontPath(const Editor& ed, const char* name) {
  std::string dir = ed.start.FontDir;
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
  if (b1 >= 0xAA && b1 <= 0xAE) {
    b1 = 0xA1;
    b2 = 0xF5;
  } else if (b1 >= 0xAF) {
    b1 = static_cast<uint8_t>(b1 - 5);
  }
  if (b1 < 0xA1 || b2 < 0xA1) return -1;
  return (b1 - 0xA1) * 94 + (b2 - 0xA1);
}

bool LoadAsciiFont(Editor& ed) {
  const std::string path = FontPath(ed, "ascii.16");
  auto file = ed.machine.Open(path, OpenFor::kRead, FileMode::kBinary);
  if (!file) {
    ed.machine.ConsoleWrite("Ascii font file not exist: " + path + "\n");
    return false;
  }
  std::memset(ed.fonts.AsciiFont, 0, sizeof ed.fonts.AsciiFont);
  uint8_t header[64];
  long got = file->Read(header, sizeof header);
  long glyphs = got == 64 ? file->Read(ed.fonts.AsciiFont, sizeof ed.fonts.AsciiFont) : 0;
  if (glyphs < static_cast<long>(sizeof ed.fonts.AsciiFont))
    ed.machine.ConsoleWrite("Ascii font file too short: " + path + "\n");
  return true;
}

const uint8_t* AsciiGlyph(const Editor& ed, uint8_t code) {
  if (code == 0x9E) code = 0xE1;
  else if (code == 0x16) code = 0xF8;
  return ed.fonts.AsciiFont + code * 16;
}

int OpenHanziFont(Editor& ed, bool first) {
  Fonts& f = ed.fonts;
  const char* name = Fonts::kFontNames[ed.Settings().StartFanTi ? 1 : 0];
  auto file = ed.machine.Open(FontPath(ed, (std::string(name) + ".16").c_str()), OpenFor::kRead, FileMode::kBinary);
  if (!file) return -1;
  if (ed.Settings().FontInRam && first) {
    f.RamCopy[0] = static_cast<uint8_t*>(AllocParagraphs(ed, 0x1000));
    f.RamCopy[1] = f.RamCopy[0] ? static_cast<uint8_t*>(AllocParagraphs(ed, 0x1000)) : nullptr;
    if (!f.RamCopy[0] || !f.RamCopy[1]) {
      ed.Settings().FontInRam = 0;
      FreeBlocksAfter(ed, 1);
      f.RamCopy[0] = f.RamCopy[1] = nullptr;
    }
  }
  if (ed.Settings().FontInRam && f.RamCopy[0]) {
    ReadAt(*file, 0, f.RamCopy[0], 3008);
    ReadAt(*file, 6016, f.RamCopy[0] + 3008, 3008);
    ReadAt(*file, 22208, f.RamCopy[0] + 6016, 4864);
    ReadAt(*file, 30080, f.RamCopy[0] + 10880, 21888);
    ReadAt(*file, 30080 + 21888, f.RamCopy[0] + 32768, 32768);
    ReadAt(*file, 30080 + 21888 + 32768, f.RamCopy[1], 32768);
    ReadAt(*file, 30080 + 21888 + 65536, f.RamCopy[1] + 32768, 32768);
  }
  f.HanziFile = std::move(file);
  f.HanziFileSize = f.HanziFile->Size();
  return 0;
}

const uint8_t* HanziGlyph(Editor& ed, uint8_t b1, uint8_t b2) {
  Fonts& f = ed.fonts;
  const int h = HanziIndex(b1, b2);
  if (h < 0 || h >= kHanziGlyphs) {
    std::memset(f.ReadBuffer, 0, sizeof f.ReadBuffer);
    return f.ReadBuffer;
  }
  if (ed.Settings().FontInRam && f.RamCopy[0]) {
    // The first-level hanzi, the most common case, are looked at first.
    for (int i = 3; i >= 0; --i) {
      const RamRange& r = kRamRanges[i];
      if (h < r.first_glyph || h > r.last_glyph) continue;
      const int ram = r.ram_offset + (h - r.first_glyph) * 32;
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

void SwitchCCLIB(Editor& ed) {
  auto& fanti = ed.Settings().StartFanTi;
  fanti = !fanti;
  auto old = std::move(ed.fonts.HanziFile);
  if (OpenHanziFont(ed, false) != 0) {
    char message[80];
    std::snprintf(message, sizeof message, gb::FontMissing, Fonts::kFontNames[fanti ? 1 : 0]);
    fanti = !fanti;
    ed.fonts.HanziFile = std::move(old);
    // The RAM copy was not touched by the failed open.
    ShowMessage(ed, message, 0);
    return;
  }
  old.reset();
  RedrawWindow(ed, -1);
  SetInputMode(ed, -ed.InputMode());
}

void InstallDisplayCommands(CommandHandlers& handlers) { handlers.at[cmd::SwitchCCLIB] = Handler<SwitchCCLIB>; }

}  // namespace kv
