// Turns the bytes a terminal sends (xterm-style sequences, SGR mouse reports,
// UTF-8 text) into the key words and mouse events of a PC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc_keyboard.h"

namespace kv {

struct TermEvent {
  enum Kind { kKey, kInterrupt, kMouse, kCursorReport } kind = kKey;
  BiosKey key;
  // kMouse: the cell (0-based) and the buttons held after the event;
  // kCursorReport: where the terminal's cursor is (0-based)
  int row = 0, col = 0, buttons = 0;
};

class TermKeyParser {
 public:
  // Feeds bytes; complete events are appended to out. A lone ESC waits for
  // more bytes until Flush.
  void Feed(const uint8_t* bytes, size_t count, std::vector<TermEvent>* out);
  // No more bytes came for a while: a pending ESC is the Esc key.
  void Flush(std::vector<TermEvent>* out);
  bool Pending() const { return !buffer_.empty(); }
  // A cursor position report was asked for with the cursor on row (0-based,
  // not the first, whose reports spell keys: CSI 1;2R is Shift+F3). The
  // next report of that row, whenever it comes, is read as the answer.
  void ExpectCursorReport(int row) { report_row_ = row; }

 private:
  // Returns bytes used from the start of buffer_, 0 when incomplete.
  size_t ParseOne(std::vector<TermEvent>* out, bool final);
  // The readers that keep the parser's state: a CSI sequence at b (n bytes),
  // a mouse report and a cursor position report.
  size_t CsiSequence(const uint8_t* b, size_t n, bool final, std::vector<TermEvent>* out);
  void MouseReport(int code, int col, int row, bool pressed, std::vector<TermEvent>* out);
  void CursorReport(int row, int col, std::vector<TermEvent>* out);
  std::string buffer_;
  int mouse_buttons_ = 0;
  int report_row_ = -1;  // none awaited
};

}  // namespace kv
