// Turns the bytes a terminal sends (xterm-style sequences, SGR mouse reports,
// UTF-8 text) into the key words and mouse events of a PC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc_keyboard.h"

namespace kv {

struct TermEvent {
  enum Kind { kKey, kInterrupt, kMouse } kind = kKey;
  BiosKey key;
  // kMouse: the cell (0-based) and the buttons held after the event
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

 private:
  // Returns bytes used from the start of buffer_, 0 when incomplete.
  size_t ParseOne(std::vector<TermEvent>* out, bool final);
  std::string buffer_;
  int mouse_buttons_ = 0;
};

}  // namespace kv
