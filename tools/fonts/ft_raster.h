// Rasterises outline (TrueType) fonts into square one-bit cells.
#pragma once

#include <cstdint>
#include <string>

#include "cell.h"

namespace kvfont {

class OutlineFont {
 public:
  // Opens the font for cells of `pixels` x `pixels`. Throws FontError.
  OutlineFont(const std::string& path, int pixels);
  ~OutlineFont();
  OutlineFont(const OutlineFont&) = delete;
  OutlineFont& operator=(const OutlineFont&) = delete;

  bool Has(uint32_t code_point) const;
  // Draws the character into a fresh cell; false when the font lacks it.
  bool Render(uint32_t code_point, Cell& cell) const;
  int baseline() const { return baseline_; }

 private:
  struct Impl;
  Impl* impl_;
  int pixels_;
  int baseline_;
};

}  // namespace kvfont
