/*
 * Turns a key press, a character or a key's name into the 16-bit word a PC BIOS would report, scan
 * or extended code in the high byte and ASCII in the low, together with the modifiers. BiosKeyFor
 * picks a helper by kind of key, while names and single characters are first reduced to such a key
 * or looked up in the typewriter table directly. Where several modifiers are held, Alt is tested
 * before Ctrl and Ctrl before Shift. An empty optional means the combination produces no key.
 * Nothing is kept between calls.
 */
#include "platform/pc_keyboard.h"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/devices.h"

namespace kv {
namespace {

// One key of the table below: the characters it gives without and with Shift, and its scan code.
struct TypewriterKey {
  char plain, shifted;
  uint8_t scan;
};

// The US layout of the typewriter block.
constexpr TypewriterKey kTypewriter[] = {
    {'1', '!', 0x02}, {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08}, {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D}, {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14}, {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19}, {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30}, {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35},
};

// Word(0x1E, 'a') is 0x1E61; an ASCII byte of 0 marks a key that has only an extended code.
constexpr uint16_t Word(uint8_t scan, uint8_t ascii) { return static_cast<uint16_t>(scan << 8 | ascii); }

// Finds the key that bears ch on either half and reports which half matched. *shifted is left
// untouched when nothing matches, so the caller must set it beforehand.
const TypewriterKey* FindTypewriter(char ch, bool* shifted) {
  for (const auto& k : kTypewriter) {
    if (k.plain == ch) {
      *shifted = false;
      return &k;
    }
    if (k.shifted == ch) {
      *shifted = true;
      return &k;
    }
  }
  return nullptr;
}

// Scan codes of the cursor block, shared with the numeric pad.
uint8_t CursorScan(PcKey key) {
  // A return of 0 means the key is not in the cursor block; CursorBios is called only for the ten
  // keys listed here.
  switch (key) {
    case PcKey::kHome: return 0x47;
    case PcKey::kUp: return 0x48;
    case PcKey::kPageUp: return 0x49;
    case PcKey::kLeft: return 0x4B;
    case PcKey::kRight: return 0x4D;
    case PcKey::kEnd: return 0x4F;
    case PcKey::kDown: return 0x50;
    case PcKey::kPageDown: return 0x51;
    case PcKey::kInsert: return 0x52;
    case PcKey::kDelete: return 0x53;
    default: return 0;
  }
}

// Extended codes of Ctrl and Alt with the cursor keys, in the order of CursorScan.
uint8_t CtrlCursorScan(uint8_t scan) {
  // Takes the plain scan code, so the cursor block and the pad can share it. 0x4C is the pad's
  // middle key, which CursorScan never returns. Alt does not come through here: CursorBios
  // computes its codes by an offset.
  switch (scan) {
    case 0x47: return 0x77;
    case 0x48: return 0x8D;
    case 0x49: return 0x84;
    case 0x4B: return 0x73;
    case 0x4C: return 0x8F;
    case 0x4D: return 0x74;
    case 0x4F: return 0x75;
    case 0x50: return 0x91;
    case 0x51: return 0x76;
    case 0x52: return 0x92;
    case 0x53: return 0x93;
    default: return 0;
  }
}

BiosKey Make(uint16_t word, uint8_t modifiers) { return BiosKey{word, modifiers}; }

// Accepts a character from either half of a key: '!' and '1' with Shift both end as 0x0221.
// Characters outside the US table, space among them, give nothing.
std::optional<BiosKey> TypewriterBios(char ch, uint8_t mods) {
  bool shifted = false;
  const TypewriterKey* k = FindTypewriter(ch, &shifted);
  if (!k) return std::nullopt;
  // A character from the shifted half implies Shift, and the returned modifiers say so even if the
  // caller passed none.
  if (shifted) mods |= kShiftLeft;
  const bool shift = mods & (kShiftLeft | kShiftRight);
  const char plain = k->plain;
  if (mods & kShiftAlt) {
    // The Alt codes follow the keys from 1 to 0, so '1' gives 0x7800, '9' gives 0x8000 and '0',
    // last in the row, 0x8100.
    if (plain >= '0' && plain <= '9') return Make(Word(static_cast<uint8_t>(0x78 + (plain == '0' ? 9 : plain - '1')), 0), mods);
    if (plain == '-') return Make(Word(0x82, 0), mods);
    if (plain == '=') return Make(Word(0x83, 0), mods);
    return Make(Word(k->scan, 0), mods);
  }
  if (mods & kShiftCtrl) {
    // Counts from the unshifted letter, so 'c' and 'C' both give 3, the word 0x2E03.
    if (std::isalpha(static_cast<unsigned char>(plain))) return Make(Word(k->scan, static_cast<uint8_t>(plain - 'a' + 1)), mods);
    switch (plain) {
      // Ctrl+2 is the NUL character: the word is 0x0300, and its zero ASCII byte is the character
      // itself.
      case '2': return Make(Word(0x03, 0), mods);
      case '6': return Make(Word(0x07, 0x1E), mods);
      case '-': return Make(Word(0x0C, 0x1F), mods);
      case '[': return Make(Word(0x1A, 0x1B), mods);
      case ']': return Make(Word(0x1B, 0x1D), mods);
      case '\\': return Make(Word(0x2B, 0x1C), mods);
      default: return std::nullopt;  // the BIOS gives nothing for the others
    }
  }
  return Make(Word(k->scan, static_cast<uint8_t>(shift ? k->shifted : k->plain)), mods);
}

std::optional<BiosKey> FunctionBios(int n /* 1..12 */, uint8_t mods) {
  const bool shift = mods & (kShiftLeft | kShiftRight);
  uint8_t scan;
  if (n <= 10) {
    // Each modifier has its own run of ten codes: Shift+F10 is 0x54 + 9 = 0x5D. F11 and F12 lie
    // outside these runs and need the second set of bases, two codes for each modifier.
    uint8_t base = (mods & kShiftAlt) ? 0x68 : (mods & kShiftCtrl) ? 0x5E : shift ? 0x54 : 0x3B;
    scan = static_cast<uint8_t>(base + n - 1);
  } else {
    uint8_t base = (mods & kShiftAlt) ? 0x8B : (mods & kShiftCtrl) ? 0x89 : shift ? 0x87 : 0x85;
    scan = static_cast<uint8_t>(base + n - 11);
  }
  return Make(Word(scan, 0), mods);
}

std::optional<BiosKey> CursorBios(PcKey key, uint8_t mods) {
  uint8_t scan = CursorScan(key);
  // Alt codes lie 0x50 above the plain ones: Home, 0x47, becomes 0x97.
  if (mods & kShiftAlt) return Make(Word(static_cast<uint8_t>(scan + 0x50), 0), mods);
  // The low byte 0xE0 tells the cursor block from the same key on the pad, which has 0 there:
  // Ctrl+Home is 0x77E0 here and 0x7700 from PadBios.
  if (mods & kShiftCtrl) return Make(Word(CtrlCursorScan(scan), 0xE0), mods);
  return Make(Word(scan, 0xE0), mods);
}

std::optional<BiosKey> PadBios(PcKey key, uint8_t mods, bool num_lock) {
  // Indexed by digit, 0 to 9, with the period last. The index is computed from the enum, so kPad0
  // to kPad9 must stay consecutive and in order.
  static constexpr uint8_t kPadScan[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x53};
  const int index = key == PcKey::kPadPeriod ? 10 : static_cast<int>(key) - static_cast<int>(PcKey::kPad0);
  const uint8_t scan = kPadScan[index];
  if (mods & kShiftAlt) return std::nullopt;  // Alt+digits on the pad enter a byte value
  if (mods & kShiftCtrl) return Make(Word(CtrlCursorScan(scan), 0), mods);
  const bool shift = mods & (kShiftLeft | kShiftRight);
  // Shift reverses Num Lock. With the lock on, pad 7 gives 0x4737, the digit; with Shift as well
  // it gives 0x4700, Home.
  if (num_lock != shift) {
    const char ch = index == 10 ? '.' : static_cast<char>('0' + index);
    return Make(Word(scan, static_cast<uint8_t>(ch)), mods);
  }
  return Make(Word(scan, 0), mods);
}

}  // namespace

// ch matters only for kChar and num_lock only for the pad's digits and period; other keys ignore
// them.
std::optional<BiosKey> BiosKeyFor(PcKey key, uint8_t mods, char ch, bool num_lock) {
  const bool alt = mods & kShiftAlt, ctrl = mods & kShiftCtrl;
  switch (key) {
    case PcKey::kNone: return std::nullopt;
    case PcKey::kChar: return TypewriterBios(ch, mods);
    case PcKey::kEsc: return Make(alt ? Word(0x01, 0) : Word(0x01, 0x1B), mods);
    case PcKey::kBackspace: return Make(alt ? Word(0x0E, 0) : ctrl ? Word(0x0E, 0x7F) : Word(0x0E, 0x08), mods);
    case PcKey::kTab: {
      const bool shift = mods & (kShiftLeft | kShiftRight);
      if (alt) return Make(Word(0xA5, 0), mods);
      if (ctrl) return Make(Word(0x94, 0), mods);
      return Make(shift ? Word(0x0F, 0) : Word(0x0F, 0x09), mods);
    }
    case PcKey::kEnter: return Make(alt ? Word(0x1C, 0) : ctrl ? Word(0x1C, 0x0A) : Word(0x1C, 0x0D), mods);
    // Space has the same word under every modifier, so only the modifiers field tells Ctrl+Space
    // or Alt+Space from a plain one.
    case PcKey::kSpace: return Make(Word(0x39, 0x20), mods);
    case PcKey::kF1: case PcKey::kF2: case PcKey::kF3: case PcKey::kF4: case PcKey::kF5: case PcKey::kF6:
    case PcKey::kF7: case PcKey::kF8: case PcKey::kF9: case PcKey::kF10: case PcKey::kF11: case PcKey::kF12:
      // Relies on kF1 to kF12 being consecutive in the enum.
      return FunctionBios(static_cast<int>(key) - static_cast<int>(PcKey::kF1) + 1, mods);
    case PcKey::kInsert: case PcKey::kDelete: case PcKey::kHome: case PcKey::kEnd: case PcKey::kPageUp:
    case PcKey::kPageDown: case PcKey::kUp: case PcKey::kDown: case PcKey::kLeft: case PcKey::kRight:
      return CursorBios(key, mods);
    case PcKey::kPad0: case PcKey::kPad1: case PcKey::kPad2: case PcKey::kPad3: case PcKey::kPad4:
    case PcKey::kPad5: case PcKey::kPad6: case PcKey::kPad7: case PcKey::kPad8: case PcKey::kPad9:
    case PcKey::kPadPeriod:
      return PadBios(key, mods, num_lock);
    // The high byte 0xE0 separates this Enter from the main one, 0xE00D against 0x1C0D; the pad's
    // slash is marked likewise.
    case PcKey::kPadEnter: return Make(alt ? Word(0xA6, 0) : ctrl ? Word(0xE0, 0x0A) : Word(0xE0, 0x0D), mods);
    case PcKey::kPadPlus: return Make(alt ? Word(0x4E, 0) : ctrl ? Word(0x90, 0) : Word(0x4E, '+'), mods);
    case PcKey::kPadMinus: return Make(alt ? Word(0x4A, 0) : ctrl ? Word(0x8E, 0) : Word(0x4A, '-'), mods);
    case PcKey::kPadStar: return Make(alt ? Word(0x37, 0) : ctrl ? Word(0x96, 0) : Word(0x37, '*'), mods);
    case PcKey::kPadSlash: return Make(alt ? Word(0xA4, 0) : ctrl ? Word(0x95, 0) : Word(0xE0, '/'), mods);
    // The word is 0 although a key is returned, so callers must test the optional and not the
    // word. Ctrl is added whether or not it was passed.
    case PcKey::kBreak: return Make(0, mods | kShiftCtrl);
  }
  return std::nullopt;
}

std::optional<BiosKey> BiosKeyForChar(char ch) {
  // Space is missing from the typewriter table and would otherwise give nothing.
  if (ch == ' ') return BiosKeyFor(PcKey::kSpace, 0);
  return TypewriterBios(ch, 0);
}

std::optional<BiosKey> BiosKeyForName(std::string_view name) {
  std::string upper;
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Must come before the prefix loop, which would read this as Alt with the space key.
  if (upper == "@ ") return BiosKeyFor(PcKey::kChar, kShiftAlt, ',');  // the key file's name for Alt+comma
  uint8_t mods = 0;
  // A view into upper, which therefore has to outlive it.
  std::string_view base = upper;
  // A one-character base after a prefix is a key of its own ("@-", "^]", "@ ").
  while (base.size() > 1 && (base[0] == '^' || base[0] == '@' || base[0] == '#')) {
    // Prefixes add up in any order: "^#F1" and "#^F1" both carry Ctrl and Shift.
    mods |= base[0] == '^' ? kShiftCtrl : base[0] == '@' ? kShiftAlt : kShiftLeft;
    base.remove_prefix(1);
  }
  struct Named {
    const char* name;
    PcKey key;
  };
  static constexpr Named kNamed[] = {
      {"ESC", PcKey::kEsc}, {"BS", PcKey::kBackspace}, {"BACKSPACE", PcKey::kBackspace},
      {"TAB", PcKey::kTab}, {"ENTER", PcKey::kEnter}, {"SPACE", PcKey::kSpace},
      {"F1", PcKey::kF1}, {"F2", PcKey::kF2}, {"F3", PcKey::kF3}, {"F4", PcKey::kF4},
      {"F5", PcKey::kF5}, {"F6", PcKey::kF6}, {"F7", PcKey::kF7}, {"F8", PcKey::kF8},
      {"F9", PcKey::kF9}, {"F10", PcKey::kF10}, {"F11", PcKey::kF11}, {"F12", PcKey::kF12},
      {"INS", PcKey::kInsert}, {"INSERT", PcKey::kInsert}, {"DEL", PcKey::kDelete},
      {"HOME", PcKey::kHome}, {"END", PcKey::kEnd}, {"PGUP", PcKey::kPageUp},
      {"PGDN", PcKey::kPageDown}, {"UP", PcKey::kUp}, {"DOWN", PcKey::kDown},
      {"LEFT", PcKey::kLeft}, {"RIGHT", PcKey::kRight}, {"KEYPAD5", PcKey::kPad5},
      {"GREYENTER", PcKey::kPadEnter}, {"GREY+", PcKey::kPadPlus}, {"GREY-", PcKey::kPadMinus},
      {"GREY*", PcKey::kPadStar}, {"GREY/", PcKey::kPadSlash}, {"GREYSLASH", PcKey::kPadSlash},
      {"BREAK", PcKey::kBreak}, {"BACKSLASH", PcKey::kChar},
  };
  for (const auto& n : kNamed) {
    if (base == n.name) {
      if (n.key == PcKey::kChar) return BiosKeyFor(PcKey::kChar, mods, '\\');
      // Shift+KEYPAD5 must stay the keypad's middle key, not the digit;
      // with Ctrl it has an extended code of its own.
      if (n.key == PcKey::kPad5) return (mods & kShiftCtrl) ? BiosKeyFor(n.key, mods) : Make(Word(0x4C, 0), mods);
      return BiosKeyFor(n.key, mods);
    }
  }
  // Num Lock is passed as on so that the name means the digit: "KP7" gives 0x4737, but "#KP7"
  // gives 0x4700 because Shift reverses it.
  if (base.size() == 3 && base.substr(0, 2) == "KP") {
    if (base[2] == '.') return BiosKeyFor(PcKey::kPadPeriod, mods, 0, true);
    if (base[2] >= '0' && base[2] <= '9')
      return BiosKeyFor(static_cast<PcKey>(static_cast<int>(PcKey::kPad0) + (base[2] - '0')), mods, 0, true);
  }
  if (base.size() == 1) {
    char ch = base[0];
    // Names are upper-cased: a letter means the letter key, Shift only if '#'.
    if (std::isalpha(static_cast<unsigned char>(ch))) ch = static_cast<char>(std::tolower(ch));
    if (ch == ' ') return BiosKeyFor(PcKey::kSpace, mods);
    // Symbols may stand for a shifted key: "^^" leaves '^' with Ctrl, found on the 6 key, and
    // gives 0x071E.
    return TypewriterBios(ch, mods);
  }
  // Reached by an empty name and by longer names that match nothing above.
  return std::nullopt;
}

}  // namespace kv
