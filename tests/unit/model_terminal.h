// A small model of a terminal for the terminal front end's tests: it keeps
// the grid of cells that the editor's bytes draw, moves its cursor as the
// sequences the editor sends say (positions, relative moves, carriage return,
// line feed, backspace, erasing to the end of the line or the whole screen),
// answers cursor position reports, and can be set to draw the characters of
// ambiguous width in two columns, as terminals set up for East Asian text do.
// Writing over either half of a wide character blanks both, as real
// terminals do.
#pragma once

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kvtest {

inline char32_t DecodeUtf8(const std::string& s, size_t* i) {
  const auto b = static_cast<unsigned char>(s[*i]);
  const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  char32_t c = len == 1 ? b : b & (0x7F >> len);
  for (size_t k = 1; k < len && *i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[*i + k]) & 0x3F);
  *i += len;
  return c;
}

// Columns as the C library of a UTF-8 locale counts them (ambiguous ones as
// one), and as a terminal set up for East Asian text draws them: every other
// character the library counts as one but ASCII and braille as two.
inline int ModelColumns(char32_t c, bool ambiguous_wide) {
  if (c < 0x80) return 1;
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  locale_t before = uselocale(utf8);
  const int w = wcwidth(static_cast<wchar_t>(c));
  uselocale(before);
  if (w == 2) return 2;
  const bool braille = c >= 0x2800 && c <= 0x28FF;
  return ambiguous_wide && !braille ? 2 : 1;
}

class ModelTerminal {
 public:
  ModelTerminal(int rows, int cols, bool ambiguous_wide, bool answers)
      : rows_(rows), cols_(cols), wide_(ambiguous_wide), answers_(answers),
        grid_(rows, std::vector<std::string>(cols, " ")), reverse_(rows, std::vector<bool>(cols, false)) {}

  // Takes the editor's output; returns what the terminal answers.
  std::string Feed(const std::string& bytes) {
    pending_ += bytes;
    std::string replies;
    size_t i = 0;
    while (i < pending_.size()) {
      const char c = pending_[i];
      if (c == '\x1b') {
        if (i + 1 >= pending_.size()) break;
        if (pending_[i + 1] != '[') {
          i += 2;  // ESC = and ESC >: keypad modes
          continue;
        }
        size_t end = i + 2;
        while (end < pending_.size() && !(pending_[end] >= 0x40 && pending_[end] <= 0x7E)) ++end;
        if (end >= pending_.size()) break;
        Control(pending_.substr(i + 2, end - i - 2), pending_[end], &replies);
        i = end + 1;
      } else if (c == '\r') {
        col_ = 0, ++i;
      } else if (c == '\n') {
        row_ = std::min(row_ + 1, rows_ - 1), ++i;
      } else if (c == '\b') {
        col_ = std::max(col_ - 1, 0), ++i;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        ++i;  // the bell
      } else {
        const size_t start = i;
        const size_t len = static_cast<unsigned char>(c) < 0x80 ? 1 : static_cast<unsigned char>(c) < 0xE0 ? 2
                           : static_cast<unsigned char>(c) < 0xF0                                    ? 3
                                                                                                      : 4;
        if (i + len > pending_.size()) break;
        const char32_t ch = DecodeUtf8(pending_, &i);
        Put(pending_.substr(start, i - start), ModelColumns(ch, wide_));
      }
    }
    pending_.erase(0, i);
    return replies;
  }

  // The characters of row r by the column each begins in (blanks left out).
  std::map<int, std::string> Cells(int r) const {
    std::map<int, std::string> cells;
    for (int c = 0; c < cols_; ++c)
      if (grid_[r][c] != " " && !grid_[r][c].empty()) cells[c] = grid_[r][c];
    return cells;
  }
  std::string Text(int r) const {
    std::string text;
    for (const auto& cell : grid_[r]) text += cell;
    return text;
  }
  // What column c of row r holds: a character, " ", or "" for the right
  // half of a wide one; and whether it is in reverse video.
  const std::string& At(int r, int c) const { return grid_[r][c]; }
  bool Reverse(int r, int c) const { return reverse_[r][c]; }
  int Row() const { return row_; }
  int Col() const { return col_; }
  bool CursorShown() const { return cursor_shown_; }
  int reports() const { return reports_; }

 private:
  void Control(const std::string& params, char final, std::string* replies) {
    if (!params.empty() && params[0] == '?') {
      if (params == "?25") cursor_shown_ = final == 'h';
      return;  // other modes
    }
    std::vector<int> n;
    std::stringstream ss(params);
    for (std::string part; std::getline(ss, part, ';');) n.push_back(part.empty() ? 0 : std::stoi(part));
    // A missing or zero count or position means 1.
    auto arg = [&n](size_t k) { return k < n.size() && n[k] > 0 ? n[k] : 1; };
    switch (final) {
      case 'H':
        row_ = std::clamp(arg(0) - 1, 0, rows_ - 1);
        col_ = std::clamp(arg(1) - 1, 0, cols_ - 1);
        break;
      case 'A': row_ = std::max(row_ - arg(0), 0); break;
      case 'B': row_ = std::min(row_ + arg(0), rows_ - 1); break;
      case 'C': col_ = std::min(col_ + arg(0), cols_ - 1); break;
      case 'D': col_ = std::max(col_ - arg(0), 0); break;
      case 'G': col_ = std::clamp(arg(0) - 1, 0, cols_ - 1); break;
      case 'J':
        for (auto& line : grid_) line.assign(cols_, " ");
        for (auto& line : reverse_) line.assign(cols_, false);
        break;
      case 'K':
        for (int c = col_; c < cols_; ++c) Blank(c), reverse_[row_][c] = false;
        break;
      case 'm':
        for (size_t k = 0; k < std::max<size_t>(n.size(), 1); ++k) {
          const int v = k < n.size() ? n[k] : 0;
          if (v == 0 || v == 27) reverse_on_ = false;
          if (v == 7) reverse_on_ = true;
        }
        break;
      case 'n':
        if (params == "6") {
          ++reports_;
          if (answers_) *replies += "\x1b[" + std::to_string(row_ + 1) + ";" + std::to_string(col_ + 1) + "R";
        }
        break;
      default: break;
    }
  }

  // Writing over either half of a wide character blanks both, as terminals do.
  void Blank(int c) {
    if (c < 0 || c >= cols_) return;
    if (grid_[row_][c].empty() && c > 0) grid_[row_][c - 1] = " ";
    if (c + 1 < cols_ && grid_[row_][c + 1].empty() && !grid_[row_][c].empty()) grid_[row_][c + 1] = " ";
    grid_[row_][c] = " ";
  }

  void Put(const std::string& ch, int width) {
    if (col_ + width > cols_) {
      col_ = 0;
      row_ = std::min(row_ + 1, rows_ - 1);
    }
    for (int k = 0; k < width; ++k) Blank(col_ + k), reverse_[row_][col_ + k] = reverse_on_;
    grid_[row_][col_] = ch;
    if (width == 2) grid_[row_][col_ + 1] = "";
    col_ += width;
    if (col_ >= cols_) col_ = cols_ - 1;  // no wrap until the next character: close enough here
  }

  int rows_, cols_;
  bool wide_, answers_;
  std::vector<std::vector<std::string>> grid_;
  std::vector<std::vector<bool>> reverse_;
  int row_ = 0, col_ = 0;
  bool reverse_on_ = false;
  bool cursor_shown_ = true;
  std::string pending_;
  int reports_ = 0;
};

}  // namespace kvtest
