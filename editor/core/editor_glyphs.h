// What printing and PCX pages take from the editor: its 16-dot screen glyphs,
// and (key_loop.h) a Ctrl-Break typed while they work.
#pragma once

#include <cstring>

#include "core/editor.h"
#include "core/key_loop.h"
#include "display/fonts.h"
#include "output/print_fonts.h"

namespace kv {

class EditorGlyphs final : public ScreenGlyphs {
 public:
  explicit EditorGlyphs(Editor& ed) : ed_(ed) {}
  void Ascii(uint8_t code, uint8_t out[16]) override { std::memcpy(out, AsciiGlyph(ed_.fonts, code), 16); }
  void Hanzi(uint8_t b1, uint8_t b2, uint8_t out[32]) override { std::memcpy(out, HanziGlyph(ed_.fonts, b1, b2), 32); }

 private:
  Editor& ed_;
};

}  // namespace kv
