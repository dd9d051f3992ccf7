// The tests' own reading of printer data, written from the public ESC/P and
// PCL command references and nothing of the editor: it turns the bytes a job
// sent back into page bitmaps, as the printer would put dots on paper.
//
// ESC/P (9-pin and 24-pin): ESC @ reset, ESC x n letter quality, ESC 3 n line
// spacing (n/216 inch on 9-pin printers, n/180 on 24-pin), CR, LF, FF,
// ESC J n, ESC \ relative position (1/120 inch in draft, 1/180 in letter
// quality), ESC $ absolute position (1/60), ESC * m nL nH bit image (m 1:
// 120 dpi, 8 dots a column at 1/72 inch; m 39: 180 dpi, 24 dots at 1/180).
// Paper is one continuous roll: rows are vertical units, columns dots.
//
// PCL: ESC E reset, ESC * t # R raster resolution, ESC * p # X / Y cursor in
// 1/300 inch (signed = relative), ESC * r # A start raster (1 = at the cursor,
// 0 = at the left edge), ESC * b # W one raster row, ESC * r B / C end, FF ejects
// the page. Rows and columns are raster dots of the resolution.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvtest {

struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> dots;  // one byte a dot, 1 = ink
  void Set(int x, int y);
  bool Get(int x, int y) const;
  int Ink() const;  // dots set
  // Rows [top, top + rows) as a bitmap of their own.
  Bitmap Slice(int top, int rows) const;
};

struct Decoded {
  std::vector<Bitmap> pages;      // ESC/P: one roll; PCL: one per ejected page (and what follows)
  int resets = 0;                 // ESC @ or ESC E
  int form_feeds = 0;
  std::vector<std::string> problems;  // bytes the printer would have printed as text, unknown commands
  int final_y = 0;                // ESC/P: the paper position at the end, in vertical units
};

// start_y: where the paper stands when the job starts, in vertical units.
Decoded DecodeEscP(const std::string& bytes, bool nine_pin, int start_y = 0);
Decoded DecodePcl(const std::string& bytes);

// The first dot where two bitmaps differ (inside the larger of the two), as
// "x,y expected E got G", or "" when they are the same.
std::string FirstDifference(const Bitmap& expected, const Bitmap& got);

}  // namespace kvtest
