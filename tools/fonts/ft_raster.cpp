/*
 * Holds one FreeType face at a fixed pixel size and copies its monochrome glyphs into cells. The
 * constructor derives the baseline by which Render places each bitmap. Render goes through the
 * face's single glyph slot, so although const it overwrites shared state, and two calls on one
 * object must not overlap.
 */
#include "ft_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

#include "bitmap_font.h"

namespace kvfont {

struct OutlineFont::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

OutlineFont::OutlineFont(const std::string& path, int pixels) : impl_(new Impl), pixels_(pixels) {
  // A constructor that throws gets no destructor call, so each failure frees what is open so far,
  // the face before its library.
  auto fail = [&](const std::string& why) {
    if (impl_->face) FT_Done_Face(impl_->face);
    if (impl_->library) FT_Done_FreeType(impl_->library);
    delete impl_;
    return FontError(path + ": " + why);
  };
  if (FT_Init_FreeType(&impl_->library)) throw fail("FreeType does not start");
  if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face)) throw fail("not a font FreeType can read");
  if (FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixels))) throw fail("cannot be set to the cell size");
  // The em box fills the cell; the baseline divides it as the font's own
  // ascender and descender divide their sum.
  const FT_Face f = impl_->face;
  const double asc = f->ascender, desc = -static_cast<double>(f->descender);
  // FreeType's descender is negative below the baseline. With 24 pixels, ascender 880 and
  // descender -120, the baseline is row 21.
  baseline_ = asc + desc > 0 ? static_cast<int>(std::lround(pixels * asc / (asc + desc))) : pixels * 7 / 8;
}

OutlineFont::~OutlineFont() {
  FT_Done_Face(impl_->face);
  FT_Done_FreeType(impl_->library);
  delete impl_;
}

bool OutlineFont::Has(uint32_t code_point) const { return FT_Get_Char_Index(impl_->face, code_point) != 0; }

bool OutlineFont::Render(uint32_t code_point, Cell& cell) const {
  cell = Cell(pixels_, pixels_);
  const FT_UInt index = FT_Get_Char_Index(impl_->face, code_point);
  // Index 0 is the font's placeholder for missing characters, which must not pass as a real glyph.
  if (index == 0) return false;
  if (FT_Load_Glyph(impl_->face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) return false;
  const FT_GlyphSlot slot = impl_->face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO) return false;
  const int x0 = slot->bitmap_left;
  // bitmap_top counts upwards from the baseline, cell rows count downwards: baseline 21 and top 18
  // start at row 3.
  const int y0 = baseline_ - slot->bitmap_top;
  for (unsigned y = 0; y < bm.rows; ++y) {
    // The pitch can exceed the bytes the width needs, so rows cannot be stepped by width.
    const unsigned char* row = bm.buffer + static_cast<long>(y) * bm.pitch;
    for (unsigned x = 0; x < bm.width; ++x)
      if (row[x / 8] & (0x80 >> (x % 8))) cell.Set(x0 + static_cast<int>(x), y0 + static_cast<int>(y));
  }
  return true;
}

}  // namespace kvfont
