// GB and QuWei code entry, and GetCode's display of a character's codes.
#include "input/code_input.h"

#include <cstdio>

#include "common/commands.h"
#include "common/key_names.h"
#include "display/screen.h"
#include "input/assoc.h"
#include "input/ime_state.h"
#include "input/pinyin.h"
#include "input/table_engine.h"
#include "input/zhuyin_spelling.h"

namespace kv {
namespace {

using State = InputStateValue;

constexpr int kMaxCode = 4;
constexpr size_t kReadingsRoom = 39;
constexpr int kQuWeiRows = 89;  // rows a list is shown for

bool IsDigit(int key) { return key >= '0' && key <= '9'; }
int Digit(const ImeState& ime, int i) { return ime.TypedCode[i] - '0'; }

int HexValue(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// Enters a GbChar typed as a code and offers what follows it.
void EnterCharacter(ImeState& ime, uint8_t b1, uint8_t b2) {
  const uint8_t bytes[2] = {b1, b2};
  ime.Editor.EnterText(bytes, 2);
  ime.InputState = State::Settled;
  ShowAssociation(ime, b1, b2);
}

// The 94 characters of a row in 7-bit form, into the scratch list.
void FillRow(ImeState& ime, int row) {
  for (int p = 1; p <= 94; ++p) {
    ime.Scratch[2 * (p - 1)] = static_cast<uint8_t>(row + 0x20);
    ime.Scratch[2 * (p - 1) + 1] = static_cast<uint8_t>(p + 0x20);
  }
}

// Appends a code key (four at most) or, for Backspace, removes the last:
// 1 changed, 0 refused with the beep, -1 not a code key here.
int EditCode(ImeState& ime, int key, bool code_key) {
  if (code_key) {
    if (ime.TypedLen >= kMaxCode) {
      ime.Editor.FailCommand();
      return 0;
    }
    AppendCode(ime, static_cast<char>(key));
    return 1;
  }
  if (key == key::Backspace && ime.TypedLen > 0) {
    RemoveCode(ime);
    return 1;
  }
  return -1;
}

void ShowNothing(ImeState& ime) {
  ShowList(ime, ime.Scratch, 0, 0);
  ime.InputState = State::Idle;
}

// What GetCode left on display holds nothing to select: the next key starts
// afresh, so a space or a digit is text (or a code key) again.
void EndCodeDisplay(ImeState& ime) {
  if (ime.InputState == State::Compound && ime.TypedLen == 0) ime.InputState = State::Idle;
}

}  // namespace

int GbKey(ImeState& ime, int key) {
  EndCodeDisplay(ime);
  const State s = ime.InputState;
  if (s == State::Association || s == State::Choosing || s == State::Compound) {
    if (key == ',' || key == '.') {
      TurnPage(ime, key);
      return 0;
    }
    if (key == ' ' || IsDigit(key)) {
      ime.DirectSelect = false;
      CommitCandidate(ime, key, 1);
      return 0;
    }
    ResetInput(ime);
  }
  if (ime.InputState == State::Settled) ResetInput(ime);
  else if (ime.InputState == State::Idle) ClearCells(ime.Display, ime.Display.BottomRow, 12, kScreenCells - 11);

  const bool hex_letter = key >= 'a' && key <= 'f';
  // The first digit of each byte is A-F: digits only in second and fourth place.
  const bool digit_here = IsDigit(key) && (ime.TypedLen == 1 || ime.TypedLen == 3);
  const int edited = EditCode(ime, key, hex_letter || digit_here);
  if (edited < 0) return key;
  if (edited == 0) return 0;
  if (ime.TypedLen == kMaxCode) {
    const char* c = ime.TypedCode;
    const int b1 = HexValue(c[0]) << 4 | HexValue(c[1]), b2 = HexValue(c[2]) << 4 | HexValue(c[3]);
    if (b1 >= 0xA1 && b1 <= 0xFE && b2 >= 0xA1 && b2 <= 0xFE) {
      EnterCharacter(ime, static_cast<uint8_t>(b1), static_cast<uint8_t>(b2));
    } else {
      ime.Editor.FailCommand();
      ResetInput(ime);
    }
  }
  return 0;
}

int QuWeiKey(ImeState& ime, int key) {
  EndCodeDisplay(ime);
  // Main-row digits always extend the code; only space, the keypad Enter
  // and direct selection choose.
  if (ime.InputState != State::Idle && PageOrSelectKey(ime, key)) return 0;
  if (ime.InputState == State::Settled || ime.InputState == State::Association) ResetInput(ime);

  const int edited = EditCode(ime, key, IsDigit(key));
  if (edited < 0) {
    if (key != cmd::HardReturn) return key;
    ime.Editor.FailCommand();  // nothing to select
    return 0;
  }
  if (edited == 0) return 0;

  const int row = ime.TypedLen >= 2 ? Digit(ime, 0) * 10 + Digit(ime, 1) : 0;
  switch (ime.TypedLen) {
    case 4: {
      const int position = Digit(ime, 2) * 10 + Digit(ime, 3);
      if (row >= 1 && row <= 94 && position >= 1 && position <= 94) {
        EnterCharacter(ime, static_cast<uint8_t>(row + 0xA0), static_cast<uint8_t>(position + 0xA0));
      } else {
        ime.Editor.FailCommand();
        ResetInput(ime);
      }
      break;
    }
    case 2:
    case 3:
      if (row < 1 || row > kQuWeiRows) {
        ShowNothing(ime);
        break;
      }
      FillRow(ime, row);
      if (ime.TypedLen == 2) {
        ShowList(ime, ime.Scratch, 188, 0);
      } else {
        const int d = Digit(ime, 2);
        ShowList(ime, ime.Scratch + 20 * d, d == 9 ? 8 : 20, 0);
      }
      ime.InputState = State::Choosing;
      break;
    default: ShowNothing(ime); break;
  }
  return 0;
}

std::string CodeText(const ImeState& ime, uint8_t b1, uint8_t b2) {
  char text[80];
  if (b1 < 0xA1) {
    // The character itself is drawn apart: a control byte shows its glyph.
    std::snprintf(text, sizeof text, "ASCII:[ ] -> Dec:%d Hex:%02x Oct:%03o", b1, b1, b1);
    return text;
  }
  if (b2 < 0xA1) return "";
  const int row = b1 - 0xA0, index = b2 - 0xA1;
  std::string code;
  switch (ime.InputMode()) {
    case kModeGb:
      std::snprintf(text, sizeof text, "%02x%02x", row + 0xA0, index + 0xA1);
      code = text;
      break;
    case kModeQuWei:
      std::snprintf(text, sizeof text, "%02d%02d", row, index + 1);
      code = text;
      break;
    case kModePinYin:
    case kModeZhuYin: {
      if (ime.NoPinYin || ime.LoadedTable != 0 || !ime.DictBuffer) return "";
      const uint8_t c1 = b1 & 0x7F, c2 = b2 & 0x7F;
      const uint8_t* chars = PinYinChars(ime);
      const int n = PinYinEntryCount(ime);
      for (int k = 0; k < n - 1; ++k) {
        bool filed = false;
        for (int i = PinYinEntryStart(ime, k); i < PinYinEntryStart(ime, k + 1) && !filed; ++i)
          filed = chars[2 * i] == c1 && chars[2 * i + 1] == c2;
        if (!filed) continue;
        const uint8_t* e = PinYinEntry(ime, k);
        const std::string spelling =
            ime.InputMode() == kModeZhuYin ? SpellZhuYin(e[0], e[1]) : SpellPinYin(e[0], e[1]);
        if (code.size() + spelling.size() > kReadingsRoom) break;
        code += spelling;
      }
      // Each spelling ends in a space; the arrow brings its own.
      if (!code.empty()) code.pop_back();
      break;
    }
    case kModeTable:
      if (!TableCovers(ime.Table, row)) return "";
      code = TableCodeOf(ime.Table, row, index);
      break;
    default: return "";
  }
  return code + " --> " + static_cast<char>(b1) + static_cast<char>(b2);
}

void ShowCode(ImeState& ime, uint8_t b1, uint8_t b2) {
  const std::string text = CodeText(ime, b1, b2);
  if (text.empty()) return;
  const bool ascii_mode = ime.InputMode() == kModeAscii;
  const int row = ime.Display.BottomRow;
  const int col = ime.InputMode() == kModeZhuYin ? 6 : 5;
  if (!ascii_mode) ResetInput(ime);
  // In ASCII mode the code covers the file name; the size field stays.
  else ClearCells(ime.Display, row, col, 42);
  SetColour(ime.Display, ime.Options.BottomLineColor, false, row);
  DrawText(ime.Display, text.c_str(), row, col);
  if (b1 < 0xA1) DrawAscii(ime.Display, b1, row, col + 7);
  if (ascii_mode) {
    // No input method will clear it: the status comes back with the next key.
    ime.StatusOverwritten = true;
    return;
  }
  ime.InputState = State::Compound;
  ime.TypedLen = 0;
  ime.TypedCode[0] = 0;
}

}  // namespace kv
