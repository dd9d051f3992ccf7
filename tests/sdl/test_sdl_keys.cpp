// SDL key events must reach the editor as the KeyCodes a PC keyboard gives
// for the same keys: each case goes through the translator, the BIOS key
// word and PollKey.
#include <gtest/gtest.h>

#include "common/key_names.h"
#include "core/editor.h"
#include "keys/keyboard.h"
#include "platform/headless.h"
#include "platform/sdl/sdl_keys.h"

#include <SDL_keyboard.h>

namespace {

// Checks how SDL key presses become the editor's key codes. Type feeds a sequence of presses to
// one translator, sets interrupts and pastes aside, and hands the remaining key words to a
// HeadlessMachine as its script, from which PollKey takes them one by one. The tests that use it
// compare whole lists of codes, so a lost or added key fails them as well as a wrong one.
// Auto-repeat and Reset are tested on the translator directly, since Type offers neither.
struct Press {
  SDL_Scancode code;
  // The modifiers SDL reports with this event; when the only Alt held is released, its bit is
  // already gone.
  uint16_t mod = KMOD_NONE;
  bool up = false;  // a release instead of a press
};

// codes, keypad and literal run in parallel, one entry for each key polled. Interrupts and pastes
// are only counted, so their place among the keys is not kept.
struct Result {
  std::vector<int> codes;
  std::vector<bool> keypad, literal;
  int interrupts = 0;
  int pastes = 0;
};

Result Type(const std::vector<Press>& presses) {
  // One translator serves the whole sequence, as an Alt number is built up over several presses.
  kv::SdlKeyTranslator translator;
  std::vector<kv::SdlKeyEvent> events;
  for (const Press& p : presses) {
    // A press may add no event, as a lone Shift does, or more than one: Ctrl+Break adds an
    // interrupt and a key.
    if (p.up) translator.KeyUp(p.code, p.mod, &events);
    else translator.KeyDown(p.code, p.mod, false, &events);
  }
  Result r;
  std::vector<kv::ScriptStep> steps;
  for (const auto& e : events) {
    if (e.kind == kv::SdlKeyEvent::kInterrupt) {
      ++r.interrupts;
      continue;
    }
    if (e.kind == kv::SdlKeyEvent::kPaste) {
      ++r.pastes;
      continue;
    }
    kv::ScriptStep s;
    s.word = e.key.word;
    s.shift = e.key.shift;
    steps.push_back(s);
  }
  // Taken here because steps is moved from in the next line.
  const size_t count = steps.size();
  kv::HeadlessMachine machine(std::move(steps), "");
  machine.on_script_end = [] {};
  kv::Editor ed(machine);
  for (size_t i = 0; i < count; ++i) {
    // Each turn lets the machine supply one scripted key and polls it. KeypadKey and Literal are
    // read before the next poll, because they belong to the key just returned.
    machine.Idle(kv::IdleReason::kKeyLoop, std::nullopt);
    r.codes.push_back(kv::PollKey(ed.keyboard));
    r.keypad.push_back(ed.keyboard.KeypadKey);
    r.literal.push_back(ed.keyboard.Literal);
  }
  return r;
}

// In a name ^ stands for Ctrl, @ for Alt and # for Shift. A code that is not above 0 fails the
// test under that name but does not stop it.
int Code(const char* name) {
  const int code = kv::KeyCodeByName(name);
  EXPECT_GT(code, 0) << name;
  return code;
}

constexpr uint16_t kShift = KMOD_LSHIFT, kCtrl = KMOD_LCTRL, kAlt = KMOD_LALT, kNum = KMOD_NUM;

}  // namespace

