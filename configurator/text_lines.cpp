/*
 * Builds line pieces byte by byte: Next collects what Byte delivers up to a line end, the length
 * limit or the end of the data, which is remembered so that later calls read nothing more.
 */
#include "configurator/text_lines.h"

namespace kv::cfg {

int TextLines::Byte() {
  if (ended_) return -1;
  int b = std::fgetc(f_);
  if (b == EOF || b == 0x1A) {
    ended_ = true;
    return -1;
  }
  if (b == '\r') {
    // A CR without an LF stays a CR, and the byte read after it goes back to the stream.
    int next = std::fgetc(f_);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, f_);
  }
  return b;
}

bool TextLines::Next(std::string& piece) {
  piece.clear();
  while (piece.size() < kMaxLinePiece) {
    int b = Byte();
    if (b < 0) break;
    piece += static_cast<char>(b);
    if (b == '\n') break;
  }
  return !piece.empty();
}

std::string WithoutLineEnd(const std::string& piece) {
  std::string s = piece.substr(0, piece.find('\0'));
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

}  // namespace kv::cfg
