// KeyCodes as PollKey makes them from BIOS key words, shift states and mouse
// button events, and the timer and speaker built on the tick count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/key_names.h"
#include "core/editor.h"
#include "keys/keyboard.h"
#include "platform/charset.h"
#include "platform/headless.h"
#include "platform/pc_keyboard.h"

namespace kv {
namespace {

// Feeds scripted BIOS key words and mouse button states to a headless machine and compares the
// codes that PollKey hands out. Each Idle call lets the script move on, and PollKey then takes
// what has arrived; tests with mouse events call MouseReset before the first Idle. The later tests
// use the same kind of machine for its tick count, speaker log and clock, and for the keyboard
// layout question. The script-end hook throws this type, so code that waits for input beyond the
// script stops with an exception instead of waiting forever.
struct ScriptEnded {};

// A headless machine whose script is run step by step by the test.
struct Bench {
  explicit Bench(std::vector<ScriptStep> steps = {}) : m(std::move(steps), ""), ed(m) {
    m.on_script_end = [] { throw ScriptEnded{}; };
  }
  // Every KeyCode PollKey gives while the script runs to its end.
  std::vector<int> Codes() {
    std::vector<int> codes;
    // ScriptDone is asked before each Idle, so the loop does not idle again after the last step
    // and set off the throwing hook. PollKey gives 0 when no code is waiting, and the inner loop
    // drains it because one step may yield more than one code.
    while (!m.ScriptDone()) {
      m.Idle(IdleReason::kKeyLoop, std::nullopt);
      while (int k = PollKey(ed.keyboard)) codes.push_back(k);
    }
    return codes;
  }
  // Must stay declared before ed: members are constructed in this order, and ed is built from m.
  HeadlessMachine m;
  Editor ed;
};

std::vector<ScriptStep> Script(const std::string& text) {
  std::vector<ScriptStep> steps;
  std::string error;
  // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot be used
  // in a function that returns one.
  EXPECT_TRUE(ParseKeyScript(text, &steps, &error)) << error;
  return steps;
}

ScriptStep Key(uint16_t word, uint8_t shift = 0) { return ScriptKey(word, shift); }

// With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
bool IsMouseName(const char* name) { return std::string(name).rfind("M_", 0) == 0; }

TEST(PollKey, EveryKeyNameGivesItsCodeFromTheKeyboard) {
  for (const KeyNameInfo& k : KeyNameTable()) {
    if (IsMouseName(k.Name)) continue;
    auto bios = BiosKeyForName(k.Name);
    ASSERT_TRUE(bios.has_value()) << k.Name;
    // A new Bench for each name keeps shift state and leftover codes of one key out of the next.
    Bench b({Key(bios->word, bios->shift)});
    EXPECT_EQ(b.Codes(), std::vector<int>{k.Code}) << k.Name << " word " << std::hex << bios->word << " shift "
                                                   << int(bios->shift);
  }
}

TEST(PollKey, EveryMouseNameGivesItsCodeFromTheMouse) {
  for (const KeyNameInfo& k : KeyNameTable()) {
    if (!IsMouseName(k.Name)) continue;
    Bench b(Script(k.Name));
    MouseReset(b.ed.keyboard);
    const std::vector<int> codes = b.Codes();
    // Stops here when nothing came, since back() on an empty vector is undefined.
    ASSERT_FALSE(codes.empty()) << k.Name;
    // A double click comes after its single click.
    EXPECT_EQ(codes.back(), k.Code) << k.Name;
    EXPECT_LE(codes.size(), 2u) << k.Name;
  }
}

TEST(PollKey, KeyWordsAndShiftStates) {
  struct Case {
    const char* what;
    uint16_t word;
    uint8_t shift;
    int code;
    bool keypad, literal;
  } cases[] = {
      {"grey Up with Shift", 0x48E0, kShiftLeft, key::ShiftUp, false, false},
      {"pad Up with Shift (NumLock off)", 0x4838, kShiftRight, '8', true, false},
      {"pad 8 with NumLock", 0x4838, 0, '8', true, false},
      {"pad period", 0x532E, 0, '.', true, false},
      {"Ctrl+Enter", 0x1C0A, kShiftCtrl, key::CtrlEnter, false, false},
      {"Ctrl+J", 0x240A, kShiftCtrl, 0x0A, false, false},
      {"Ctrl+H", 0x2308, kShiftCtrl, 0x08, false, false},
      {"Backspace", 0x0E08, 0, key::Backspace, false, false},
      {"Tab", 0x0F09, 0, key::Tab, false, false},
      {"Enter", 0x1C0D, 0, key::Enter, false, false},
      {"Shift+Enter", 0x1C0D, kShiftLeft, key::ShiftEnter, false, false},
      {"Shift+Tab", 0x0F00, kShiftLeft, 0x8F, false, false},
      {"Alt+Space", 0x3920, kShiftAlt, key::AltSpace, false, false},
      {"Alt+comma", 0x3300, kShiftAlt, key::AltComma, false, false},
      {"Alt+period", 0x3400, kShiftAlt, key::AltPeriod, false, false},
      {"grey slash", 0xE02F, 0, key::GreySlash, false, false},
      {"Shift+grey Enter", 0xE00D, kShiftLeft, key::ShiftGreyEnter, false, false},
      {"Ctrl+grey Enter", 0xE00A, kShiftCtrl, key::CtrlGreyEnter, false, false},
      {"Ctrl+Break", 0x0000, kShiftCtrl, key::CtrlBreak, false, false},
      {"Alt+225 (a byte without scan code)", 0x00E1, kShiftAlt, 0xE1, false, true},
      {"Alt+13 stays a plain 13", 0x000D, kShiftAlt, 0x0D, false, true},
      {"Alt+65 with Shift stays 'A'", 0x0041, kShiftLeft | kShiftAlt, 'A', false, true},
      {"a byte above 0x7F with a scan code", 0x2B9C, 0, 0x9C, false, true},
      {"letter a", 0x1E61, 0, 'a', false, false},
      {"Shift+digit 8 of the typewriter keys", 0x092A, kShiftLeft, '*', false, false},
  };
  // In a key word the high byte is the scan code and the low byte the character. So 0x4838 is scan
  // code 0x48 with '8' and must come back as '8' with KeypadKey set, while 0x48E0 with Shift is
  // the grey key and gives ShiftUp with KeypadKey clear.
  for (const Case& c : cases) {
    Bench b({Key(c.word, c.shift)});
    b.m.Idle(IdleReason::kKeyLoop, std::nullopt);
    // PollKey has to run before the next two checks, because KeypadKey and Literal describe the
    // key it has just returned.
    EXPECT_EQ(PollKey(b.ed.keyboard), c.code) << c.what;
    EXPECT_EQ(b.ed.keyboard.KeypadKey, c.keypad) << c.what;
    EXPECT_EQ(b.ed.keyboard.Literal, c.literal) << c.what;
  }
}

TEST(PollKey, ByteOf26TypedWithoutScanCodeIsIgnored) {
  // 0x001A is character 26 with scan code 0. It must yield no code and must not hold back the 'a'
  // behind it.
  Bench b({Key(0x001A), Key(0x1E61)});
  EXPECT_EQ(b.Codes(), std::vector<int>{'a'});
}

TEST(PollKey, DoubleClicksNeedTheSameButtonWithinEightTicks) {
  struct Case {
    const char* script;
    std::vector<int> codes;
  } cases[] = {
      {"click=2,3 wait=7 click=2,3", {key::MouseLeft, key::MouseLL}},
      {"click=2,3 wait=8 click=2,3", {key::MouseLeft, key::MouseLeft}},
      {"click=2,3 right=2,3", {key::MouseLeft, key::MouseRight}},
      {"right=1,1 wait=3 right=1,1 right=1,1", {key::MouseRight, key::MouseRR, key::MouseRight}},
      {"M_MID M_MID", {key::MouseMid, key::MouseMM}},
      // Both buttons: one event, and their releases give no clicks after it.
      {"both=4,4 click=4,4", {key::MouseLR, key::MouseLeft}},
  };
  // A wait of 7 still makes a double click, a wait of 8 gives two single ones. A double click uses
  // up its pair: the third right click in a row counts as a single again.
  for (const Case& c : cases) {
    Bench b(Script(c.script));
    MouseReset(b.ed.keyboard);
    EXPECT_EQ(b.Codes(), c.codes) << c.script;
  }
}

TEST(PollKey, BothButtonsReleasedOneAfterTheOtherGiveOneEvent) {
  auto mouse = [](int buttons) {
    ScriptStep s;
    s.kind = ScriptStep::kMouse;
    s.x = 80, s.y = 36, s.buttons = buttons;
    return s;
  };
  // Button bits are 1 for left and 2 for right. The states 1, 3, 2, 0 press left, add right, then
  // let go one at a time, and must give only MouseLR. The final 2, 0 is a separate right click,
  // which shows that the suppression ends once both buttons are up.
  Bench b({mouse(1), mouse(3), mouse(2), mouse(0), mouse(2), mouse(0)});
  MouseReset(b.ed.keyboard);
  EXPECT_EQ(b.Codes(), (std::vector<int>{key::MouseLR, key::MouseRight}));
}

TEST(MouseReadKey, GivesTheReleasePositionOfAnEvent) {
  Bench b(Script("click=3,20"));
  MouseReset(b.ed.keyboard);
  b.m.Idle(IdleReason::kKeyLoop, std::nullopt);
  b.m.Idle(IdleReason::kKeyLoop, std::nullopt);
  MouseKey k = MouseReadKey(b.ed.keyboard);
  EXPECT_EQ(k.Key, key::MouseLeft);
  // The script names row 3, column 20, while events carry pixels: cells are 8 wide and 18 high, so
  // X is 160 and Y is 54.
  EXPECT_EQ(k.X, 20 * 8);
  EXPECT_EQ(k.Y, 3 * 18);
  MousePress p = MousePressInfo(b.ed.keyboard, 0);
  // The button is up again by now, so the state reads 0 although the position of the press is
  // kept.
  EXPECT_EQ(p.Buttons, 0);
  EXPECT_EQ(p.Y, 3 * 18);
}

// A machine without a mouse driver.
class NoMouse : public HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;
  // Zero is what the mouse reset call answers when no driver is installed.
  int MouseReset() override { return 0; }
};

TEST(MouseReadKey, WithoutADriverThereAreNoEventsAndNoPositions) {
  // The same click as in the test above, so the zeros below come from the absent driver and not
  // from a lack of input.
  NoMouse m(Script("click=3,20"), "");
  m.on_script_end = [] { throw ScriptEnded{}; };
  Editor ed(m);
  MouseReset(ed.keyboard);
  m.Idle(IdleReason::kKeyLoop, std::nullopt);
  m.Idle(IdleReason::kKeyLoop, std::nullopt);
  MouseKey k = MouseReadKey(ed.keyboard);
  EXPECT_EQ(k.Key, 0);
  EXPECT_EQ(k.X, 0);
  EXPECT_EQ(k.Y, 0);
  EXPECT_EQ(MousePressInfo(ed.keyboard, 0).Y, 0);
}

TEST(Timer, DelayAndBeepRunOnTheTicks) {
  Bench b;
  Delay(b.ed.keyboard, 5);
  EXPECT_EQ(ReadTicks(b.ed.machine), 5u);
  Beep(b.ed.keyboard, 400, 2);
  // The delay ends at tick 5, and a beep of 2 ticks therefore switches off at tick 7.
  EXPECT_EQ(b.m.SpeakerLog(), (std::vector<std::string>{"5 on 400", "7 off"}));
}

TEST(Timer, AKeyEndsABeepAndIsLost) {
  Bench b({Key(0x1E61), Key(0x3062)});
  b.m.Idle(IdleReason::kKeyLoop, std::nullopt);  // 'a' is waiting
  Beep(b.ed.keyboard, 1000, 10);
  // With a key already waiting, the sound goes on and off within tick 0. Beep swallows that 'a',
  // so only 'b' is left to read.
  EXPECT_EQ(b.m.SpeakerLog(), (std::vector<std::string>{"0 on 1000", "0 off"}));
  EXPECT_EQ(b.Codes(), std::vector<int>{'b'});
}

TEST(Timer, FormatDateTimeUsesTheClock) {
  Bench b;  // the headless clock: Friday 2026-01-02 03:04:05
  char buffer[80];
  const int n = FormatDateTime(b.ed.machine, buffer, sizeof buffer);
  std::string expected;
  ASSERT_TRUE(Utf8ToGb("2026 年 1 月 2 日  星期五  03:04:05", expected));
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), expected);
  // A short buffer is cut, never overrun.
  char small[8];
  // Of 8 bytes one is kept for the ending zero, leaving 7: "2026 " takes five and the two-byte GB
  // character after it the rest.
  EXPECT_EQ(FormatDateTime(b.ed.machine, small, sizeof small), 7);
  EXPECT_EQ(std::string(small), expected.substr(0, 7));
}

TEST(ChooseKeyboard, AsksUntilALayoutLetterOrEscape) {
  struct Case {
    const char* script;
    int layout;
  } cases[] = {{"g", 2}, {"x S", 3}, {"ENTER f", 1}, {"ESC e", 0}, {"q ESC", 0}};
  for (const Case& c : cases) {
    Bench b(Script(c.script));
    TakeTextBlock(b.ed);
    TakeDeletedStore(b.ed);
    // Starting from 0 makes the Escape cases checkable: the layout must still be 0 afterwards. In
    // "x S" the x is no layout letter, so the question stays open until S sets 3.
    b.ed.Settings().KeyboardLayout = 0;
    ChooseKeyboard(b.ed);
    EXPECT_EQ(b.ed.Settings().KeyboardLayout, c.layout) << c.script;
  }
}

}  // namespace
}  // namespace kv
