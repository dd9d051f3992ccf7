// Reading the configurator's text files (key file, help file, SUPER.VGA) the
// way the DOS text mode gives them: CR LF becomes LF, 0x1A ends the data, and
// a line longer than 119 bytes comes in pieces of 119, each counted as a line.
#pragma once

#include <cstdio>
#include <string>

namespace kv::cfg {

inline constexpr size_t kMaxLinePiece = 119;

class TextLines {
 public:
  explicit TextLines(std::FILE* f) : f_(f) {}

  // The next piece, its LF kept when it has one; false at the end of the data.
  bool Next(std::string& piece);

 private:
  int Byte();

  std::FILE* f_;
  bool ended_ = false;
};

// The piece without its line end, cut at a NUL byte as a C string would be.
std::string WithoutLineEnd(const std::string& piece);

}  // namespace kv::cfg
