/*
 * Turns the printer bytes of a job into bitmaps that can be compared dot by dot with a drawn page.
 * Both decoders walk the string with an index, keep head position and modes in local variables and
 * set ink through Bitmap::Set, which grows the bitmap as needed. What they cannot interpret goes
 * into problems, and some of it ends the decoding early, so look there before the pages.
 * FirstDifference compares through Get, for which everything outside a bitmap is paper.
 */
#include "printer_oracle.h"

#include <algorithm>
#include <cstdlib>

namespace kvtest {

// width and height are the room set aside, not the extent of the ink: a dot at x = 100 in a bitmap
// 100 wide makes it 150 wide. Negative positions are dropped.
void Bitmap::Set(int x, int y) {
  if (x < 0 || y < 0) return;
  if (x >= width || y >= height) {
    // Grown by halves again, so a page drawn row by row is not copied per row.
    const int w = x >= width ? std::max(x + 1, width + width / 2) : width;
    const int h = y >= height ? std::max(y + 1, height + height / 2) : height;
    std::vector<uint8_t> grown(static_cast<size_t>(w) * h, 0);
    // The row length changes with the width, so the old rows must be copied one at a time to their
    // new starts.
    for (int r = 0; r < height; ++r)
      std::copy_n(dots.begin() + static_cast<long>(r) * width, width, grown.begin() + static_cast<long>(r) * w);
    dots.swap(grown);
    width = w;
    height = h;
  }
  dots[static_cast<size_t>(y) * width + x] = 1;
}

bool Bitmap::Get(int x, int y) const {
  return x >= 0 && y >= 0 && x < width && y < height && dots[static_cast<size_t>(y) * width + x];
}

int Bitmap::Ink() const { return static_cast<int>(std::count(dots.begin(), dots.end(), 1)); }

Bitmap Bitmap::Slice(int top, int rows) const {
  Bitmap b;
  for (int y = std::max(top, 0); y < std::min(height, top + rows); ++y)
    for (int x = 0; x < width; ++x)
      if (Get(x, y)) b.Set(x, y - top);
  return b;
}

std::string FirstDifference(const Bitmap& expected, const Bitmap& got) {
  const int w = std::max(expected.width, got.width), h = std::max(expected.height, got.height);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (expected.Get(x, y) != got.Get(x, y))
        return std::to_string(x) + "," + std::to_string(y) + " expected " + (expected.Get(x, y) ? "ink" : "paper") +
               " got " + (got.Get(x, y) ? "ink" : "paper");
  return "";
}

namespace {

// -1 marks the end of the data, as no real byte can equal it; a zero would pass for data.
int Byte(const std::string& s, size_t i) { return i < s.size() ? static_cast<uint8_t>(s[i]) : -1; }

}  // namespace

Decoded DecodeEscP(const std::string& s, bool nine_pin, int start_y) {
  Decoded d;
  d.pages.emplace_back();
  Bitmap& paper = d.pages.back();
  const int default_spacing = nine_pin ? 36 : 30;  // 1/6 inch
  int spacing = default_spacing;
  bool letter_quality = false;
  // 1/360 inch holds the units of the moves whole: 1/60 is 6, 1/120 is 3 and 1/180 is 2.
  long x360 = 0;  // horizontal position in 1/360 inch
  int y = start_y;
  for (size_t i = 0; i < s.size();) {
    const int b = Byte(s, i);
    if (b == 0x0D) { x360 = 0; ++i; continue; }
    if (b == 0x0A) { y += spacing; ++i; continue; }
    if (b == 0x0C) { ++d.form_feeds; ++i; continue; }
    if (b != 0x1B) {
      d.problems.push_back("text byte " + std::to_string(b) + " at " + std::to_string(i));
      ++i;
      continue;
    }
    const int c = Byte(s, i + 1);
    switch (c) {
      // Reset returns the head to the left but leaves the paper where it is.
      case '@': spacing = default_spacing; letter_quality = false; x360 = 0; ++d.resets; i += 2; break;
      case 'x': letter_quality = Byte(s, i + 2) & 1; i += 3; break;
      case '3': spacing = Byte(s, i + 2); i += 3; break;
      case 'J': y += Byte(s, i + 2); i += 3; break;
      case '$': x360 = (Byte(s, i + 2) + 256L * Byte(s, i + 3)) * 6; i += 4; break;
      case '\\': {
        // The distance is a signed 16-bit number, low byte first: F0 FF is -16, which moves 48/360
        // inch left in draft and 32/360 in letter quality.
        const int v = static_cast<int16_t>(Byte(s, i + 2) | Byte(s, i + 3) << 8);
        x360 += static_cast<long>(v) * (letter_quality ? 2 : 3);
        i += 4;
        break;
      }
      case '*': {
        const int m = Byte(s, i + 2);
        const int columns = Byte(s, i + 3) + 256 * Byte(s, i + 4);
        i += 5;
        int dpi = 0, bytes_per_column = 0, pitch = 0;
        if (m == 1 && nine_pin) dpi = 120, bytes_per_column = 1, pitch = 3;
        else if (m == 39 && !nine_pin) dpi = 180, bytes_per_column = 3, pitch = 1;
        // Without a known mode the length of the data is unknown too, and the next command cannot
        // be found. final_y keeps its 0 on this way out.
        if (!dpi) {
          d.problems.push_back("bit image mode " + std::to_string(m));
          return d;
        }
        const int x0 = static_cast<int>(x360 * dpi / 360);
        for (int col = 0; col < columns; ++col)
          for (int k = 0; k < bytes_per_column; ++k) {
            const int data = Byte(s, i + static_cast<size_t>(col * bytes_per_column + k));
            if (data < 0) {
              d.problems.push_back("bit image cut short");
              return d;
            }
            // The high bit is the top dot: with three bytes a column the lowest bit of the last is
            // row 23, while on 9-pin paper the lowest bit is 21 units down.
            for (int bit = 0; bit < 8; ++bit)
              if (data & (0x80 >> bit)) paper.Set(x0 + col, y + (8 * k + bit) * pitch);
          }
        i += static_cast<size_t>(columns * bytes_per_column);
        // The head ends right of the image: 12 columns at 180 dpi advance it by 24.
        x360 += static_cast<long>(columns) * 360 / dpi;
        break;
      }
      default:
        d.problems.push_back("ESC " + std::to_string(c));
        i += 2;
    }
  }
  d.final_y = y;
  return d;
}

Decoded DecodePcl(const std::string& s) {
  Decoded d;
  d.pages.emplace_back();
  int resolution = 75;
  long cursor_x = 0, cursor_y = 0;  // 1/300 inch
  bool raster = false;
  long raster_x = 0;
  for (size_t i = 0; i < s.size();) {
    const int b = Byte(s, i);
    if (b == 0x0C) {
      ++d.form_feeds;
      // A page is opened after each eject, so the last one is there even when nothing follows.
      // cursor_x and the raster state carry over.
      d.pages.emplace_back();
      cursor_y = 0;
      ++i;
      continue;
    }
    if (b != 0x1B) {
      d.problems.push_back("text byte " + std::to_string(b) + " at " + std::to_string(i));
      ++i;
      continue;
    }
    const int c = Byte(s, i + 1);
    if (c == 'E') {
      ++d.resets;
      resolution = 75;
      cursor_x = cursor_y = 0;
      raster = false;
      i += 2;
      continue;
    }
    if (c != '*') {
      d.problems.push_back("ESC " + std::to_string(c));
      i += 2;
      continue;
    }
    const char group = static_cast<char>(Byte(s, i + 2));
    size_t p = i + 3;
    // One or more values, each ended by a letter; a lower-case one chains on.
    for (;;) {
      bool sign = false;
      long value = 0;
      // A sign makes the move relative, even a plus: +10 adds 10 where a bare 10 goes to position
      // 10.
      if (Byte(s, p) == '+' || Byte(s, p) == '-') sign = true;
      const size_t begin = p;
      if (sign) ++p;
      while (Byte(s, p) >= '0' && Byte(s, p) <= '9') value = value * 10 + (Byte(s, p++) - '0');
      if (Byte(s, begin) == '-') value = -value;
      // At the end of the data term is -1, which is no lower-case letter, so the chain ends and
      // then the outer loop.
      const int term = Byte(s, p++);
      const char command = static_cast<char>(term >= 'a' && term <= 'z' ? term - 32 : term);
      if (group == 't' && command == 'R') {
        resolution = static_cast<int>(value);
      } else if (group == 'p' && command == 'X') {
        cursor_x = sign ? cursor_x + value : value;
      } else if (group == 'p' && command == 'Y') {
        cursor_y = sign ? cursor_y + value : value;
      } else if (group == 'r' && command == 'A') {
        raster = true;
        raster_x = value == 1 ? cursor_x : 0;
      } else if (group == 'r' && (command == 'B' || command == 'C')) {
        raster = false;
      } else if (group == 'b' && command == 'W') {
        if (!raster) d.problems.push_back("raster data outside raster graphics");
        // Cursor units to a raster dot: at 150 dpi it is 2, so cursor_y 120 is row 60 and each
        // raster row moves the cursor down by 2.
        const int scale = 300 / resolution;
        const int x0 = static_cast<int>(raster_x / scale), y0 = static_cast<int>(cursor_y / scale);
        for (long k = 0; k < value; ++k) {
          const int data = Byte(s, p + static_cast<size_t>(k));
          if (data < 0) {
            d.problems.push_back("raster row cut short");
            return d;
          }
          for (int bit = 0; bit < 8; ++bit)
            if (data & (0x80 >> bit)) d.pages.back().Set(x0 + static_cast<int>(k) * 8 + bit, y0);
        }
        // The data comes right after the letter and has to be skipped before the next value is
        // read, as its bytes may look like commands.
        p += static_cast<size_t>(value);
        cursor_y += scale;
      } else {
        d.problems.push_back(std::string("ESC * ") + group + std::to_string(value) + static_cast<char>(term));
      }
      if (!(term >= 'a' && term <= 'z')) break;
    }
    i = p;
  }
  return d;
}

}  // namespace kvtest
