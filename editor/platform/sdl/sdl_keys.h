// SDL key events (scancodes and modifier state, not text input) turned into
// the key words and shift states the BIOS keyboard would report, so that the
// editor's own key mapping sees exactly what a PC keyboard gives.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <vector>

#include "platform/pc_keyboard.h"

namespace kv {

struct SdlKeyEvent {
  // kPaste: Shift+Insert, which in the window pastes the desktop's clipboard
  // as a terminal's paste would (the editor's default keys leave it free).
  enum Kind { kKey, kInterrupt, kPaste } kind = kKey;
  BiosKey key;
};

// The BIOS shift bits of an SDL modifier state.
uint8_t ShiftBitsOf(uint16_t sdl_mod);

class SdlKeyTranslator {
 public:
  // A key went down (or repeats); what it types is appended to out.
  void KeyDown(SDL_Scancode code, uint16_t sdl_mod, bool repeat, std::vector<SdlKeyEvent>* out);
  // A key came up: releasing Alt after keypad digits types that byte.
  void KeyUp(SDL_Scancode code, uint16_t sdl_mod, std::vector<SdlKeyEvent>* out);
  // The window lost the keyboard: a half-typed Alt+keypad number is dropped.
  void Reset() { alt_value_ = -1; }

 private:
  int alt_value_ = -1;  // Alt+keypad digits so far, -1 = none
};

}  // namespace kv
