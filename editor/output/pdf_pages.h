// A print job written as PDF: every glyph the printing engine placed is drawn
// in its cell with an outline CJK font (AR PL SungtiL GB, and Mingti for the
// traditional forms), so the text can be selected and searched. Pages have
// the driver's paper size.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/config_areas.h"
#include "output/pdf_canvas.h"
#include "output/print_engine.h"
#include "platform/host.h"

namespace kv {

inline constexpr const char* kSimplifiedOutlineFont = "/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf";
inline constexpr const char* kTraditionalOutlineFont = "/usr/share/fonts/truetype/arphic-bsmi00lp/bsmi00lp.ttf";

// Why no PDF pages can be made (the module cannot be opened); empty when
// they can. Asked before the output file is made, so that an old file of
// that name is not emptied for nothing.
std::string PdfModuleFault();

class PdfPages final : public PageListener {
 public:
  // Writes into out as the pages are finished. font_dir holds
  // fanti-forms.txt, which says what each traditional glyph shows.
  PdfPages(const PrinterDriver& driver, Host& machine, const std::string& font_dir, File& out);
  ~PdfPages() override;
  PdfPages(const PdfPages&) = delete;
  PdfPages& operator=(const PdfPages&) = delete;

  // False (with Error) when the document cannot be made: no outline font,
  // or no PDF module.
  bool Ready() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

  void Line(int vertical_position, int left_offset, const std::vector<PlacedGlyph>& glyphs) override;
  void PageFinished() override;
  // Ends the document; false when it could not be written.
  bool Finish();

  // Paper size in points.
  double WidthPoints() const { return width_pt_; }
  double HeightPoints() const { return height_pt_; }

 private:
  void LoadTraditionalForms(Host& machine, const std::string& font_dir);
  char32_t CodePoint(const PlacedGlyph& g) const;

  PrinterKind kind_;
  PaperGeometry geometry_;
  double width_pt_ = 0, height_pt_ = 0;
  std::unique_ptr<PdfCanvas> canvas_;
  std::unordered_map<uint16_t, char32_t> traditional_forms_;
  std::string error_;
  bool page_drawn_ = false;
  int pages_ = 0;
};

}  // namespace kv
