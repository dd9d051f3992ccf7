/*
 * Turns SDL scancodes and modifier bits into BIOS key words, interrupts and paste requests,
 * appended to the caller's vector. KeyDown takes the special combinations first, then maps the
 * scancode to a PcKey and lets BiosKeyFor supply the word. The only state kept between calls is
 * the Alt+keypad number: KeyDown builds it, KeyUp types it and Reset drops it, so presses and
 * releases must arrive in order.
 */
#include "platform/sdl/sdl_keys.h"

#include "platform/devices.h"

namespace kv {
namespace {

struct KeyOf {
  PcKey key = PcKey::kNone;
  char ch = 0;  // kChar: the unshifted character of the US layout
};

// Scancodes stand for key positions, so the US character results whatever the desktop's layout.
// SDL numbers 1 to 9 in sequence with 0 after 9, hence the separate case for 0.
KeyOf Typewriter(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return {PcKey::kChar, static_cast<char>('a' + (code - SDL_SCANCODE_A))};
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return {PcKey::kChar, static_cast<char>('1' + (code - SDL_SCANCODE_1))};
  switch (code) {
    case SDL_SCANCODE_0: return {PcKey::kChar, '0'};
    case SDL_SCANCODE_MINUS: return {PcKey::kChar, '-'};
    case SDL_SCANCODE_EQUALS: return {PcKey::kChar, '='};
    case SDL_SCANCODE_LEFTBRACKET: return {PcKey::kChar, '['};
    case SDL_SCANCODE_RIGHTBRACKET: return {PcKey::kChar, ']'};
    // The ISO keyboard's extra keys give the backslash key's codes.
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH: case SDL_SCANCODE_NONUSBACKSLASH:
      return {PcKey::kChar, '\\'};
    case SDL_SCANCODE_SEMICOLON: return {PcKey::kChar, ';'};
    case SDL_SCANCODE_APOSTROPHE: return {PcKey::kChar, '\''};
    case SDL_SCANCODE_GRAVE: return {PcKey::kChar, '`'};
    case SDL_SCANCODE_COMMA: return {PcKey::kChar, ','};
    case SDL_SCANCODE_PERIOD: return {PcKey::kChar, '.'};
    case SDL_SCANCODE_SLASH: return {PcKey::kChar, '/'};
    default: return {};
  }
}

KeyOf KeyOfScancode(SDL_Scancode code) {
  if (KeyOf k = Typewriter(code); k.key != PcKey::kNone) return k;
  // Relies on PcKey listing F1 to F12 without gaps, as SDL does: F5 is 4 past F1 and lands on kF5.
  // The keypad range below needs the same of kPad1 to kPad9.
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
    return {static_cast<PcKey>(static_cast<int>(PcKey::kF1) + (code - SDL_SCANCODE_F1))};
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
    return {static_cast<PcKey>(static_cast<int>(PcKey::kPad1) + (code - SDL_SCANCODE_KP_1))};
  switch (code) {
    case SDL_SCANCODE_ESCAPE: return {PcKey::kEsc};
    case SDL_SCANCODE_BACKSPACE: return {PcKey::kBackspace};
    case SDL_SCANCODE_TAB: return {PcKey::kTab};
    case SDL_SCANCODE_RETURN: return {PcKey::kEnter};
    case SDL_SCANCODE_SPACE: return {PcKey::kSpace};
    case SDL_SCANCODE_INSERT: return {PcKey::kInsert};
    case SDL_SCANCODE_DELETE: return {PcKey::kDelete};
    case SDL_SCANCODE_HOME: return {PcKey::kHome};
    case SDL_SCANCODE_END: return {PcKey::kEnd};
    case SDL_SCANCODE_PAGEUP: return {PcKey::kPageUp};
    case SDL_SCANCODE_PAGEDOWN: return {PcKey::kPageDown};
    case SDL_SCANCODE_UP: return {PcKey::kUp};
    case SDL_SCANCODE_DOWN: return {PcKey::kDown};
    case SDL_SCANCODE_LEFT: return {PcKey::kLeft};
    case SDL_SCANCODE_RIGHT: return {PcKey::kRight};
    case SDL_SCANCODE_KP_0: return {PcKey::kPad0};
    case SDL_SCANCODE_KP_PERIOD: return {PcKey::kPadPeriod};
    case SDL_SCANCODE_KP_ENTER: return {PcKey::kPadEnter};
    case SDL_SCANCODE_KP_PLUS: return {PcKey::kPadPlus};
    case SDL_SCANCODE_KP_MINUS: return {PcKey::kPadMinus};
    case SDL_SCANCODE_KP_MULTIPLY: return {PcKey::kPadStar};
    case SDL_SCANCODE_KP_DIVIDE: return {PcKey::kPadSlash};
    default: return {};
  }
}

int PadDigit(SDL_Scancode code) {
  if (code == SDL_SCANCODE_KP_0) return 0;
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return 1 + (code - SDL_SCANCODE_KP_1);
  return -1;
}

void Push(std::vector<SdlKeyEvent>* out, BiosKey key) {
  SdlKeyEvent e;
  e.key = key;
  out->push_back(e);
}

void PushKind(std::vector<SdlKeyEvent>* out, SdlKeyEvent::Kind kind) {
  SdlKeyEvent e;
  e.kind = kind;
  out->push_back(e);
}

void PushInterrupt(std::vector<SdlKeyEvent>* out) { PushKind(out, SdlKeyEvent::kInterrupt); }

}  // namespace

// Lock keys have no bit in the result, so KeyDown tests Caps Lock and Num Lock on sdl_mod itself.
uint8_t ShiftBitsOf(uint16_t sdl_mod) {
  uint8_t bits = 0;
  if (sdl_mod & KMOD_LSHIFT) bits |= kShiftLeft;
  if (sdl_mod & KMOD_RSHIFT) bits |= kShiftRight;
  if (sdl_mod & KMOD_CTRL) bits |= kShiftCtrl;
  if (sdl_mod & (KMOD_ALT | KMOD_MODE)) bits |= kShiftAlt;
  return bits;
}

void SdlKeyTranslator::KeyDown(SDL_Scancode code, uint16_t sdl_mod, bool repeat, std::vector<SdlKeyEvent>* out) {
  const uint8_t mods = ShiftBitsOf(sdl_mod);
  const bool alt = mods & kShiftAlt, ctrl = mods & kShiftCtrl;
  // Comes before the general mapping so that the digits type nothing themselves, whatever Num Lock
  // says. Typing 2, 2, 5 gives 2, 22, 225; 3, 0, 0 wraps to 300 & 0xFF = 44. Auto-repeat adds no
  // digit.
  if (alt && PadDigit(code) >= 0) {
    // The BIOS sums the digits in a byte; the byte is typed when Alt comes up.
    if (!repeat) alt_value_ = ((alt_value_ < 0 ? 0 : alt_value_) * 10 + PadDigit(code)) & 0xFF;
    return;
  }
  if (code == SDL_SCANCODE_PAUSE) {
    // Ctrl+Break: the key word 0 and the interrupt, as DOS sees it. Pause
    // alone only halts a PC until the next key; here it does nothing.
    if (ctrl) {
      Push(out, BiosKey{0, mods});
      PushInterrupt(out);
    }
    return;
  }
  if (code == SDL_SCANCODE_PRINTSCREEN) {
    if (ctrl && !alt) Push(out, BiosKey{0x7200, mods});
    return;
  }
  // Holding the keys pastes once, since repeats are swallowed. With Ctrl or Alt also down, Insert
  // goes on to BiosKeyFor.
  if (code == SDL_SCANCODE_INSERT && (mods & (kShiftLeft | kShiftRight)) && !ctrl && !alt) {
    if (!repeat) PushKind(out, SdlKeyEvent::kPaste);
    return;
  }
  const KeyOf k = KeyOfScancode(code);
  if (k.key == PcKey::kNone) return;
  // Unlike Ctrl+Break, this gives the interrupt without a key word.
  if (k.key == PcKey::kChar && k.ch == 'c' && ctrl && !alt) {
    PushInterrupt(out);
    return;
  }
  std::optional<BiosKey> bios;
  const bool letter = k.key == PcKey::kChar && k.ch >= 'a' && k.ch <= 'z';
  // BiosKeyFor is not told of Caps Lock, so the opposite Shift state is passed: A alone asks for
  // the shifted letter, Shift+A for the plain one. The keys really held are then put back into the
  // result.
  if (letter && (sdl_mod & KMOD_CAPS) && !ctrl && !alt) {
    // Caps Lock swaps the case of letters only; the shift state stays as held.
    const bool shift = mods & (kShiftLeft | kShiftRight);
    bios = BiosKeyFor(PcKey::kChar, shift ? 0 : kShiftLeft, k.ch);
    if (bios) bios->shift = mods;
  } else {
    bios = BiosKeyFor(k.key, mods, k.ch, (sdl_mod & KMOD_NUM) != 0);
  }
  // A combination without a BIOS code types nothing.
  if (bios) Push(out, *bios);
}

// Expects sdl_mod as it is after the release; were the released Alt still in it, the number would
// stay pending.
void SdlKeyTranslator::KeyUp(SDL_Scancode code, uint16_t sdl_mod, std::vector<SdlKeyEvent>* out) {
  if (code != SDL_SCANCODE_LALT && code != SDL_SCANCODE_RALT) return;
  // Still held on the other side: the number goes on.
  if (ShiftBitsOf(sdl_mod) & kShiftAlt) return;
  // Cleared before the test, so the next number starts afresh. Both -1 (no digits) and 0 (also 256
  // wrapped) type nothing; 225 gives the word 0x00E1, with scan code 0.
  const int value = alt_value_;
  alt_value_ = -1;
  if (value > 0) Push(out, BiosKey{static_cast<uint16_t>(value), ShiftBitsOf(sdl_mod)});
}

}  // namespace kv
