#include "platform/term/term_keys.h"

#include <algorithm>
#include <cstdlib>

#include "platform/devices.h"

namespace kv {
namespace {

// A number in a sequence stops growing here: nothing the terminal means is
// larger, and a flood of digits must not overflow.
constexpr int kMaxParameter = 0xFFFF;

// xterm modifier parameter: 1 + (shift 1, alt 2, ctrl 4).
uint8_t Modifiers(int param) {
  int bits = param > 1 ? param - 1 : 0;
  uint8_t mods = 0;
  if (bits & 1) mods |= kShiftLeft;
  if (bits & 2) mods |= kShiftAlt;
  if (bits & 4) mods |= kShiftCtrl;
  return mods;
}

void PushKey(std::vector<TermEvent>* out, std::optional<BiosKey> key) {
  if (!key) return;
  TermEvent e;
  e.key = *key;
  out->push_back(e);
}

PcKey FinalKey(char final) {
  switch (final) {
    case 'A': return PcKey::kUp;
    case 'B': return PcKey::kDown;
    case 'C': return PcKey::kRight;
    case 'D': return PcKey::kLeft;
    case 'H': return PcKey::kHome;
    case 'F': return PcKey::kEnd;
    case 'E': return PcKey::kPad5;
    case 'P': return PcKey::kF1;
    case 'Q': return PcKey::kF2;
    case 'R': return PcKey::kF3;
    case 'S': return PcKey::kF4;
    default: return PcKey::kNone;
  }
}

PcKey TildeKey(int code) {
  switch (code) {
    case 1: case 7: return PcKey::kHome;
    case 2: return PcKey::kInsert;
    case 3: return PcKey::kDelete;
    case 4: case 8: return PcKey::kEnd;
    case 5: return PcKey::kPageUp;
    case 6: return PcKey::kPageDown;
    case 11: return PcKey::kF1;
    case 12: return PcKey::kF2;
    case 13: return PcKey::kF3;
    case 14: return PcKey::kF4;
    case 15: return PcKey::kF5;
    case 17: return PcKey::kF6;
    case 18: return PcKey::kF7;
    case 19: return PcKey::kF8;
    case 20: return PcKey::kF9;
    case 21: return PcKey::kF10;
    case 23: return PcKey::kF11;
    case 24: return PcKey::kF12;
    default: return PcKey::kNone;
  }
}

// Keypad keys in application mode: ESC O p..y, n, M, k, m, j, o.
PcKey KeypadKey(char c) {
  if (c >= 'p' && c <= 'y') return static_cast<PcKey>(static_cast<int>(PcKey::kPad0) + (c - 'p'));
  switch (c) {
    case 'n': return PcKey::kPadPeriod;
    case 'M': return PcKey::kPadEnter;
    case 'k': return PcKey::kPadPlus;
    case 'm': return PcKey::kPadMinus;
    case 'j': return PcKey::kPadStar;
    case 'o': return PcKey::kPadSlash;
    default: return PcKey::kNone;
  }
}

// A control byte or printable character typed with the given modifiers.
std::optional<BiosKey> ByteKey(uint8_t b, uint8_t mods) {
  switch (b) {
    case 0x0D: return BiosKeyFor(PcKey::kEnter, mods);
    case 0x09: return BiosKeyFor(PcKey::kTab, mods);
    case 0x7F: return BiosKeyFor(PcKey::kBackspace, mods);
    case 0x08: return BiosKeyFor(PcKey::kBackspace, mods | kShiftCtrl);  // Ctrl+Backspace
    case 0x1B: return BiosKeyFor(PcKey::kEsc, mods);
    case 0x00: return BiosKeyFor(PcKey::kChar, mods | kShiftCtrl, '2');
    case 0x1C: return BiosKeyFor(PcKey::kChar, mods | kShiftCtrl, '\\');
    case 0x1D: return BiosKeyFor(PcKey::kChar, mods | kShiftCtrl, ']');
    case 0x1E: return BiosKeyFor(PcKey::kChar, mods | kShiftCtrl, '6');
    case 0x1F: return BiosKeyFor(PcKey::kChar, mods | kShiftCtrl, '-');
    case 0x20: return BiosKeyFor(PcKey::kSpace, mods);
    default: break;
  }
  if (b >= 0x01 && b <= 0x1A) return BiosKeyFor(PcKey::kChar, mods | kShiftCtrl, static_cast<char>('a' + b - 1));
  if (b > 0x20 && b < 0x7F) {
    if (mods & kShiftAlt) {
      char c = static_cast<char>(b);
      if (c >= 'A' && c <= 'Z') return BiosKeyFor(PcKey::kChar, mods | kShiftLeft, static_cast<char>(c - 'A' + 'a'));
      return BiosKeyFor(PcKey::kChar, mods, c);
    }
    return BiosKeyForChar(static_cast<char>(b));
  }
  return std::nullopt;
}

// The sequences a terminal sends, by their first bytes: 0x03 (Ctrl-C, the
// interrupt), a UTF-8 character, a plain byte, ESC alone (the Esc key, once
// no more bytes come), ESC O and a byte (SS3: cursor, F1-F4 and keypad
// keys), ESC [ ... (CSI: parameters and a final byte), or ESC and any other
// byte (that key with Alt). Each reader returns the bytes it used, 0 while
// the sequence is incomplete.

size_t Interrupt(std::vector<TermEvent>* out) {
  TermEvent e;
  e.kind = TermEvent::kInterrupt;
  out->push_back(e);
  return 1;
}

void PushText(std::vector<TermEvent>* out, std::string text) {
  TermEvent e;
  e.kind = TermEvent::kText;
  e.text = std::move(text);
  out->push_back(e);
}

// A UTF-8 character no key types: text. A byte that starts none is dropped.
size_t Utf8Character(const uint8_t* b, size_t n, bool final, std::vector<TermEvent>* out) {
  const size_t len = (b[0] & 0xE0) == 0xC0 ? 2 : (b[0] & 0xF0) == 0xE0 ? 3 : (b[0] & 0xF8) == 0xF0 ? 4 : 1;
  if (n < len) return final ? n : 0;
  if (len > 1) PushText(out, std::string(reinterpret_cast<const char*>(b), len));
  return len;
}

constexpr std::string_view kPasteEnd = "\x1b[201~";

size_t LoneEscape(bool final, std::vector<TermEvent>* out) {
  if (!final) return 0;
  PushKey(out, BiosKeyFor(PcKey::kEsc, 0));
  return 1;
}

// ESC O and a byte.
size_t Ss3Sequence(const uint8_t* b, size_t n, bool final, std::vector<TermEvent>* out) {
  if (n < 3) return final ? 2 : 0;
  const char c = static_cast<char>(b[2]);
  if (const PcKey k = FinalKey(c); k != PcKey::kNone) {
    PushKey(out, BiosKeyFor(k, 0));
  } else if (const PcKey pad = KeypadKey(c); pad != PcKey::kNone) {
    PushKey(out, BiosKeyFor(pad, 0, 0, pad != PcKey::kPadEnter && pad < PcKey::kPadEnter));
  }
  return 3;
}

// ESC and another byte: that key with Alt; ESC ESC is a first Esc.
size_t AltKey(uint8_t key, std::vector<TermEvent>* out) {
  if (key == 0x1B) {
    PushKey(out, BiosKeyFor(PcKey::kEsc, 0));
    return 1;
  }
  PushKey(out, ByteKey(key, kShiftAlt));
  return 2;
}

// ESC [, then '<' for an SGR mouse report, numbers separated by ';' (an
// empty one is 1), and a final byte.
struct Csi {
  bool sgr_mouse = false;
  std::vector<int> params;
  char final = 0;
  size_t length = 0;  // bytes, final byte included
};

// The CSI sequence at b, or nullopt while its final byte has not come.
std::optional<Csi> ReadCsi(const uint8_t* b, size_t n) {
  Csi csi;
  size_t i = 2;
  csi.sgr_mouse = i < n && b[i] == '<';
  if (csi.sgr_mouse) ++i;
  int value = -1;
  for (; i < n; ++i) {
    if (b[i] >= '0' && b[i] <= '9') {
      value = std::min((value < 0 ? 0 : value * 10) + (b[i] - '0'), kMaxParameter);
    } else if (b[i] == ';') {
      csi.params.push_back(value < 0 ? 1 : value);
      value = -1;
    } else {
      break;
    }
  }
  if (i >= n) return std::nullopt;
  if (value >= 0) csi.params.push_back(value);
  csi.final = static_cast<char>(b[i]);
  csi.length = i + 1;
  return csi;
}

// The modifiers of a key sequence: its second parameter.
uint8_t CsiModifiers(const Csi& csi) { return Modifiers(csi.params.size() >= 2 ? csi.params[1] : 1); }

// CSI code ~ (editing and function keys), and CSI 27;mod;char ~ (xterm's
// modifyOtherKeys).
void TildeSequence(const Csi& csi, std::vector<TermEvent>* out) {
  const int code = csi.params.empty() ? 0 : csi.params[0];
  if (code == 27 && csi.params.size() >= 3) {
    if (csi.params[2] < 0x80) PushKey(out, ByteKey(static_cast<uint8_t>(csi.params[2]), Modifiers(csi.params[1])));
    return;
  }
  PushKey(out, BiosKeyFor(TildeKey(code), CsiModifiers(csi)));
}

// CSI char;mod u: a character with its modifiers.
void CsiUKey(const Csi& csi, std::vector<TermEvent>* out) {
  const uint8_t m = CsiModifiers(csi);
  const int ch = csi.params[0];
  if (ch == 13) PushKey(out, BiosKeyFor(PcKey::kEnter, m));
  else if (ch == 127) PushKey(out, BiosKeyFor(PcKey::kBackspace, m));
  else if (ch == 9) PushKey(out, BiosKeyFor(PcKey::kTab, m));
  else if (ch == 27) PushKey(out, BiosKeyFor(PcKey::kEsc, m));
  else if (ch > 0x20 && ch < 0x7F) {
    char c = static_cast<char>(ch);
    if (m & (kShiftCtrl | kShiftAlt)) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      PushKey(out, BiosKeyFor(PcKey::kChar, m, c));
    } else {
      PushKey(out, BiosKeyForChar(c));
    }
  }
}

// A key sequence of the other forms: CSI Z (Shift+Tab), or a cursor or F1-F4
// key by its final byte.
void FinalByteKey(const Csi& csi, std::vector<TermEvent>* out) {
  if (csi.final == 'Z') {
    PushKey(out, BiosKeyFor(PcKey::kTab, kShiftLeft));
    return;
  }
  const PcKey k = FinalKey(csi.final);
  if (k != PcKey::kNone) PushKey(out, BiosKeyFor(k, CsiModifiers(csi)));
}

}  // namespace

