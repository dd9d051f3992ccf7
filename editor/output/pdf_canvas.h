// The outline-font drawing of a PDF print job. It is done with cairo and
// FreeType in a module of its own (kvcga-pdf.so, from output/pdf/), opened
// only when a job is printed as PDF, so that the editor starts without
// loading cairo and the libraries under it. The module takes nothing from
// the editor but the File it writes to.
#pragma once

#include <cstddef>
#include <string>

#include "platform/host.h"

namespace kv {

class PdfCanvas {
 public:
  virtual ~PdfCanvas() = default;
  // Opens the fonts (simplified, traditional: either may be missing) and
  // starts a document of pages width_pt x height_pt written to out. "" when
  // ready, else what failed.
  virtual std::string Open(const char* const font_paths[2], double width_pt, double height_pt, File& out) = 0;
  // Draws the character cp (its UTF-8 text utf8) from the font preferred
  // (0 simplified, 1 traditional; the other one for what it lacks), an em of
  // em_w x em_h points with its top left corner at (x, top). False when
  // neither font has it.
  virtual bool Glyph(char32_t cp, const std::string& utf8, int preferred, double x, double top, double em_w,
                     double em_h) = 0;
  virtual void ShowPage() = 0;
  // Ends the document: "" when it was written, else what failed.
  virtual std::string Finish() = 0;
};

// The module's one exported function.
inline constexpr char kPdfModuleName[] = "kvcga-pdf.so";
inline constexpr char kPdfModuleEntry[] = "kv_pdf_canvas";
using PdfCanvasMaker = PdfCanvas* (*)();

}  // namespace kv
