/*
 * Turns keyboard words and mouse button releases from the device into single key codes, and offers
 * waiting, beeping, date text and disk queries beside them. PollKey is the centre: it takes a
 * waiting key first and looks at the mouse only when there is none, and MouseReadKey adds a
 * position to its result. KeypadKey and Literal describe the latest poll alone, so a caller must
 * read them before polling again, which Delay and Beep also do. Click positions, the last event
 * and its time stay in KeyboardState between calls.
 */
#include "keys/keyboard.h"

#include <cstdio>

#include "common/key_names.h"
#include "keys_texts.h"

namespace kv {
namespace {

// Shift with a grey or cursor key: the KeyCode without Shift, in the order
// of the codes from 0x140.
constexpr uint16_t kShiftedKeys[] = {
    key::GreyEnter, key::GreyPlus, key::GreyMinus, key::GreyStar, key::GreySlash, key::Backspace,
    key::Enter,     key::Home,     key::Up,        key::PgUp,     key::Left,      key::Keypad5,
    key::Right,     key::End,      key::Down,      key::PgDn,     key::Ins,       key::Del,
};
// The position in the table is the offset from ShiftGreyEnter, so a key added to one must be added
// to the other.
static_assert(std::size(kShiftedKeys) == key::ShiftDel - key::ShiftGreyEnter + 1);

// The low byte of word is the character and the high byte the scan code. The grey keys are told
// apart by scan code before the general case, which would return their plain characters.
int MapKeyWord(KeyboardState& k, uint16_t word, uint8_t shift) {
  const int a = word & 0xFF, s = word >> 8;
  int r;
  if (a == 0 && s == 0) {
    r = key::CtrlBreak;
  } else if (a == 0 || a == 0xE0) {
    // Keys without a character are numbered by scan code: 0x48 gives 0xC8.
    r = 0x80 + s;
  } else if (a == 0x0D && s == 0xE0) {
    r = key::GreyEnter;
  } else if (a == 0x0A && s == 0xE0) {
    r = key::CtrlGreyEnter;
  } else if (a == '+' && s == 0x4E) {
    r = key::GreyPlus;
  } else if (a == '-' && s == 0x4A) {
    r = key::GreyMinus;
  } else if (a == '*' && s == 0x37) {
    r = key::GreyStar;
  } else if (a == '/' && s == 0xE0) {
    r = key::GreySlash;
  } else {
    r = a;
    // Main-row digits and the full stop have scan codes below 0x36, so a higher one means the
    // numeric pad.
    if (s > 0x35 && ((a >= '0' && a <= '9') || a == '.')) {
      k.KeypadKey = true;
    } else if (s == 0 || a > 0x7F) {
      k.Literal = true;
    }
  }
  // Literal input skips the modifier handling below; a literal 0x1A is dropped as if no key had
  // come.
  if (k.Literal) return r == 0x1A ? 0 : r;

  const bool ctrl = shift & kShiftCtrl, alt = shift & kShiftAlt;
  // Moves the real Enter, Backspace and Tab keys away from the control letters sharing their
  // characters: Backspace becomes 0x88, while Ctrl+H stays 8. This must come before the Shift
  // table, which is searched with the finished code.
  if (ctrl && s == 0x1C) {
    r += 0x80;
  } else if (!ctrl && (r == 8 || r == 9 || r == 10 || r == 13)) {
    r += 0x80;
  }
  if (alt && r == ' ') r = key::AltSpace;
  if (shift & (kShiftLeft | kShiftRight)) {
    for (size_t i = 0; i < std::size(kShiftedKeys); ++i) {
      if (kShiftedKeys[i] == r) return key::ShiftGreyEnter + static_cast<int>(i);
    }
  }
  return r;
}

// A button release counted by the driver, less one that belongs to an
// event already delivered.
bool Released(KeyboardState& k, int button, MouseButtonInfo* info) {
  *info = k.Device.MouseReleaseInfo(button);
  if (info->count > 0 && (k.SwallowRelease & (1 << button))) {
    k.SwallowRelease &= ~(1 << button);
    --info->count;
  }
  return info->count > 0;
}

// A left release is reported before the two-button press, and that before a right or middle
// release. At most one event is returned for each call.
int MouseEvent(KeyboardState& k) {
  if (!k.MousePresent) return 0;
  Devices& m = k.Device;
  const bool both = (m.MouseGetStatus().buttons & 3) == 3;
  MouseButtonInfo info;
  int event = 0;
  if (Released(k, 0, &info)) {
    event = key::MouseLeft;
  } else if (both) {
    event = key::MouseLR;
  } else if (Released(k, 1, &info)) {
    event = key::MouseRight;
  } else if (k.MouseButtons > 2 && Released(k, 2, &info)) {
    event = key::MouseMid;
  } else {
    return 0;
  }

  if (event == key::MouseLR) {
    k.LastEvent = 0;
    MouseStatus st = m.MouseGetStatus();
    // Waits until at least one of the two buttons is up.
    while ((st.buttons & 3) == 3) {
      m.Idle(IdleReason::kKeyLoop, std::nullopt);
      st = m.MouseGetStatus();
    }
    // The releases of this press are spent; a button still held gives no
    // click of its own when it comes up.
    MouseButtonInfo spent;
    Released(k, 0, &spent);
    Released(k, 1, &spent);
    // If the right button is still down, buttons is 2, so bit 1 is set and Released drops one
    // right release later.
    k.SwallowRelease |= st.buttons & 3;
    k.ReleaseX = st.x;
    k.ReleaseY = st.y;
    k.LastEventTicks = m.Ticks();
    return event;
  }

  k.ReleaseX = info.x;
  k.ReleaseY = info.y;
  const uint32_t now = m.Ticks();
  // The unsigned difference stays right when the tick counter wraps. Clearing LastEvent after a
  // double click makes three quick left clicks MouseLeft, MouseLL, MouseLeft.
  if (now - k.LastEventTicks < kDoubleClickTicks && k.LastEvent == event) {
    event = event == key::MouseLeft ? key::MouseLL : event == key::MouseRight ? key::MouseRR : key::MouseMM;
    k.LastEvent = 0;
  } else {
    k.LastEvent = event;
  }
  k.LastEventTicks = now;
  return event;
}

}  // namespace

int PollKey(KeyboardState& k) {
  k.KeypadKey = k.Literal = false;
  Devices& m = k.Device;
  if (!m.KeyWaiting()) return MouseEvent(k);
  const uint16_t word = m.ReadKey();
  return MapKeyWord(k, word, m.ShiftState());
}

std::string PollText(KeyboardState& k) { return k.Device.TextWaiting() ? k.Device.ReadText() : std::string(); }

MouseKey MouseReadKey(KeyboardState& k) {
  MouseKey r;
  r.Key = PollKey(k);
  if (!k.MousePresent) return r;
  // A click is placed where the button came up, as the pointer may have moved since. The test
  // relies on the mouse codes lying together from MouseLR to MouseMM.
  if (r.Key >= key::MouseLR && r.Key <= key::MouseMM) {
    r.X = k.ReleaseX;
    r.Y = k.ReleaseY;
  } else {
    MouseStatus st = k.Device.MouseGetStatus();
    r.X = st.x;
    r.Y = st.y;
  }
  return r;
}

// The button number is clamped to 0-2. Without a new press, the position of that button's last
// known press is returned.
MousePress MousePressInfo(KeyboardState& k, int button) {
  if (!k.MousePresent) return {};
  button = button < 0 ? 0 : button > 2 ? 2 : button;
  MouseButtonInfo info = k.Device.MousePressInfo(button);
  if (info.count > 0) {
    k.PressX[button] = info.x;
    k.PressY[button] = info.y;
  }
  return MousePress{info.buttons, k.PressX[button], k.PressY[button]};
}

void MouseShow(KeyboardState& k, bool on) {
  if (k.MousePresent) k.Device.MouseShowPointer(on);
}

void MouseReset(KeyboardState& k) {
  const int buttons = k.Device.MouseReset();
  k.MousePresent = buttons != 0;
  k.MouseButtons = buttons;
}

uint32_t ReadTicks(Devices& m) { return m.Ticks(); }

// A key or mouse event ends the wait early and is used up by it. Zero or negative ticks return at
// once.
void Delay(KeyboardState& k, int ticks) {
  const uint32_t start = ReadTicks(k.Device);
  while (static_cast<int64_t>(ReadTicks(k.Device) - start) < ticks) {
    if (PollKey(k) != 0) return;
    k.Device.Idle(IdleReason::kDelay, start + static_cast<uint32_t>(ticks));
  }
}

// The speaker is turned off even when a key cuts the delay short.
void Beep(KeyboardState& k, int frequency, int ticks) {
  k.Device.Speaker(frequency);
  Delay(k, ticks);
  k.Device.Speaker(0);
}

int FormatDateTime(Devices& m, char* buffer, size_t size) {
  static constexpr const char* kWeekdays[7] = {gb::KeysWeekday0, gb::KeysWeekday1, gb::KeysWeekday2,
                                                gb::KeysWeekday3, gb::KeysWeekday4, gb::KeysWeekday5,
                                                gb::KeysWeekday6};
  if (size == 0) return 0;
  const DateTime t = m.Now();
  const int weekday = t.weekday >= 0 && t.weekday < 7 ? t.weekday : 0;
  const int n = std::snprintf(buffer, size, gb::KeysDateFormat, t.year, t.month, t.day, kWeekdays[weekday], t.hour,
                              t.minute, t.second);
  if (n < 0) return 0;
  // When the text is cut, snprintf returns the length it wanted, so the length actually stored is
  // given instead: 9 for a buffer of 10.
  return static_cast<size_t>(n) < size ? n : static_cast<int>(size) - 1;
}

bool DiskProbe(Host& m, int drive) { return m.DiskProbe(drive); }

// A KB is 1000 bytes here, rounded down: 1999 bytes free give 1.
uint64_t DiskFreeKB(Host& m, const std::string& path) { return m.DiskFreeBytes(path) / 1000; }

}  // namespace kv