TEST(SdlKeys, EachKeyWithEachModifierGivesThePcKeyCode) {
  struct Case {
    SDL_Scancode code;
    uint16_t mod;
    int expected;
  };
  // Shift reverses CapsLock for letters and NumLock for the pad: A with both CapsLock and Shift is
  // 'a', and KP_7 is HOME with neither NumLock nor Shift, '7' with either one and #HOME with both.
  // CapsLock leaves digits alone. Ctrl with a letter gives its place in the alphabet, so Z gives
  // 26, 0x1A.
  const std::vector<Case> cases = {
      // the typewriter block
      {SDL_SCANCODE_A, 0, 'a'}, {SDL_SCANCODE_A, kShift, 'A'}, {SDL_SCANCODE_A, KMOD_RSHIFT, 'A'},
      {SDL_SCANCODE_A, KMOD_CAPS, 'A'}, {SDL_SCANCODE_A, KMOD_CAPS | kShift, 'a'},
      {SDL_SCANCODE_1, KMOD_CAPS, '1'}, {SDL_SCANCODE_2, kShift, '@'}, {SDL_SCANCODE_SLASH, kShift, '?'},
      {SDL_SCANCODE_GRAVE, 0, '`'}, {SDL_SCANCODE_NONUSBACKSLASH, 0, '\\'},
      {SDL_SCANCODE_A, kCtrl, 0x01}, {SDL_SCANCODE_H, kCtrl, 0x08}, {SDL_SCANCODE_Z, KMOD_RCTRL, 0x1A},
      {SDL_SCANCODE_2, kCtrl, Code("^2")}, {SDL_SCANCODE_6, kCtrl, Code("^6")},
      {SDL_SCANCODE_MINUS, kCtrl, Code("^-")}, {SDL_SCANCODE_RIGHTBRACKET, kCtrl, Code("^]")},
      {SDL_SCANCODE_BACKSLASH, kCtrl, Code("^BACKSLASH")},
      {SDL_SCANCODE_X, kAlt, Code("@X")}, {SDL_SCANCODE_X, KMOD_RALT, Code("@X")},
      {SDL_SCANCODE_COMMA, kAlt, kv::key::AltComma}, {SDL_SCANCODE_PERIOD, kAlt, Code("@.")},
      {SDL_SCANCODE_SPACE, kAlt, kv::key::AltSpace}, {SDL_SCANCODE_5, kAlt, 0xFC},
      {SDL_SCANCODE_EQUALS, kAlt, Code("@=")}, {SDL_SCANCODE_LEFTBRACKET, kAlt, Code("@[")},
      // Enter, Backspace, Tab, Esc
      {SDL_SCANCODE_RETURN, 0, Code("ENTER")}, {SDL_SCANCODE_RETURN, kCtrl, Code("^ENTER")},
      {SDL_SCANCODE_RETURN, kShift, Code("#ENTER")}, {SDL_SCANCODE_RETURN, kAlt, Code("@ENTER")},
      {SDL_SCANCODE_BACKSPACE, 0, Code("BS")}, {SDL_SCANCODE_BACKSPACE, kCtrl, Code("^BS")},
      {SDL_SCANCODE_BACKSPACE, kShift, Code("#BS")}, {SDL_SCANCODE_BACKSPACE, kAlt, Code("@BS")},
      {SDL_SCANCODE_TAB, 0, Code("TAB")}, {SDL_SCANCODE_TAB, kShift, Code("#TAB")},
      {SDL_SCANCODE_TAB, kCtrl, Code("^TAB")}, {SDL_SCANCODE_TAB, kAlt, Code("@TAB")},
      {SDL_SCANCODE_ESCAPE, 0, 0x1B}, {SDL_SCANCODE_ESCAPE, kShift, Code("#ESC")},
      {SDL_SCANCODE_ESCAPE, kAlt, Code("@ESC")},
      // function keys
      {SDL_SCANCODE_F1, 0, Code("F1")}, {SDL_SCANCODE_F1, kShift, Code("#F1")},
      {SDL_SCANCODE_F3, kCtrl, Code("^F3")}, {SDL_SCANCODE_F4, kAlt, Code("@F4")},
      {SDL_SCANCODE_F10, kAlt, Code("@F10")}, {SDL_SCANCODE_F11, 0, Code("F11")},
      {SDL_SCANCODE_F11, kShift, Code("#F11")}, {SDL_SCANCODE_F12, kCtrl, Code("^F12")},
      {SDL_SCANCODE_F12, kAlt, Code("@F12")},
      // the grey cursor block, NumLock or not
      {SDL_SCANCODE_HOME, 0, Code("HOME")}, {SDL_SCANCODE_HOME, kNum, Code("HOME")},
      {SDL_SCANCODE_HOME, kShift, Code("#HOME")}, {SDL_SCANCODE_HOME, kCtrl, Code("^HOME")},
      {SDL_SCANCODE_HOME, kAlt, Code("@HOME")}, {SDL_SCANCODE_UP, kShift, Code("#UP")},
      {SDL_SCANCODE_LEFT, kCtrl, Code("^LEFT")}, {SDL_SCANCODE_DOWN, kAlt, Code("@DOWN")},
      {SDL_SCANCODE_PAGEUP, kCtrl, Code("^PGUP")}, {SDL_SCANCODE_PAGEDOWN, kShift, Code("#PGDN")},
      // Shift with the grey Insert pastes (below); #INS is Shift with the pad's Ins.
      {SDL_SCANCODE_INSERT, 0, Code("INS")}, {SDL_SCANCODE_KP_0, kShift | kNum, Code("#INS")},
      {SDL_SCANCODE_DELETE, 0, Code("DEL")}, {SDL_SCANCODE_DELETE, kCtrl, Code("^DEL")},
      {SDL_SCANCODE_DELETE, kAlt, Code("@DEL")}, {SDL_SCANCODE_END, kShift | kNum, Code("#END")},
      // the numeric pad
      {SDL_SCANCODE_KP_7, 0, Code("HOME")}, {SDL_SCANCODE_KP_7, kNum, '7'},
      {SDL_SCANCODE_KP_7, kShift | kNum, Code("#HOME")}, {SDL_SCANCODE_KP_7, kShift, '7'},
      {SDL_SCANCODE_KP_7, kCtrl, Code("^HOME")}, {SDL_SCANCODE_KP_8, 0, Code("UP")},
      {SDL_SCANCODE_KP_5, 0, Code("KEYPAD5")}, {SDL_SCANCODE_KP_5, kShift | kNum, Code("#KEYPAD5")},
      {SDL_SCANCODE_KP_5, kCtrl, Code("^KEYPAD5")}, {SDL_SCANCODE_KP_0, 0, Code("INS")},
      {SDL_SCANCODE_KP_PERIOD, 0, Code("DEL")}, {SDL_SCANCODE_KP_PERIOD, kNum, '.'},
      {SDL_SCANCODE_KP_ENTER, 0, Code("GREYENTER")}, {SDL_SCANCODE_KP_ENTER, kShift, Code("#GREYENTER")},
      {SDL_SCANCODE_KP_ENTER, kCtrl, Code("^GREYENTER")}, {SDL_SCANCODE_KP_ENTER, kAlt, Code("@GREYENTER")},
      {SDL_SCANCODE_KP_PLUS, 0, Code("GREY+")}, {SDL_SCANCODE_KP_PLUS, kShift, Code("#GREY+")},
      {SDL_SCANCODE_KP_PLUS, kCtrl, Code("^GREY+")}, {SDL_SCANCODE_KP_PLUS, kAlt, Code("@GREY+")},
      {SDL_SCANCODE_KP_MINUS, 0, Code("GREY-")}, {SDL_SCANCODE_KP_MINUS, kShift, Code("#GREY-")},
      {SDL_SCANCODE_KP_MULTIPLY, 0, Code("GREY*")}, {SDL_SCANCODE_KP_MULTIPLY, kAlt, Code("@GREY*")},
      {SDL_SCANCODE_KP_DIVIDE, 0, Code("GREY/")}, {SDL_SCANCODE_KP_DIVIDE, kShift, Code("#GREY/")},
      {SDL_SCANCODE_KP_DIVIDE, kCtrl, Code("^GREY/")}, {SDL_SCANCODE_KP_DIVIDE, kAlt, Code("@GREY/")},
      // Ctrl+Break and Ctrl+PrtSc
      {SDL_SCANCODE_PAUSE, kCtrl, Code("^BREAK")}, {SDL_SCANCODE_PRINTSCREEN, kCtrl, 0xF2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << SDL_GetScancodeName(c.code) << " mod " << std::hex << c.mod);
    const Result r = Type({{c.code, c.mod}});
    // Exactly one key is expected. The interrupt that comes with Ctrl+Break is not looked at here.
    EXPECT_EQ(r.codes, std::vector<int>{c.expected});
  }
}