void TermKeyParser::Feed(const uint8_t* bytes, size_t count, std::vector<TermEvent>* out) {
  buffer_.append(reinterpret_cast<const char*>(bytes), count);
  while (!buffer_.empty()) {
    size_t used = ParseOne(out, false);
    if (used == 0) break;
    buffer_.erase(0, used);
  }
}

void TermKeyParser::Flush(std::vector<TermEvent>* out) {
  while (!buffer_.empty() || in_paste_) {
    const bool paste = in_paste_;
    size_t used = ParseOne(out, true);
    if (used == 0 && !paste) used = 1;
    buffer_.erase(0, used);
  }
}

size_t TermKeyParser::ParseOne(std::vector<TermEvent>* out, bool final) {
  if (in_paste_) return PasteBytes(final, out);
  const auto* b = reinterpret_cast<const uint8_t*>(buffer_.data());
  const size_t n = buffer_.size();
  if (b[0] == 0x03) return Interrupt(out);
  if (b[0] >= 0x80) return Utf8Character(b, n, final, out);
  if (b[0] != 0x1B) {
    PushKey(out, ByteKey(b[0], 0));
    return 1;
  }
  if (n == 1) return LoneEscape(final, out);
  if (b[1] == 'O') return Ss3Sequence(b, n, final, out);
  if (b[1] == '[') return CsiSequence(b, n, final, out);
  return AltKey(b[1], out);
}

