// Turns the bytes a terminal sends (xterm-style sequences, SGR mouse reports)
// into the key words and mouse events of a PC, and UTF-8 text that no PC key
// types (a paste, the desktop's input method) into text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc_keyboard.h"

namespace kv {

struct TermEvent {
  enum Kind { kKey, kInterrupt, kMouse, kCursorReport, kText } kind = kKey;
  BiosKey key;
  // kMouse: the cell (0-based) and the buttons held after the event;
  // kCursorReport: where the terminal's cursor is (0-based)
  int row = 0, col = 0, buttons = 0;
  // kText: text from outside as UTF-8 (a paste, characters no key types)
  std::string text;
};

class TermKeyParser {
 public:
  // Feeds bytes; complete events are appended to out. A lone ESC waits for
  // more bytes until Flush.
  void Feed(const uint8_t* bytes, size_t count, std::vector<TermEvent>* out);
  // No more bytes came for a while: a pending ESC is the Esc key, and a
  // paste whose end never came is the text so far.
  void Flush(std::vector<TermEvent>* out);
  bool Pending() const { return !buffer_.empty() || in_paste_; }
  // Inside a bracketed paste (ESC [ 200 ~ .. ESC [ 201 ~), whose text is
  // given whole when it ends.
  bool InPaste() const { return in_paste_; }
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
  // Takes the pasted bytes of buffer_ up to the paste's end.
  size_t PasteBytes(bool final, std::vector<TermEvent>* out);
  std::string buffer_;
  bool in_paste_ = false;
  std::string paste_;
  int mouse_buttons_ = 0;
  int report_row_ = -1;  // none awaited
};

}  // namespace kv
