/*
 * Draws characters as outline glyphs into a PDF document through cairo and FreeType. Open has to
 * succeed before Glyph, ShowPage or Finish is called, since they use the context, surface and
 * faces it makes. Cairo hands the finished PDF bytes to WriteToFile whenever it likes, so a failed
 * write is kept in write_failed_ until Finish can report it.
 */
#include "output/pdf_canvas.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

namespace kv {
namespace {

// Cairo may keep a font face in its caches after the canvas lets it go, and
// reads the FreeType face under it until then: the face, and a reference to
// the FreeType library it belongs to, are released when cairo releases the
// font face.
struct FaceOwner {
  FT_Library Library;
  FT_Face Face;
};
// Cairo tells user data apart by the address of the key, not its contents, so one object with
// static storage serves both fonts.
const cairo_user_data_key_t kFaceOwnerKey{};

// The face goes before the library it belongs to. FT_Done_Library drops one reference here; the
// library itself goes with the last one.
void ReleaseFace(void* owner) {
  auto* o = static_cast<FaceOwner*>(owner);
  FT_Done_Face(o->Face);
  FT_Done_Library(o->Library);
  delete o;
}

class CairoCanvas final : public PdfCanvas {
 public:
  // Destroying a surface that was not finished makes cairo write the rest of the document, so the
  // File has to outlive the canvas. The library reference dropped last is the canvas's own; those
  // held by FaceOwner may last longer.
  ~CairoCanvas() override {
    if (context_) cairo_destroy(context_);
    if (surface_) cairo_surface_destroy(surface_);
    for (cairo_font_face_t* face : cairo_face_)
      if (face) cairo_font_face_destroy(face);
    if (library_) FT_Done_Library(library_);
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
      // Taken before the owner exists, because ReleaseFace gives one reference back whichever way
      // it is reached.
      FT_Reference_Library(library_);
      auto* owner = new FaceOwner{library_, face_[i]};
      // On failure cairo has not taken the owner, so ReleaseFace is called by hand, after the font
      // face that reads the FreeType face. The slot then looks like a missing font.
      if (cairo_font_face_set_user_data(cairo_face_[i], &kFaceOwnerKey, owner, ReleaseFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairo_face_[i]);
        ReleaseFace(owner);
        cairo_face_[i] = nullptr;
        face_[i] = nullptr;
      }
    }
    if (!face_[0] && !face_[1]) return font_paths[0];
    surface_ = cairo_pdf_surface_create_for_stream(WriteToFile, this, width_pt, height_pt);
    context_ = cairo_create(surface_);
    // A context made on a failed surface carries the surface's error, so one check covers both.
    if (cairo_status(context_) != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(cairo_status(context_));
    cairo_set_source_rgb(context_, 0, 0, 0);
    return "";
  }

  bool Glyph(char32_t cp, const std::string& utf8, int preferred, double x, double top, double em_w,
             double em_h) override {
    int which = -1;
    FT_UInt index = 0;
    // preferred must be 0 or 1, as 1 - preferred picks the other slot. FreeType's index 0 means
    // that the font lacks the character.
    for (int i : {preferred, 1 - preferred}) {
      if (face_[i] && (index = FT_Get_Char_Index(face_[i], cp)) != 0) {
        which = i;
        break;
      }
    }
    if (which < 0) return false;
    FT_Face face = face_[which];
    // The baseline's share of the em height. The descender is normally negative: ascender 880 and
    // descender -120 give 880 / 1000 = 0.88, so an em 24 points high at top 100 has its baseline
    // at 121.12.
    const double ascent = face->ascender - face->descender > 0
                              ? static_cast<double>(face->ascender) / (face->ascender - face->descender)
                              : 0.8;
    cairo_set_font_face(context_, cairo_face_[which]);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, em_w, em_h);
    cairo_set_font_matrix(context_, &m);
    cairo_glyph_t glyph{index, x, top + em_h * ascent};
    // One cluster ties all the UTF-8 bytes to the one glyph, which lets cairo record the text
    // behind it for selecting and searching.
    cairo_text_cluster_t cluster{static_cast<int>(utf8.size()), 1};
    cairo_show_text_glyphs(context_, utf8.data(), static_cast<int>(utf8.size()), &glyph, 1, &cluster, 1,
                           static_cast<cairo_text_cluster_flags_t>(0));
    return true;
  }

  void ShowPage() override { cairo_show_page(context_); }

  std::string Finish() override {
    // Finishing flushes what cairo still holds through WriteToFile, so both error sources are read
    // only afterwards.
    cairo_surface_finish(surface_);
    const cairo_status_t status = cairo_surface_status(surface_);
    if (write_failed_) return "write";
    if (status != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(status);
    return "";
  }

 private:
  static cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<CairoCanvas*>(closure);
    // A short write counts as a failure too.
    if (self->out_->Write(data, length) != static_cast<long>(length)) {
      self->write_failed_ = true;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }

  FT_Library library_ = nullptr;
  FT_Face face_[2] = {nullptr, nullptr};  // simplified, traditional; cairo_face_ owns them
  cairo_font_face_t* cairo_face_[2] = {nullptr, nullptr};
  cairo_surface_t* surface_ = nullptr;
  cairo_t* context_ = nullptr;
  File* out_ = nullptr;
  bool write_failed_ = false;
};

PdfCanvas* MakeCairoCanvas() { return new CairoCanvas(); }

}  // namespace
}  // namespace kv

// Unmangled, so that it can be looked up by the text in kPdfModuleEntry. It returns the maker, not
// a canvas; the caller makes a second call and owns the result.
extern "C" kv::PdfCanvasMaker kv_pdf_canvas() { return kv::MakeCairoCanvas; }