TEST(SdlKeys, KeypadDigitsAreKeypadKeysAndModifierKeysTypeNothing) {
  const Result r = Type({{SDL_SCANCODE_KP_1, kNum}, {SDL_SCANCODE_1, kNum}, {SDL_SCANCODE_LSHIFT, kShift},
                         {SDL_SCANCODE_LCTRL, kCtrl}, {SDL_SCANCODE_CAPSLOCK, KMOD_CAPS},
                         {SDL_SCANCODE_PAUSE, 0}, {SDL_SCANCODE_KP_PERIOD, kNum}});
  // Seven presses give three keys: Shift, Ctrl, CapsLock and Pause alone add none. Both '1' codes
  // are equal, and only the keypad flag tells them apart.
  EXPECT_EQ(r.codes, (std::vector<int>{'1', '1', '.'}));
  EXPECT_EQ(r.keypad, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(r.interrupts, 0);
}

TEST(SdlKeys, AltWithKeypadDigitsTypesTheByteWhenAltComesUp) {
  // Alt 1 5 6 gives 0x9C as a literal byte; the value wraps at 256; both Alt
  // keys held keep the number going until the last comes up; Alt 0 and Alt
  // alone type nothing.
  const Result r = Type({
      {SDL_SCANCODE_LALT, kAlt}, {SDL_SCANCODE_KP_1, kAlt}, {SDL_SCANCODE_KP_5, kAlt}, {SDL_SCANCODE_KP_6, kAlt},
      {SDL_SCANCODE_LALT, 0, true},
      {SDL_SCANCODE_LALT, kAlt}, {SDL_SCANCODE_KP_3, kAlt | kNum}, {SDL_SCANCODE_KP_0, kAlt | kNum},
      {SDL_SCANCODE_KP_0, kAlt | kNum}, {SDL_SCANCODE_LALT, kNum, true},  // 300 & 0xFF = 44 ','
      {SDL_SCANCODE_LALT, kAlt}, {SDL_SCANCODE_RALT, kAlt}, {SDL_SCANCODE_KP_6, kAlt},
      {SDL_SCANCODE_LALT, KMOD_RALT, true}, {SDL_SCANCODE_KP_5, KMOD_RALT}, {SDL_SCANCODE_RALT, 0, true},
      {SDL_SCANCODE_LALT, kAlt}, {SDL_SCANCODE_KP_0, kAlt}, {SDL_SCANCODE_LALT, 0, true},
      {SDL_SCANCODE_LALT, kAlt}, {SDL_SCANCODE_LALT, 0, true},
  });
  // The digits are read as decimal: 1, 5, 6 make 156, 0x9C. In the third number the left Alt comes
  // up between 6 and 5 while the right one is still held, so the result is 65, 'A', and not the
  // two bytes 6 and 5.
  EXPECT_EQ(r.codes, (std::vector<int>{0x9C, ',', 'A'}));
  EXPECT_EQ(r.literal, (std::vector<bool>{true, true, true}));
}

TEST(SdlKeys, CtrlCIsTheInterruptAndCtrlBreakAlsoAKey) {
  const Result r = Type({{SDL_SCANCODE_C, kCtrl}, {SDL_SCANCODE_C, kCtrl | kShift}, {SDL_SCANCODE_C, 0},
                         {SDL_SCANCODE_C, kAlt}, {SDL_SCANCODE_PAUSE, kCtrl}});
  EXPECT_EQ(r.codes, (std::vector<int>{'c', Code("@C"), Code("^BREAK")}));
  // Ctrl+C, with Shift or without, and Ctrl+Break; only the last of them is also in codes.
  EXPECT_EQ(r.interrupts, 3);
}

// Shift+Insert pastes the desktop's clipboard and is no key; with Ctrl or
// Alt, and Insert alone, are the keys they always were.
TEST(SdlKeys, ShiftInsertIsThePasteOfTheDesktopsClipboard) {
  // Either Shift pastes, but Ctrl or Alt held as well wins over it: the last two presses give ^INS
  // and @INS.
  const Result r = Type({{SDL_SCANCODE_INSERT, kShift}, {SDL_SCANCODE_INSERT, KMOD_RSHIFT}, {SDL_SCANCODE_INSERT, 0},
                         {SDL_SCANCODE_INSERT, kCtrl | kShift}, {SDL_SCANCODE_INSERT, kAlt | kShift}});
  EXPECT_EQ(r.pastes, 2);
  EXPECT_EQ(r.codes, (std::vector<int>{Code("INS"), Code("^INS"), Code("@INS")}));

  kv::SdlKeyTranslator translator;
  std::vector<kv::SdlKeyEvent> events;
  // The third argument marks an auto-repeat. No first press came before it on this translator, so
  // the repeat is dropped for being one and not because a paste was already made.
  translator.KeyDown(SDL_SCANCODE_INSERT, kShift, true, &events);
  EXPECT_TRUE(events.empty()) << "a held Shift+Insert pastes once";
}

TEST(SdlKeys, LosingTheKeyboardDropsAHalfTypedAltNumber) {
  kv::SdlKeyTranslator translator;
  std::vector<kv::SdlKeyEvent> events;
  // No press of Alt has to come before: its bit in the modifiers makes the digit count.
  translator.KeyDown(SDL_SCANCODE_KP_6, kAlt, false, &events);
  translator.KeyDown(SDL_SCANCODE_KP_5, kAlt, true, &events);  // a repeat adds no digit
  // Without this the release below would type the 6 already held.
  translator.Reset();
  translator.KeyUp(SDL_SCANCODE_LALT, 0, &events);
  EXPECT_TRUE(events.empty());
  translator.KeyDown(SDL_SCANCODE_KP_6, kAlt, false, &events);
  translator.KeyDown(SDL_SCANCODE_KP_6, kAlt, true, &events);
  // The repeat before this is ignored, so the number is 6 and not 66.
  translator.KeyUp(SDL_SCANCODE_LALT, 0, &events);
  ASSERT_EQ(events.size(), 1u);
  // The whole word is compared: the byte is in the low half, and the high half, where a BIOS key
  // word has the scan code, is 0.
  EXPECT_EQ(events[0].key.word, 6);
}