size_t TermKeyParser::CsiSequence(const uint8_t* b, size_t n, bool final, std::vector<TermEvent>* out) {
  const std::optional<Csi> csi = ReadCsi(b, n);
  if (!csi) return final ? n : 0;
  if (csi->final == '~' && !csi->sgr_mouse && csi->params.size() == 1 && csi->params[0] == 200) {
    in_paste_ = true;
  } else if (csi->sgr_mouse && (csi->final == 'M' || csi->final == 'm') && csi->params.size() == 3) {
    MouseReport(csi->params[0], csi->params[1], csi->params[2], csi->final == 'M', out);
  } else if (csi->final == 'R' && !csi->sgr_mouse && report_row_ >= 0 && csi->params.size() == 2 &&
             csi->params[0] - 1 == report_row_) {
    CursorReport(csi->params[0], csi->params[1], out);
  } else if (csi->final == '~') {
    TildeSequence(*csi, out);
  } else if (csi->final == 'u' && !csi->params.empty()) {
    CsiUKey(*csi, out);
  } else {
    FinalByteKey(*csi, out);
  }
  return csi->length;
}

// Everything up to ESC [ 201 ~ is pasted text; bytes that may begin that end
// wait for more.
size_t TermKeyParser::PasteBytes(bool final, std::vector<TermEvent>* out) {
  const size_t end = buffer_.find(kPasteEnd);
  if (end != std::string::npos || final) {
    const size_t take = end == std::string::npos ? buffer_.size() : end;
    paste_.append(buffer_, 0, take);
    in_paste_ = false;
    PushText(out, std::move(paste_));
    paste_.clear();
    return end == std::string::npos ? take : take + kPasteEnd.size();
  }
  const size_t keep = std::min(buffer_.size(), kPasteEnd.size() - 1);
  const size_t take = buffer_.size() - keep;
  paste_.append(buffer_, 0, take);
  return take;
}

// CSI < code;col;row M (pressed) or m (released).
void TermKeyParser::MouseReport(int code, int col, int row, bool pressed, std::vector<TermEvent>* out) {
  if (code & 64) return;  // wheel
  if (!(code & 32)) {
    const int button = code & 3;
    const int bit = button == 0 ? 1 : button == 2 ? 2 : button == 1 ? 4 : 0;
    if (pressed) mouse_buttons_ |= bit;
    else mouse_buttons_ &= ~bit;
  }
  TermEvent e;
  e.kind = TermEvent::kMouse;
  e.col = std::max(col - 1, 0);
  e.row = std::max(row - 1, 0);
  e.buttons = mouse_buttons_;
  out->push_back(e);
}

// CSI row;col R, the answer to the report asked for.
void TermKeyParser::CursorReport(int row, int col, std::vector<TermEvent>* out) {
  report_row_ = -1;
  TermEvent e;
  e.kind = TermEvent::kCursorReport;
  e.row = std::max(row - 1, 0);
  e.col = std::max(col - 1, 0);
  out->push_back(e);
}

}  // namespace kv
