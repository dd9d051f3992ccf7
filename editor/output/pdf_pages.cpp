/*
 * Turns the lines of glyphs reported by the printing engine into PDF pages, changing dots and
 * vertical units to points and character codes to Unicode. The constructor opens the module and
 * the canvas; after that Line and PageFinished follow the engine, and Finish closes the document.
 * An empty error_ is what lets drawing go on, so a failed start turns the later calls into no-ops.
 */
#include "output/pdf_pages.h"

#include <cstdio>
#include <cstdlib>

#include "platform/charset.h"
#include "platform/modules.h"

namespace kv {

namespace {

// Vertical units a glyph's dots cover: 16 rows of the 9-pin printer in two
// bands 23 units apart, 24 rows of one unit on the others.
int GlyphUnits(PrinterKind kind) { return kind == PrinterKind::kNinePin ? 47 : 24; }

}  // namespace

std::string PdfModuleFault() {
  std::string error;
  ModuleEntry(kPdfModuleName, kPdfModuleEntry, &error);
  return error;
}

PdfPages::PdfPages(const PrinterDriver& driver, Host& machine, const std::string& font_dir, File& out)
    : kind_(KindOf(driver)), geometry_(GeometryOf(kind_)) {
  // PaperWidth counts full-width characters and PaperLength lines of 30 units, as in the engine.
  // With 40 characters of 24 dots at 180 dots per inch the width is 72 * 40 * 24 / 180 = 384
  // points.
  width_pt_ = 72.0 * driver.PaperWidth * geometry_.FullWidth / geometry_.DotsPerInch;
  height_pt_ = 72.0 * driver.PaperLength * 30 / geometry_.UnitsPerInch;
  const auto make = reinterpret_cast<PdfCanvasMaker (*)()>(ModuleEntry(kPdfModuleName, kPdfModuleEntry, &error_));
  // canvas_ stays null here, so error_ must hold a reason by now: Ready looks at nothing else.
  if (!make) return;
  // The first call gets the maker from the module, the second makes the canvas.
  canvas_.reset(make()());
  const char* const paths[2] = {kSimplifiedOutlineFont, kTraditionalOutlineFont};
  error_ = canvas_->Open(paths, width_pt_, height_pt_, out);
  LoadTraditionalForms(machine, font_dir);
}

PdfPages::~PdfPages() = default;

void PdfPages::LoadTraditionalForms(Host& machine, const std::string& font_dir) {
  auto file = machine.Open(font_dir + "/fanti-forms.txt", OpenFor::kRead, FileMode::kText);
  // Without the table CodePoint falls back to GbToUnicode for traditional glyphs.
  if (!file) return;
  std::string text;
  char buf[4096];
  for (long n; (n = file->Read(buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  size_t p = 0;
  while (p < text.size()) {
    size_t end = text.find('\n', p);
    if (end == std::string::npos) end = text.size();
    unsigned gb = 0, cp = 0;
    // "B0A1 U+554A" stores 0x554A under 0xB0A1. %4X reads at most four digits, so the key fits 16
    // bits; a later entry for the same code replaces the earlier one.
    if (std::sscanf(text.c_str() + p, "%4X U+%X", &gb, &cp) == 2) traditional_forms_[static_cast<uint16_t>(gb)] = cp;
    p = end + 1;
  }
}

// The table key is the two bytes with the lead byte high, as LoadTraditionalForms stores it.
// Half-width bytes go through code page 437, with 0 shown as a space.
char32_t PdfPages::CodePoint(const PlacedGlyph& g) const {
  if (!g.Hanzi) return g.B1 == 0 ? U' ' : Cp437ToUnicode(g.B1);
  if (g.Traditional) {
    auto it = traditional_forms_.find(static_cast<uint16_t>(g.B1 << 8 | g.B2));
    if (it != traditional_forms_.end()) return it->second;
  }
  return GbToUnicode(g.B1, g.B2);
}

void PdfPages::Line(int vertical_position, int left_offset, const std::vector<PlacedGlyph>& glyphs) {
  if (!Ready()) return;
  const double dot_pt = 72.0 / geometry_.DotsPerInch;
  const double unit_pt = 72.0 / geometry_.UnitsPerInch;
  // Cells have the height the printed dots would cover, so the PDF keeps the proportions of the
  // paper.
  const double em_h = GlyphUnits(kind_) * unit_pt;
  std::string utf8;
  for (const PlacedGlyph& g : glyphs) {
    const char32_t cp = CodePoint(g);
    // Nothing is drawn for code point 0, and it does not mark the page as used.
    if (cp == 0) continue;
    utf8.clear();
    AppendUtf8(utf8, cp);
    // The set's own font first, the other one for what it lacks.
    if (canvas_->Glyph(cp, utf8, g.Traditional ? 1 : 0, (left_offset + g.X) * dot_pt, vertical_position * unit_pt,
                       geometry_.FullWidth * g.FontSize * dot_pt, em_h))
      page_drawn_ = true;
  }
}

void PdfPages::PageFinished() {
  if (!Ready()) return;
  canvas_->ShowPage();
  // From here on, only a newly drawn glyph makes Finish add another page.
  page_drawn_ = false;
  ++pages_;
}

bool PdfPages::Finish() {
  if (!Ready()) return false;
  // A job that printed nothing still makes a document of one blank page.
  if (page_drawn_ || pages_ == 0) PageFinished();
  // The result goes into error_, so after a failure Ready is false and Error gives the reason.
  error_ = canvas_->Finish();
  return error_.empty();
}

}  // namespace kv
