#include "core/key_loop.h"

#include <cstring>

#include "common/commands.h"
#include "common/key_names.h"
#include "common/macro_codes.h"
#include "core/command_handlers.h"
#include "core/editing.h"
#include "core/editor.h"
#include "core/files.h"
#include "core/list_window.h"
#include "core/logo.h"
#include "core/macros.h"
#include "core/menu.h"
#include "core/prompt_line.h"
#include "core/quick_help.h"
#include "core/text_entry.h"
#include "core/window.h"
#include "core_texts.h"
#include "display/screen.h"
#include "input/ime_state.h"
#include "keys/keyboard.h"
#include "keys_texts.h"

namespace kv {

namespace {

constexpr int kMacroSize = static_cast<int>(macro::kBufferSize);
constexpr int kRepeatLimit = 20;
constexpr int kMaxRepeat = 0x7FFF;

bool IsMouseEvent(int key) { return key >= key::MouseLR && key <= key::MouseMM; }

uint8_t* Macros(Editor& ed) { return ed.Keys().MacroBuffer; }

// The macro byte at p; a position outside the buffer reads as the end.
int MacroByte(Editor& ed, int p) { return p >= 0 && p < kMacroSize ? Macros(ed)[p] : macro::End; }

void StopPlayback(Editor& ed) {
  ed.loop.PlayPointer = kIdlePlayPointer;
  ed.loop.LiteralCount = 0;
}

// Takes the operand byte after a macro code; false (playback stopped) when
// it would lie outside the buffer.
bool TakeOperand(Editor& ed, int* operand) {
  KeyLoopState& l = ed.loop;
  if (l.PlayPointer < 0 || l.PlayPointer >= kMacroSize) {
    StopPlayback(ed);
    return false;
  }
  *operand = Macros(ed)[l.PlayPointer++];
  return true;
}

// Plays macro bytes until one is to be delivered (returned, with the literal
// flag and DirectSelect set as it asks), or the macro ends or, in a prompt,
// reaches a Pause (-1).
int PlayMacro(Editor& ed, GetCommandMode mode) {
  KeyLoopState& l = ed.loop;
  for (;;) {
    if (l.PlayPointer < 0 || l.PlayPointer >= kMacroSize) StopPlayback(ed);
    const int b = MacroByte(ed, l.PlayPointer);
    if (b == macro::End) {
      // Whatever a broken macro left pending ends with it.
      l.LiteralCount = 0;
      return -1;
    }
    if (mode == GetCommandMode::kPrompt && b == cmd::Pause && l.LiteralCount == 0) return -1;
    if (BreakTyped(ed)) continue;
    ++l.PlayPointer;
    if (l.LiteralCount > 0) {
      --l.LiteralCount;
      l.LiteralFlag = true;
      return b;
    }
    l.LiteralFlag = false;
    int operand = 0;
    switch (b) {
      case cmd::Pause:
        break;
      case macro::LiteralRun:
        if (TakeOperand(ed, &operand)) l.LiteralCount = operand;
        break;
      case macro::LiteralByte:
        l.LiteralCount = 1;
        break;
      case macro::DirectSelect:
        ed.ime.DirectSelect = true;
        break;
      case macro::Delay:
        if (TakeOperand(ed, &operand)) Delay(ed.keyboard, operand);
        break;
      case cmd::JTrue:
      case cmd::JFalse:
      case cmd::Jump: {
        const bool taken = b == cmd::Jump || (b == cmd::JTrue) == l.CommandOk;
        if (!taken) {
          TakeOperand(ed, &operand);
          break;
        }
        // The offset counts from its own byte; a target outside the buffer
        // ends the macro rather than reading past it.
        const int at = l.PlayPointer;
        const int target = at < kMacroSize ? macro::JumpTarget(at, Macros(ed)[at]) : -1;
        if (target < 0 || target >= kMacroSize) {
          StopPlayback(ed);
          break;
        }
        l.PlayPointer = target;
        l.CommandOk = true;
        break;
      }
      default:
        return b;
    }
  }
}

// The value of a left click on the BottomLine at column c, or -1 when the
// click is an ordinary M_LEFT.
int BottomLineClick(Editor& ed, int c) {
  const ImeState& ime = ed.ime;
  if (c > 73) return cmd::PureChinese;
  if (c >= 70) return cmd::MacroRec;
  if (c < 6) {
    if (!ime.NoPinYin) SetInputMode(ed.ime, ed.InputMode() == kModeAscii ? kModePinYin : kModeAscii);
    return 0;
  }
  if (c <= 11 && ed.InputMode() != kModeAscii) return cmd::LianXiang;
  if (c >= 8 && c <= 49 && ime.TypedLen == 0 && ime.InputState == InputStateValue::Idle) return cmd::FileList;
  if (ime.InputState != InputStateValue::Idle) {
    if (ime.InputState == InputStateValue::Choosing) ed.ime.DirectSelect = true;
    return MouseToKey(ed.ime, c);
  }
  return -1;
}

int KeyMapValue(Editor& ed, int key) {
  const int index = KeyMapIndex(key);
  return index < 0 ? static_cast<int>(cmd::Unbound) : ed.Keys().KeyMap[index];
}

// MetaKey: the binding of the next key in the MetaMap.
int ReadMetaKey(Editor& ed) {
  const int bottom = ed.screen.BottomRow;
  ClearRows(ed.screen, bottom, bottom);
  SetColour(ed.screen, ed.Settings().MessageColor, false);
  DrawText(ed.screen, gb::LoopMetaPrompt, bottom, 0);
  MouseShow(ed.keyboard, true);
  int c;
  while ((c = PollKey(ed.keyboard)) == 0) ed.machine.Idle(IdleReason::kKeyLoop, std::nullopt);
  MouseShow(ed.keyboard, false);
  RedrawInputStatus(ed.ime);
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  return c >= 0 && c < kMetaMapSize ? ed.Keys().KeyMap[MetaMapIndex(c)] : 0;
}

// The count typed at the RepeatCmd prompt: its leading decimal digits; an
// answer that does not start with a number repeats nothing.
int ParseRepeatCount(const char* answer) {
  while (*answer == ' ') ++answer;
  long n = 0;
  for (; *answer >= '0' && *answer <= '9'; ++answer) {
    n = n * 10 + (*answer - '0');
    if (n > kMaxRepeat) return kMaxRepeat;
  }
  return static_cast<int>(n);
}

void AskRepeatCount(Editor& ed) {
  char answer[kPromptCapacity + 2] = "1";
  const int r = PromptLine(ed, answer, gb::LoopRepeatPrompt, ed.screen.BottomRow, true, kRepeatLimit);
  ed.loop.RepeatCount = r < 0 ? 0 : ParseRepeatCount(answer);
  RedrawInputStatus(ed.ime);
}

// The tick at which the next of the key wait's timers falls due (the blink,
// and in the main loop the idle logo, the autosave and the scrolling of a
// held button); none when no timer runs. The wait sleeps until then.
std::optional<uint32_t> NextTimer(Editor& ed, GetCommandMode mode, uint32_t now, bool button_held) {
  const KeyLoopState& l = ed.loop;
  std::optional<uint32_t> next;
  // Each timer fires once more than its interval has passed since it started.
  auto due = [&](uint32_t start, uint32_t interval) {
    const uint32_t at = start + interval + 1;
    const bool sooner = !next || static_cast<int32_t>(at - *next) < 0;
    if (sooner) next = static_cast<int32_t>(at - now) > 0 ? at : now;
  };
  if (ed.Settings().BlinkingCursor) due(l.LastBlinkTicks, kBlinkTicks);
  if (mode == GetCommandMode::kMainLoop) {
    due(l.LastKeyTicks, kIdleLogoTicks);
    if (const uint32_t minutes = ed.Settings().AutoSaveMinutes) due(l.LastSaveTicks, minutes * kTicksPerMinute);
    if (button_held) due(now, 0);
  }
  return next;
}

struct WaitResult {
  int Key = 0;       // a raw key, or
  int Value = -1;    // a value made by holding the left button (scrolling), or
  std::string Text;  // text from outside
};

// Waits for a key or a mouse event with the pointer shown, minding the idle
// logo, the autosave, the cursor blink and a held left button.
WaitResult WaitForKey(Editor& ed, GetCommandMode mode) {
  KeyLoopState& l = ed.loop;
  const Screen& s = ed.screen;
  WaitResult result;
  l.LastKeyTicks = ReadTicks(ed.machine);
  MouseShow(ed.keyboard, true);
  for (;;) {
    // Text that came before the next key goes first.
    result.Text = PollText(ed.keyboard);
    if (!result.Text.empty()) break;
    const MouseKey mk = MouseReadKey(ed.keyboard);
    const int row = mk.Y / s.RowHeight, col = mk.X / 8;
    int key = mk.Key;
    if (key != 0 && IsMouseEvent(key)) {
      if (mode == GetCommandMode::kMainLoop && row < s.BottomRow) {
        MouseShow(ed.keyboard, false);
        PlaceCursorAt(ed, row, col);
        MouseShow(ed.keyboard, true);
      } else if (mode == GetCommandMode::kMainLoop && key != key::MouseLeft && key != key::MouseLR) {
        key = 0;
      }
      if (key != 0) {
        l.MouseRow = row;
        l.MouseCol = col;
      }
    }
    if (key != 0) {
      result.Key = key;
      break;
    }

    const uint32_t now = ReadTicks(ed.machine);
    bool button_held = false;
    if (mode == GetCommandMode::kMainLoop) {
      if (now - l.LastKeyTicks > kIdleLogoTicks) {
        MouseShow(ed.keyboard, false);
        IdleLogo(ed);
        l.LastKeyTicks = ReadTicks(ed.machine);
        MouseShow(ed.keyboard, true);
      }
      const uint32_t minutes = ed.Settings().AutoSaveMinutes;
      if (minutes != 0 && now - l.LastSaveTicks > minutes * kTicksPerMinute) {
        const uint32_t before = l.LastSaveTicks;
        MouseShow(ed.keyboard, false);
        SaveText(ed, SaveKind::kAutoSave, kAutoSaveName);
        MouseShow(ed.keyboard, true);
        // A failed save must not be retried on every pass.
        if (l.LastSaveTicks == before) l.LastSaveTicks = now;
      }
      const MousePress press = MousePressInfo(ed.keyboard, 0);
      button_held = press.Buttons & 1;
      if (button_held) {
        const int pressed_row = press.Y / s.RowHeight;
        if (row == 0 && pressed_row == 0) {
          result.Key = key::MouseRow0;
          break;
        }
        if (row != pressed_row && row < s.BottomRow) {
          if (pressed_row <= row) {
            result.Value = cmd::ScrollDown;
          } else if (ed.window.WindowTop() != 0) {
            result.Value = cmd::ScrollUp;
          }
          if (result.Value >= 0) {
            // One scroll a tick: the pointer moves on meanwhile.
            ed.machine.Idle(IdleReason::kKeyLoop, now + 1);
            break;
          }
        }
      }
    }
    if (ed.Settings().BlinkingCursor && now - l.LastBlinkTicks > kBlinkTicks) {
      BlinkCursor(ed.screen);
      l.LastBlinkTicks = now;
    }
    ed.machine.Idle(IdleReason::kKeyLoop, NextTimer(ed, mode, now, button_held));
  }
  MouseShow(ed.keyboard, false);
  return result;
}

// While recording, appends the value to the macro. Returns the value to deliver.
int Record(Editor& ed, GetCommandMode mode, int value) {
  KeyLoopState& l = ed.loop;
  if (!l.Recording || value == 0 || value == cmd::MacroRec || value == cmd::MacroExec) return value;
  const int marker = l.LiteralFlag || ed.ime.DirectSelect ? 1 : 0;
  // The marker, the value and the terminating 0 must all stay inside.
  if (l.RecordPointer + marker + 2 > kMacroSize - 1 || l.RecordPointer >= kMacroSize - 1) {
    if (mode == GetCommandMode::kMainLoop) return cmd::MacroRec;
    // A prompt or a key wait would not carry the command out, and every
    // later key would turn into it: end the recording here instead.
    MacroRec(ed);
    return value;
  }
  uint8_t* buf = Macros(ed);
  if (l.LiteralFlag) {
    buf[++l.RecordPointer] = macro::LiteralByte;
  } else if (ed.ime.DirectSelect) {
    buf[++l.RecordPointer] = macro::DirectSelect;
  }
  buf[++l.RecordPointer] = static_cast<uint8_t>(value);
  return value;
}

bool KeepsDeletedRun(int value) {
  return value == cmd::TextBackspace || value == cmd::DelChar || value == cmd::DelLine ||
         value == cmd::DelToBegLine || value == cmd::DelToEndLine;
}

// What a raw key from the keyboard or a repetition gives.
struct KeyValue {
  enum Kinds {
    kValue,    // Value (FromKeyMap: the KeyMap's entry for the key)
    kDropped,  // a literal byte above 0xA0, which would start a GbChar: the next key is read
    kAtOnce,   // Alt+digit with no list to choose from: GetCommand returns 1
  };
  Kinds Kind = kValue;
  int Value = 0;
  bool FromKeyMap = false;
};

// A raw key's value: the BottomLine's mouse clicks, Alt+digit choosing a
// candidate, literal bytes, printable characters and a press held on row 0
// have their own; every other key has its KeyMap entry.
KeyValue RawKeyValue(Editor& ed, int raw) {
  KeyLoopState& l = ed.loop;
  const bool on_bottom = IsMouseEvent(raw) && l.MouseRow >= ed.screen.BottomRow;
  int value = -1;
  if (raw == key::MouseLR && on_bottom) {
    value = cmd::Escape;
  } else if (raw == key::MouseLeft && on_bottom) {
    value = BottomLineClick(ed, l.MouseCol);
  } else if (raw >= key::AltDigitFirst && raw <= key::AltDigitLast && !l.LiteralFlag) {
    if (ed.ime.InputState == InputStateValue::Idle) return {KeyValue::kAtOnce};
    ed.ime.DirectSelect = true;
    value = raw == key::AltDigitLast ? '0' : '1' + (raw - key::AltDigitFirst);
  } else if (l.LiteralFlag) {
    if (raw > 0xA0 && raw != key::SharpS) return {KeyValue::kDropped};
    value = raw == key::SharpS ? key::SharpSInText : raw;
  } else if (raw >= 0x20 && raw <= 0x7E) {
    value = raw;
  } else if (raw == key::MouseRow0) {
    value = cmd::Menu;
  }
  if (value >= 0) return {KeyValue::kValue, value};
  return {KeyValue::kValue, KeyMapValue(ed, raw), true};
}

// The next key when no macro plays.
struct RawKey {
  enum Kinds {
    kKey,     // Key, read or (Repetition) the key RepeatCmd repeats
    kBreak,   // a Ctrl-Break ended the repetitions: the loop starts again
    kScroll,  // Key is the value of the left button held on the text (scrolling)
    kText,    // Text came from outside
  };
  Kinds Kind = kKey;
  int Key = 0;
  bool Repetition = false;
  std::string Text{};
};

// RepeatCmd's key once more as it was typed, or a key or mouse event from the
// keyboard with the flags it came with.
RawKey NextRawKey(Editor& ed, GetCommandMode mode) {
  KeyLoopState& l = ed.loop;
  if (l.ScreenOffFlag) {
    l.ScreenOffFlag = false;
    RedrawWindow(ed, -1);
  }
  if (l.RepeatCount > 0) {
    if (BreakTyped(ed)) return {RawKey::kBreak};
    --l.RepeatCount;
    l.LiteralFlag = l.RepeatLiteral;
    l.KeypadKey = false;
    return {RawKey::kKey, l.RepeatKey, true};
  }
  WaitResult w = WaitForKey(ed, mode);
  l.CommandOk = true;
  if (!w.Text.empty()) return {RawKey::kText, 0, false, std::move(w.Text)};
  if (w.Value >= 0) return {RawKey::kScroll, w.Value};
  l.LastRawKey = w.Key;
  l.LiteralFlag = ed.keyboard.Literal;
  l.KeypadKey = ed.keyboard.KeypadKey;
  l.FromKeyboard = true;
  return {RawKey::kKey, w.Key};
}

// The commands the key loop carries out itself: MetaKey takes the next key's
// MetaMap entry; RepeatCmd (except in a prompt) asks for its count. False
// when the value is spent and the next one is to be read.
bool TakeCommand(Editor& ed, GetCommandMode mode, int* value) {
  if (*value == cmd::MetaKey) *value = ReadMetaKey(ed);
  if (mode != GetCommandMode::kPrompt && *value == cmd::RepeatCmd) {
    AskRepeatCount(ed);
    return false;
  }
  return true;
}

// A key bound to macro n starts it playing; unless it is a repetition, RepeatCmd
// repeats it from now on.
void StartMacroKey(KeyLoopState& l, int n, int raw, bool repetition) {
  l.PlayPointer = 3 * n;
  l.BreakFlag = 0;
  l.CommandOk = true;
  if (!repetition) {
    l.RepeatKey = raw;
    l.RepeatLiteral = false;
  }
}

// The value leaves GetCommand: into the recording, and a deletion run ends
// unless the value deletes too.
int Deliver(Editor& ed, GetCommandMode mode, int value) {
  value = Record(ed, mode, value);
  if (!KeepsDeletedRun(value)) EndDeletedRun(ed.deleted);
  return value;
}

int BackspaceCommand(Editor& ed) {
  EditAtCursor(ed, nullptr, key::Backspace);
  return 0;
}

int QuickHelpCommand(Editor& ed) { return QuickHelp(ed); }

int KeyboardCommand(Editor& ed) { return ChooseKeyboard(ed); }

}  // namespace

int GetCommand(Editor& ed, GetCommandMode mode) {
  KeyLoopState& l = ed.loop;
  ed.ime.DirectSelect = false;
  for (;;) {
    l.FromKeyboard = false;
    int value = PlayMacro(ed, mode);
    l.FromMacro = value >= 0;
    if (value >= 0) {
      if (!l.LiteralFlag && !TakeCommand(ed, mode, &value)) continue;
      return Deliver(ed, mode, value);
    }
    RawKey raw = NextRawKey(ed, mode);
    if (raw.Kind == RawKey::kBreak) continue;
    if (raw.Kind == RawKey::kText) {
      // Entered here in the text; a prompt enters it itself (and redraws its
      // answer); a key wait takes it as a key. It is not recorded: a macro
      // holds keys.
      l.LiteralFlag = false;
      if (mode == GetCommandMode::kMainLoop) {
        InsertExternalText(ed, raw.Text);
        continue;
      }
      l.ExternalText = std::move(raw.Text);
      return kExternalText;
    }
    if (raw.Kind == RawKey::kScroll) {
      l.LiteralFlag = false;
      return Deliver(ed, mode, raw.Key);
    }
    const KeyValue k = RawKeyValue(ed, raw.Key);
    if (k.Kind == KeyValue::kAtOnce) return 1;
    if (k.Kind == KeyValue::kDropped) continue;
    value = k.Value;
    if (!TakeCommand(ed, mode, &value)) continue;
    if (mode != GetCommandMode::kPrompt && k.FromKeyMap && value >= 1 && value <= 0x7E) {
      StartMacroKey(l, value, raw.Key, raw.Repetition);
      continue;
    }
    if (mode != GetCommandMode::kPrompt && !raw.Repetition) {
      l.RepeatKey = raw.Key;
      l.RepeatLiteral = l.LiteralFlag;
    }
    return Deliver(ed, mode, value);
  }
}

int ExecuteCommand(Editor& ed, int code) {
  KeyLoopState& l = ed.loop;
  const bool menu_escape =
      code == cmd::Escape && ed.ime.TypedLen == 0 && ed.ime.InputState == InputStateValue::Idle;
  if ((code == cmd::Menu || menu_escape) && l.FromMacro) {
    // The menu waits for a choice at the keyboard; a macro goes on as if
    // nothing had been chosen.
    code = cmd::Nothing;
  } else if (code == cmd::Menu || menu_escape) {
    ShowCursor(ed.screen, false);
    code = RunMenu(ed);
    ShowCursor(ed.screen, true);
    if (l.Recording && l.RecordPointer >= 0 && l.RecordPointer < kMacroSize && code != cmd::Nothing &&
        code != cmd::MacroRec && code != cmd::MacroExec) {
      Macros(ed)[l.RecordPointer] = static_cast<uint8_t>(code);
    }
  }
  l.LastCommand = code;
  if (code == cmd::Nothing) return 0;
  const CommandHandler handler = code >= 0 && code <= cmd::Keyboard ? ed.handlers.At[code] : nullptr;
  if (!handler) {
    FailCommand(ed);
    return 0;
  }
  return handler(ed);
}

int WaitKey(Editor& ed) { return GetCommand(ed, GetCommandMode::kAnyKey); }

int CheckBreak(Editor& ed) {
  ed.machine.CheckInterrupt();
  KeyLoopState& l = ed.loop;
  if (!l.BreakFlag) return 0;
  StopPlayback(ed);
  l.BreakFlag = 0;
  l.RepeatCount = 0;
  LayoutWindow(ed.window, ed.text, ed.screen.BottomRow, 0);
  ClearRows(ed.screen, 0, ed.screen.BottomRow - 1);
  RedrawWindow(ed, -1);
  return 1;
}

bool BreakTyped(Editor& ed) {
  ed.machine.KeyWaiting();
  return CheckBreak(ed) != 0;
}

void FailCommand(Editor& ed) {
  if (ed.Settings().ErrorBeep) Beep(ed.keyboard, ed.Settings().BeepFrequency, 2);
  ed.loop.CommandOk = false;
}

bool IsEscape(int key) { return key == cmd::Escape || key == key::Esc; }
bool IsEnter(int key) { return key == cmd::Enter || key == key::Enter || key == '\r'; }

int ShowMessage(Editor& ed, const char* text, MessageMode mode) {
  const int bottom = ed.screen.BottomRow;
  ClearRows(ed.screen, bottom, bottom);
  SetColour(ed.screen, ed.Settings().MessageColor, false);
  DrawText(ed.screen, FitText(text, kWindowColumns).c_str(), bottom, 0);
  if (mode == MessageMode::kAsk) {
    const int key = WaitKey(ed);
    RedrawInputStatus(ed.ime);
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
  }
  ed.ime.StatusOverwritten = true;
  if (mode == MessageMode::kError) {
    FailCommand(ed);
    Delay(ed.keyboard, 20);
    return 0;
  }
  return -1;
}

int ChooseKeyboard(Editor& ed) {
  for (;;) {
    switch (ShowMessage(ed, gb::KeysChooseKeyboard, MessageMode::kAsk)) {
      case 'E': ed.Settings().KeyboardLayout = 0; return 0;
      case 'F': ed.Settings().KeyboardLayout = 1; return 0;
      case 'G': ed.Settings().KeyboardLayout = 2; return 0;
      case 'S': ed.Settings().KeyboardLayout = 3; return 0;
      case cmd::Escape: return 0;
      default: break;
    }
  }
}

void InstallKeyLoopCommands(CommandHandlers& h) {
  h.At[cmd::TextBackspace] = BackspaceCommand;
  h.At[cmd::QuickHelp] = QuickHelpCommand;
  h.At[cmd::Keyboard] = KeyboardCommand;
}

}  // namespace kv
