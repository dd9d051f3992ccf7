// The PC keyboard as the BIOS reports it: which key word (scan code and ASCII
// byte) and shift state each physical key gives with each modifier, on an
// enhanced keyboard. Every front end turns its own key events into these, so
// that the editor's key mapping (not the front end) makes the KeyCodes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kv {

enum class PcKey : uint8_t {
  kNone,
  kChar,  // a key of the typewriter block, given by its unshifted character
  kEsc, kBackspace, kTab, kEnter, kSpace,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  // grey cursor block (enhanced keyboard)
  kInsert, kDelete, kHome, kEnd, kPageUp, kPageDown, kUp, kDown, kLeft, kRight,
  // numeric pad
  kPad0, kPad1, kPad2, kPad3, kPad4, kPad5, kPad6, kPad7, kPad8, kPad9, kPadPeriod,
  kPadEnter, kPadPlus, kPadMinus, kPadStar, kPadSlash,
  kBreak,  // Ctrl+Break
};

struct BiosKey {
  uint16_t word = 0;   // scan code << 8 | ASCII byte
  uint8_t shift = 0;   // ShiftBits held
};

// modifiers: ShiftBits (kShiftLeft for Shift, kShiftCtrl, kShiftAlt).
// ch: for kChar, the character as typed without Shift ('a', '1', '[', ...);
// upper-case letters and shifted symbols are accepted and imply Shift.
// num_lock: the numeric pad gives digits instead of cursor movement.
std::optional<BiosKey> BiosKeyFor(PcKey key, uint8_t modifiers, char ch = 0, bool num_lock = false);

// A printable ASCII character typed on the keyboard (Shift added as needed).
std::optional<BiosKey> BiosKeyForChar(char ch);

// A key named as in key files ("F2", "^F3", "@X", "#F10", "GREYENTER", "M_..."
// excluded), plus "ESC", "SPACE", "KP0".."KP9" and "KP." for the numeric pad
// with NumLock on; case is ignored.
std::optional<BiosKey> BiosKeyForName(std::string_view name);

}  // namespace kv
