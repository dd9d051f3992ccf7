// The pictures and title glyphs of the start screen and the logo popup that
// the key loop shows after a long time without a key.
#pragma once

#include <cstdint>

namespace kv {

struct Editor;

inline constexpr int kPictureCount = 4;
inline constexpr int kTitleGlyphCount = 3;

// 64x64 pictures, 8 bytes a scan line: 0 left, 1 middle, 2 right, 3 the
// middle one for traditional characters. nullptr for another index.
const uint8_t* StartPicture(int index);
// 16x16 title glyphs 0..2, drawn as hanzi cells; nullptr for another index.
const uint8_t* TitleGlyph(int index);
// The three title glyphs at the byte columns col, col + 2 and col + 4.
void DrawTitleGlyphs(Editor& ed, int row, int col);
// The logo popup; a key pressed during it ends it and is not passed on.
void IdleLogo(Editor& ed);

}  // namespace kv
