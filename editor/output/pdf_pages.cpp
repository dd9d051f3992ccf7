#include "output/pdf_pages.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>

#include "platform/charset.h"

namespace kv {

struct PdfPages::Faces {
  FT_Library Library = nullptr;
  FT_Face Face[2] = {nullptr, nullptr};  // simplified, traditional
  cairo_font_face_t* CairoFace[2] = {nullptr, nullptr};
  cairo_surface_t* Surface = nullptr;
  cairo_t* Context = nullptr;
  File* Out = nullptr;
  bool WriteFailed = false;

  ~Faces() {
    if (Context) cairo_destroy(Context);
    if (Surface) cairo_surface_destroy(Surface);
    for (int i = 0; i < 2; ++i) {
      if (CairoFace[i]) cairo_font_face_destroy(CairoFace[i]);
      if (Face[i]) FT_Done_Face(Face[i]);
    }
    if (Library) FT_Done_FreeType(Library);
  }
};

namespace {

cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
  auto* faces = static_cast<PdfPages::Faces*>(closure);
  if (faces->Out->Write(data, length) != static_cast<long>(length)) {
    faces->WriteFailed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// Vertical units a glyph's dots cover: 16 rows of the 9-pin printer in two
// bands 23 units apart, 24 rows of one unit on the others.
int GlyphUnits(PrinterKind kind) { return kind == PrinterKind::kNinePin ? 47 : 24; }

}  // namespace

PdfPages::PdfPages(const PrinterDriver& driver, Host& machine, const std::string& font_dir, File& out)
    : kind_(KindOf(driver)), geometry_(GeometryOf(kind_)), faces_(std::make_unique<Faces>()) {
  width_pt_ = 72.0 * driver.PaperWidth * geometry_.FullWidth / geometry_.DotsPerInch;
  height_pt_ = 72.0 * driver.PaperLength * 30 / geometry_.UnitsPerInch;
  Faces& f = *faces_;
  f.Out = &out;
  if (FT_Init_FreeType(&f.Library) != 0) {
    error_ = "FreeType";
    return;
  }
  const char* paths[2] = {kSimplifiedOutlineFont, kTraditionalOutlineFont};
  for (int i = 0; i < 2; ++i) {
    if (FT_New_Face(f.Library, paths[i], 0, &f.Face[i]) != 0) {
      f.Face[i] = nullptr;
      continue;
    }
    f.CairoFace[i] = cairo_ft_font_face_create_for_ft_face(f.Face[i], 0);
  }
  if (!f.Face[0] && !f.Face[1]) {
    error_ = kSimplifiedOutlineFont;
    return;
  }
  f.Surface = cairo_pdf_surface_create_for_stream(WriteToFile, faces_.get(), width_pt_, height_pt_);
  f.Context = cairo_create(f.Surface);
  if (cairo_status(f.Context) != CAIRO_STATUS_SUCCESS) error_ = cairo_status_to_string(cairo_status(f.Context));
  cairo_set_source_rgb(f.Context, 0, 0, 0);
  LoadTraditionalForms(machine, font_dir);
}

PdfPages::~PdfPages() = default;

void PdfPages::LoadTraditionalForms(Host& machine, const std::string& font_dir) {
  auto file = machine.Open(font_dir + "/fanti-forms.txt", OpenFor::kRead, FileMode::kText);
  if (!file) return;
  std::string text;
  char buf[4096];
  for (long n; (n = file->Read(buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  size_t p = 0;
  while (p < text.size()) {
    size_t end = text.find('\n', p);
    if (end == std::string::npos) end = text.size();
    unsigned gb = 0, cp = 0;
    if (std::sscanf(text.c_str() + p, "%4X U+%X", &gb, &cp) == 2) traditional_forms_[static_cast<uint16_t>(gb)] = cp;
    p = end + 1;
  }
}

char32_t PdfPages::CodePoint(const PlacedGlyph& g) const {
  if (!g.Hanzi) return g.B1 == 0 ? U' ' : Cp437ToUnicode(g.B1);
  if (g.Traditional) {
    auto it = traditional_forms_.find(static_cast<uint16_t>(g.B1 << 8 | g.B2));
    if (it != traditional_forms_.end()) return it->second;
  }
  const std::string utf8 = GbToUtf8(g.B1, g.B2);
  if (utf8.empty()) return 0;
  // One UTF-8 character back to its code point.
  const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
  if (u[0] < 0x80) return u[0];
  if (u[0] < 0xE0) return (u[0] & 0x1Fu) << 6 | (u[1] & 0x3Fu);
  if (u[0] < 0xF0) return (u[0] & 0x0Fu) << 12 | (u[1] & 0x3Fu) << 6 | (u[2] & 0x3Fu);
  return (u[0] & 0x07u) << 18 | (u[1] & 0x3Fu) << 12 | (u[2] & 0x3Fu) << 6 | (u[3] & 0x3Fu);
}

void PdfPages::Line(int vertical_position, int left_offset, const std::vector<PlacedGlyph>& glyphs) {
  if (!Ready()) return;
  Faces& f = *faces_;
  const double dot_pt = 72.0 / geometry_.DotsPerInch;
  const double unit_pt = 72.0 / geometry_.UnitsPerInch;
  const double em_h = GlyphUnits(kind_) * unit_pt;
  for (const PlacedGlyph& g : glyphs) {
    const char32_t cp = CodePoint(g);
    if (cp == 0) continue;
    // The set's own font first, the other one for what it lacks.
    const int first = g.Traditional ? 1 : 0;
    int which = -1;
    FT_UInt index = 0;
    for (int i : {first, 1 - first}) {
      if (f.Face[i] && (index = FT_Get_Char_Index(f.Face[i], cp)) != 0) {
        which = i;
        break;
      }
    }
    if (which < 0) continue;
    const double em_w = geometry_.FullWidth * g.FontSize * dot_pt;
    FT_Face face = f.Face[which];
    const double ascent = face->ascender - face->descender > 0
                              ? static_cast<double>(face->ascender) / (face->ascender - face->descender)
                              : 0.8;
    cairo_set_font_face(f.Context, f.CairoFace[which]);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, em_w, em_h);
    cairo_set_font_matrix(f.Context, &m);
    cairo_glyph_t glyph{index, (left_offset + g.X) * dot_pt, vertical_position * unit_pt + em_h * ascent};
    std::string utf8;
    AppendUtf8(utf8, cp);
    cairo_text_cluster_t cluster{static_cast<int>(utf8.size()), 1};
    cairo_show_text_glyphs(f.Context, utf8.data(), static_cast<int>(utf8.size()), &glyph, 1, &cluster, 1,
                           static_cast<cairo_text_cluster_flags_t>(0));
    page_drawn_ = true;
  }
}

void PdfPages::PageFinished() {
  if (!Ready()) return;
  cairo_show_page(faces_->Context);
  page_drawn_ = false;
  ++pages_;
}

bool PdfPages::Finish() {
  if (!Ready()) return false;
  Faces& f = *faces_;
  // A job that printed nothing still makes a document of one blank page.
  if (page_drawn_ || pages_ == 0) PageFinished();
  cairo_surface_finish(f.Surface);
  const cairo_status_t status = cairo_surface_status(f.Surface);
  if (f.WriteFailed || status != CAIRO_STATUS_SUCCESS) {
    error_ = f.WriteFailed ? "write" : cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace kv
