#include "output/pdf_canvas.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace kv {
namespace {

class CairoCanvas final : public PdfCanvas {
 public:
  ~CairoCanvas() override {
    if (context_) cairo_destroy(context_);
    if (surface_) cairo_surface_destroy(surface_);
    for (int i = 0; i < 2; ++i) {
      if (cairo_face_[i]) cairo_font_face_destroy(cairo_face_[i]);
      if (face_[i]) FT_Done_Face(face_[i]);
    }
    if (library_) FT_Done_FreeType(library_);
  }

  std::string Open(const char* const font_paths[2], double width_pt, double height_pt, File& out) override {
    out_ = &out;
    if (FT_Init_FreeType(&library_) != 0) return "FreeType";
    for (int i = 0; i < 2; ++i) {
      if (FT_New_Face(library_, font_paths[i], 0, &face_[i]) != 0) {
        face_[i] = nullptr;
        continue;
      }
      cairo_face_[i] = cairo_ft_font_face_create_for_ft_face(face_[i], 0);
    }
    if (!face_[0] && !face_[1]) return font_paths[0];
    surface_ = cairo_pdf_surface_create_for_stream(WriteToFile, this, width_pt, height_pt);
    context_ = cairo_create(surface_);
    if (cairo_status(context_) != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(cairo_status(context_));
    cairo_set_source_rgb(context_, 0, 0, 0);
    return "";
  }

  bool Glyph(char32_t cp, const std::string& utf8, int preferred, double x, double top, double em_w,
             double em_h) override {
    int which = -1;
    FT_UInt index = 0;
    for (int i : {preferred, 1 - preferred}) {
      if (face_[i] && (index = FT_Get_Char_Index(face_[i], cp)) != 0) {
        which = i;
        break;
      }
    }
    if (which < 0) return false;
    FT_Face face = face_[which];
    const double ascent = face->ascender - face->descender > 0
                              ? static_cast<double>(face->ascender) / (face->ascender - face->descender)
                              : 0.8;
    cairo_set_font_face(context_, cairo_face_[which]);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, em_w, em_h);
    cairo_set_font_matrix(context_, &m);
    cairo_glyph_t glyph{index, x, top + em_h * ascent};
    cairo_text_cluster_t cluster{static_cast<int>(utf8.size()), 1};
    cairo_show_text_glyphs(context_, utf8.data(), static_cast<int>(utf8.size()), &glyph, 1, &cluster, 1,
                           static_cast<cairo_text_cluster_flags_t>(0));
    return true;
  }

  void ShowPage() override { cairo_show_page(context_); }

  std::string Finish() override {
    cairo_surface_finish(surface_);
    const cairo_status_t status = cairo_surface_status(surface_);
    if (write_failed_) return "write";
    if (status != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(status);
    return "";
  }

 private:
  static cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<CairoCanvas*>(closure);
    if (self->out_->Write(data, length) != static_cast<long>(length)) {
      self->write_failed_ = true;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }

  FT_Library library_ = nullptr;
  FT_Face face_[2] = {nullptr, nullptr};  // simplified, traditional
  cairo_font_face_t* cairo_face_[2] = {nullptr, nullptr};
  cairo_surface_t* surface_ = nullptr;
  cairo_t* context_ = nullptr;
  File* out_ = nullptr;
  bool write_failed_ = false;
};

PdfCanvas* MakeCairoCanvas() { return new CairoCanvas(); }

}  // namespace
}  // namespace kv

extern "C" kv::PdfCanvasMaker kv_pdf_canvas() { return kv::MakeCairoCanvas; }
