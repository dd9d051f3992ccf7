// The key loop: macro playback byte by byte, recording, repetition, MetaKey,
// macro keys, the mouse in the window and on the BottomLine, the idle logo,
// and the executor's failure beep.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/commands.h"
#include "common/key_names.h"
#include "core/blocks.h"
#include "core/editor.h"
#include "core/files.h"
#include "core/key_loop.h"
#include "core/list_window.h"
#include "core/logo.h"
#include "core/prompt_line.h"
#include "core/search.h"
#include "core/startup.h"
#include "core/text_entry.h"
#include "core/window.h"
#include "ime_fixture.h"
#include "keys/keyboard.h"
#include "platform/headless.h"
#include "platform/pc_keyboard.h"

namespace kv {
namespace {

// Runs a whole Editor on a HeadlessMachine fed from a key script and looks at what GetCommand
// delivers from macro bytes, repetitions, the mouse and the keyboard. Session prepares that
// editor, and its Macro method writes bytes straight into the macro buffer and starts playback
// there. Machines derived from HeadlessMachine override Idle to record or steer the waits. The
// last part leaves GetCommand aside: Dispatch sets up a known text and runs command codes through
// ExecuteCommand, where reaching the script's end counts as proof that a command was waiting for
// input.
struct ScriptEnded {};

// A script that does not parse is reported, but the steps read so far are returned and the test
// goes on with them.
std::vector<ScriptStep> Script(const std::string& text) {
  std::vector<ScriptStep> steps;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(text, &steps, &error)) << error;
  return steps;
}

// Alt with a number on the keypad: a byte without scan code.
std::vector<ScriptStep> AltNumber(uint8_t byte) { return {ScriptKey(byte, kShiftAlt)}; }

// Joins parsed scripts with steps built by hand, such as an Alt number between two ordinary keys.
std::vector<ScriptStep> Steps(std::initializer_list<std::vector<ScriptStep>> parts) {
  std::vector<ScriptStep> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// An editor on a scripted machine with a small text; the script's end
// throws, so that a test never waits for ever.
template <class M = HeadlessMachine>
struct Session {
  explicit Session(const std::string& script, const std::string& text = "abc\ndef\nghi\n")
      : Session(Script(script), text) {}
  // The text block and the deleted store are taken before SetText fills the text. Autosave is
  // switched off so that its timer does not enter the waits, and a test that needs it sets the
  // minutes itself.
  Session(std::vector<ScriptStep> steps, const std::string& text) : m(std::move(steps), ""), ed(m) {
    m.on_script_end = [] { throw ScriptEnded{}; };
    TakeTextBlock(ed);
    TakeDeletedStore(ed);
    ed.Settings().AutoSaveMinutes = 0;
    ed.Settings().StartInputMode = 0;
    SetText(ed.text, ed.window, ed.screen.BottomRow, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    // The handler keeps the address of ed, so a Session must stay where it was built and must not
    // be copied or moved.
    m.SetInterruptHandler([](void* e) { static_cast<Editor*>(e)->loop.BreakFlag = 1; }, &ed);
  }
  // Puts macro bytes at position at.
  void Macro(int at, std::vector<uint8_t> bytes) {
    // Nothing checks the length: at plus the number of bytes may not exceed the 512 of the buffer.
    // A macro that should end by itself needs its closing 0 among the bytes.
    std::memcpy(ed.Keys().MacroBuffer + at, bytes.data(), bytes.size());
    ed.loop.PlayPointer = at;
  }
  std::string Text() const { return std::string(reinterpret_cast<const char*>(ed.text.Text), ed.text.TextEnd); }
  // Declared before ed because the Editor is constructed with a reference to it; members are built
  // in this order and destroyed in reverse.
  M m;
  Editor ed;
};

// One delivered value with the two flags that change its meaning: literal marks text even where
// the number equals a command code, direct marks a digit that selects a candidate.
struct Value {
  int value;
  bool literal = false, direct = false;
  bool operator==(const Value&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Value& v) {
  return os << std::hex << "0x" << v.value << (v.literal ? " literal" : "") << (v.direct ? " direct" : "");
}

// The values GetCommand delivers until one comes from the keyboard.
std::vector<Value> PlayUntilKeyboard(Session<>& s, GetCommandMode mode) {
  std::vector<Value> out;
  // The bound stops a macro that loops for ever. The script must hold at least one key, or its end
  // throws before the keyboard is seen.
  for (int i = 0; i < 50; ++i) {
    int v = GetCommand(s.ed, mode);
    // Tested after the call because the flag describes the value just delivered. The keyboard's
    // value is dropped, so an empty result means the macro gave nothing.
    if (s.ed.loop.FromKeyboard) break;
    out.push_back(Value{v, s.ed.loop.LiteralFlag, s.ed.ime.DirectSelect});
  }
  return out;
}

constexpr uint8_t kPageDown = cmd::PageDown, kPageUp = cmd::PageUp, kDown = cmd::CursorDown;

// Bytes from 0xFC up are markers: 0xFF with a count starts a literal run, 0xFE makes one byte
// literal, 0xFD makes a selection digit and 0xFC waits a number of ticks. A 0 ends the macro. Jump
// distances count from the offset byte: in {Jump, 3, PageDown, PageUp, Down} that byte has index
// 1, and 1 + 3 = 4 is Down.
TEST(MacroPlayback, EveryKindOfByte) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool command_ok;
    std::vector<Value> values;
  } cases[] = {
      {"a literal run keeps Jump and Pause as text",
       {0xFF, 3, cmd::Jump, cmd::Pause, 'x', kPageDown, 0},
       true,
       {{cmd::Jump, true}, {cmd::Pause, true}, {'x', true}, {kPageDown}}},
      {"a literal byte above 0xA0", {0xFE, 0xE1, 'q', 0}, true, {{0xE1, true}, {'q'}}},
      {"a selection key", {0xFD, '3', 'q', 0}, true, {{'3', false, true}, {'q'}}},
      {"the main loop skips a Pause", {cmd::Pause, kPageDown, 0}, true, {{kPageDown}}},
      {"a delay", {0xFC, 5, kPageDown, 0}, true, {{kPageDown}}},
      {"JTrue not taken skips its offset", {cmd::JTrue, 2, kPageDown, kPageUp, 0}, false, {{kPageDown}, {kPageUp}}},
      {"JFalse taken forward", {cmd::JFalse, 2, kPageDown, kPageUp, 0}, false, {{kPageUp}}},
      {"Jump forward counts from the offset byte", {cmd::Jump, 3, kPageDown, kPageUp, kDown, 0}, true, {{kDown}}},
      {"a jump before the buffer stops", {cmd::Jump, 0xFF, kPageDown, 0}, true, {}},
      {"a literal run cut by the end", {0xFF, 5, 'a', 'b', 0}, true, {{'a', true}, {'b', true}}},
  };
  for (const Case& c : cases) {
    Session<> s("\"z\"");
    s.Macro(100, c.bytes);
    // JTrue and JFalse test this flag, so it stands for the outcome of the command before the
    // macro.
    s.ed.loop.CommandOk = c.command_ok;
    EXPECT_EQ(PlayUntilKeyboard(s, GetCommandMode::kMainLoop), c.values) << c.what;
    // A run announced as five bytes but cut after two must not leave a count behind that turns
    // later bytes into text.
    EXPECT_EQ(s.ed.loop.LiteralCount, 0) << c.what;
    if (std::string(c.what) == "a delay") {
      EXPECT_EQ(s.m.Ticks(), 5u);
    }
  }
}

// A set high bit in the offset means backward and the low seven bits give the distance. The offset
// 0x85 lies at index 9, so play goes on at 9 - 5 = 4.
TEST(MacroPlayback, JFalseBackFromIndexNineContinuesAtFour) {
  Session<> s("\"z\"");
  uint8_t* buf = s.ed.Keys().MacroBuffer;
  buf[4] = kDown;
  buf[5] = 0;
  s.Macro(8, {cmd::JFalse, 0x85});
  s.ed.loop.CommandOk = false;
  EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), kDown);
  // The pointer has moved past the byte at 4 that was just delivered.
  EXPECT_EQ(s.ed.loop.PlayPointer, 5);
  // The flag was false before the call; the failed state is used up by the jump and does not reach
  // the next test.
  EXPECT_TRUE(s.ed.loop.CommandOk);
}

// The last index is 511 and every case ends exactly there. In the first, the offset byte is at 511
// and points to 511 + 127 = 638; in the next three the count or offset itself would be at 512.
TEST(MacroPlayback, NothingIsReadBeyondTheBuffer) {
  struct Case {
    const char* what;
    int at;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a jump past the end", 509, {kPageDown, cmd::Jump, 0x7F}},
      {"a jump whose offset would lie outside", 510, {kPageDown, cmd::Jump}},
      {"a literal count outside", 510, {kPageDown, 0xFF}},
      {"a delay count outside", 510, {kPageDown, 0xFC}},
      {"a literal run running off the end", 508, {kPageDown, 0xFF, 9, 'x'}},
  };
  for (const Case& c : cases) {
    Session<> s("\"z\"");
    s.Macro(c.at, c.bytes);
    std::vector<Value> got = PlayUntilKeyboard(s, GetCommandMode::kMainLoop);
    ASSERT_FALSE(got.empty()) << c.what;
    EXPECT_EQ(got[0], Value{kPageDown}) << c.what;
    // The cut literal run still delivers its x after PageDown, so two values are allowed. More
    // would mean that bytes outside the buffer were played.
    EXPECT_LE(got.size(), 2u) << c.what;
    EXPECT_EQ(s.ed.loop.PlayPointer, kIdlePlayPointer) << c.what;
  }
}

// While the pointer stands on a Pause, a prompt reads the script's keys instead of the macro.
// After Enter the pointer is at 101, behind the Pause, and k is played next.
TEST(MacroPlayback, APauseHandsAPromptToTheUserAndIsThenSkipped) {
  Session<> s("\"ab\" ENTER");
  s.Macro(100, {cmd::Pause, 'k', 0});
  // The typed ab must replace this offered answer, not be added to it.
  char answer[81] = "offered";
  ASSERT_EQ(PromptLine(s.ed, answer, "?", s.ed.screen.BottomRow, false, 50), 0);
  EXPECT_STREQ(answer, "ab");
  EXPECT_EQ(s.ed.loop.PlayPointer, 101);
  EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), 'k');
}

TEST(MacroPlayback, CtrlCStopsAMacroAndARepetition) {
  Session<> s("\"z\"");
  s.Macro(100, {kPageDown, kPageDown, kPageDown, 0});
  EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), kPageDown);
  // Reaches the handler set by Session, which only sets BreakFlag. The next GetCommand acts on it:
  // it drops the two PageDown bytes still to come and takes z from the keyboard.
  s.m.RaiseInterrupt();
  EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), 'z');
  EXPECT_EQ(s.ed.loop.PlayPointer, kIdlePlayPointer);
  // Cleared once served, or it would stop the next macro as well.
  EXPECT_EQ(s.ed.loop.BreakFlag, 0);

  Session<> r("\"z\"");
  // RepeatKey holds a key and not a command; it is mapped again for each repetition, which is why
  // CursorDown comes out.
  r.ed.loop.RepeatKey = key::Down;
  r.ed.loop.RepeatCount = 5;
  EXPECT_EQ(GetCommand(r.ed, GetCommandMode::kMainLoop), cmd::CursorDown);
  r.m.RaiseInterrupt();
  EXPECT_EQ(GetCommand(r.ed, GetCommandMode::kMainLoop), 'z');
  EXPECT_EQ(r.ed.loop.RepeatCount, 0);
}

// The count is added to the key already delivered: an a followed by 3 gives four in all. Enter
// without a number repeats once, while an answer that is no number, or Escape, repeats nothing.
TEST(KeyLoop, MacroKeysMetaKeysAndRepeat) {
  struct Case {
    const char* script;
    std::vector<int> values;  // the first values GetCommand (2) gives
  } cases[] = {
      // ^N is bound to macro 22, which begins with ScreenOff.
      {"^N", {cmd::ScreenOff}},
      {"^X e", {cmd::MacroExec}},
      {"^X E", {cmd::MacroExec}},
      {"DOWN ^X ^R 2 ENTER", {cmd::CursorDown, cmd::CursorDown, cmd::CursorDown}},
      {"\"a\" ^F11 3 ENTER \"b\"", {'a', 'a', 'a', 'a', 'b'}},
      {"\"a\" ^F11 ENTER \"b\"", {'a', 'a', 'b'}},
      {"\"a\" ^F11 x ENTER \"b\"", {'a', 'b'}},
      {"\"a\" ^F11 ESC \"b\"", {'a', 'b'}},
      {"DOWN ^F11 2 ENTER", {cmd::CursorDown, cmd::CursorDown, cmd::CursorDown}},
  };
  for (const Case& c : cases) {
    Session<> s(c.script);
    std::vector<int> got;
    // Takes just as many values as the case lists; one more call could run into the end of the
    // script and throw.
    for (size_t i = 0; i < c.values.size(); ++i) got.push_back(GetCommand(s.ed, GetCommandMode::kMainLoop));
    EXPECT_EQ(got, c.values) << c.script;
  }
}

// 0xE1 is also the KeyCode of Ctrl+F4 (SaveAll): a repeated literal byte
// must stay text.
TEST(KeyLoop, RepeatingALiteralByteRepeatsTheText) {
  Session<> s(Steps({AltNumber(0xE1), Script("^F11 2 ENTER")}), "");
  for (int i = 0; i < 3; ++i) {
    // The byte typed as 0xE1 arrives as 0x9E. The first round is the key itself, the other two are
    // repetitions, and all three must carry the literal flag.
    EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), 0x9E) << i;
    EXPECT_TRUE(s.ed.loop.LiteralFlag) << i;
  }
}

// Outside a choice Alt+1 gives the bare code 1, which has no command. Once the state is Choosing,
// Alt+0 and Alt+5 give the digits themselves, with DirectSelect to tell them from typed ones.
TEST(KeyLoop, AltDigitsSelectOnlyWhileChoosing) {
  Session<> s("@1 @0 @5");
  EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), 1);
  s.ed.ime.InputState = InputStateValue::Choosing;
  EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), '0');
  EXPECT_TRUE(s.ed.ime.DirectSelect);
  EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), '5');
}

// In the main loop ^N would start macro 22 and deliver its first byte. A prompt gets the number 22
// instead and decides for itself, and likewise receives RepeatCmd without a count being asked for.
TEST(KeyLoop, PromptModeReturnsMacroKeysAndRepeatCmdUnprocessed) {
  Session<> s("^N ^F11");
  EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kPrompt), 22);
  EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kPrompt), cmd::RepeatCmd);
}

TEST(KeyLoop, KeysThatMapToNothingBeepAndChangeNothing) {
  for (const char* script : {"@A", "@1", "^F12"}) {
    SCOPED_TRACE(script);
    Session<> s(script);
    s.ed.text.Cursor = 5;
    LayoutWindow(s.ed.window, s.ed.text, s.ed.screen.BottomRow, 0);
    const int v = GetCommand(s.ed, GetCommandMode::kMainLoop);
    // A value is offered to HandleTextKey first and goes to ExecuteCommand only when declined. The
    // assertion makes sure that the command path is the one tested.
    ASSERT_FALSE(HandleTextKey(s.ed, v));
    EXPECT_EQ(ExecuteCommand(s.ed, v), 0);
    EXPECT_EQ(s.Text(), "abc\ndef\nghi\n");
    EXPECT_EQ(s.ed.text.Cursor, 5);
    EXPECT_FALSE(s.ed.text.Modified);
    // Each entry begins with the tick: the tone of 400 starts at tick 0 and stops at tick 2.
    EXPECT_EQ(s.m.SpeakerLog(), (std::vector<std::string>{"0 on 400", "2 off"}));
    EXPECT_FALSE(s.ed.loop.CommandOk);
  }
}

TEST(KeyLoop, NoBeepWhenErrorBeepIsOff) {
  Session<> s("@A");
  s.ed.Settings().ErrorBeep = 0;
  ExecuteCommand(s.ed, GetCommand(s.ed, GetCommandMode::kMainLoop));
  EXPECT_TRUE(s.m.SpeakerLog().empty());
  // The setting silences the speaker only. The failure must still be recorded, because macro jumps
  // depend on it.
  EXPECT_FALSE(s.ed.loop.CommandOk);
}

TEST(Recording, StoresValuesWithTheirMarkers) {
  // The second Escape closes the menu the first one opens.
  Session<> s(Steps({Script("\"a\" DEL"), AltNumber(0xE1), Script("ESC ESC")}), "");
  KeyLoopState& l = s.ed.loop;
  // RecordPointer names the last byte written, not the next free one. With start in it, the first
  // recorded byte goes to start + 1, and after five bytes it is start + 5.
  const int start = s.ed.Keys().MacroUsed;
  l.Recording = true;
  l.RecordPointer = start;
  EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), 'a');
  EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), cmd::DelChar);
  EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), 0x9E);
  // Escape opens the menu, left with nothing chosen: the byte stays.
  EXPECT_EQ(ExecuteCommand(s.ed, GetCommand(s.ed, GetCommandMode::kMainLoop)), 0);
  const uint8_t* buf = s.ed.Keys().MacroBuffer + start + 1;
  // Plain text and commands take one byte each. 0x9E needs the 0xFE marker in front, or playback
  // would read it as a command.
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 5),
            (std::vector<uint8_t>{'a', cmd::DelChar, 0xFE, 0x9E, cmd::Escape}));
  EXPECT_EQ(l.RecordPointer, start + 5);
}

// The menu waits for a choice at the keyboard: a Menu or Escape byte of a
// macro (one recorded with nothing chosen) lets the rest of it play on.
TEST(Recording, AMenuOrEscapeByteDoesNotStopThePlayback) {
  Session<> s("\"z\"", "");
  // The buffer holds both menu codes between two letters, so a menu that waited here would take z
  // from the script and break the order of values below.
  s.Macro(200, {'a', cmd::Escape, cmd::Menu, 'b', 0});
  std::vector<int> got;
  for (int i = 0; i < 5; ++i) {
    const int v = GetCommand(s.ed, GetCommandMode::kMainLoop);
    got.push_back(v);
    // Letters are inserted by HandleTextKey; only Escape and Menu reach ExecuteCommand, where both
    // return 0 without a beep.
    if (!HandleTextKey(s.ed, v)) {
      EXPECT_EQ(ExecuteCommand(s.ed, v), 0);
    }
  }
  EXPECT_EQ(got, (std::vector<int>{'a', cmd::Escape, cmd::Menu, 'b', 'z'}));
  EXPECT_EQ(s.Text(), "abz");
  EXPECT_TRUE(s.m.SpeakerLog().empty());
}

TEST(Recording, AFullBufferEndsTheRecordingInsideIt) {
  // The main loop gets MacroRec, which ends the recording.
  Session<> s("\"ab\"");
  s.ed.loop.Recording = true;
  // From 509 one byte still fits, at 510. The last index, 511, is kept for the closing 0, so the
  // next request ends the recording.
  s.ed.loop.RecordPointer = 509;
  EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), 'a');
  EXPECT_EQ(s.ed.Keys().MacroBuffer[510], 'a');
  EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), cmd::MacroRec);
  ExecuteCommand(s.ed, cmd::MacroRec);
  EXPECT_FALSE(s.ed.loop.Recording);
  EXPECT_EQ(s.ed.Keys().MacroBuffer[511], 0);

  // A prompt keeps its key and the recording ends at once.
  Session<> p("\"ab\"");
  p.ed.loop.Recording = true;
  // One further than above: 510 is already used, so there is no room for even one key. It still
  // reaches the prompt but is not stored.
  p.ed.loop.RecordPointer = 510;
  EXPECT_EQ(GetCommand(p.ed, GetCommandMode::kPrompt), 'a');
  EXPECT_FALSE(p.ed.loop.Recording);
  EXPECT_EQ(p.ed.Keys().MacroBuffer[511], 0);
  EXPECT_EQ(GetCommand(p.ed, GetCommandMode::kPrompt), 'b');
}

// In the window the cursor goes to the start of the clicked row plus the column: row 1 starts at
// 11, so column 3 is 14, and row 2 starts at 23, so column 2 is 25. On the BottomLine the column
// picks a command and the cursor stays.
TEST(KeyLoopMouse, ClicksInTheWindowAndOnTheBottomLine) {
  const std::string text = "first line\nsecond line\nthird\n";
  struct Case {
    const char* script;
    int value;
    int cursor;  // -1: unchanged
  } cases[] = {
      {"click=1,3", cmd::Nothing, 14},           // M_LEFT is bound to Nothing
      {"right=2,2", cmd::MarkBlock, 25},         // M_RIGHT
      {"click=10,72", cmd::MacroRec, -1},
      {"click=10,76", cmd::PureChinese, -1},
      {"click=10,20", cmd::FileList, -1},
      {"both=10,30", cmd::Escape, -1},
      {"right=10,30 \"z\"", 'z', -1},              // dropped on the BottomLine
  };
  for (const Case& c : cases) {
    Session<> s(c.script, text);
    // No window click in the table leads to 2, so an unmoved cursor can be told from a moved one.
    s.ed.text.Cursor = 2;
    EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), c.value) << c.script;
    EXPECT_EQ(s.ed.text.Cursor, c.cursor < 0 ? 2 : c.cursor) << c.script;
  }
}

TEST(KeyLoopMouse, HoldingOnRowZeroGivesMenuAndDraggingScrolls) {
  {
    auto steps = Script("click=0,5");
    // Drops the step that lets the button go, so the press on row 0 is seen as held.
    steps.pop_back();  // the button stays down
    Session<> s(steps, "x\n");
    EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), cmd::Menu);
  }
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\n";
  Session<> s("drag=2,5,5,5", text);
  std::vector<int> got;
  for (int i = 0; i < 4; ++i) got.push_back(GetCommand(s.ed, GetCommandMode::kMainLoop));
  // Dragging down from row 2 to row 5 gives three scrolls, then the Nothing that a plain click
  // gives too.
  EXPECT_EQ(got, (std::vector<int>{cmd::ScrollDown, cmd::ScrollDown, cmd::ScrollDown, cmd::Nothing}));

  // Upward at the start of the text does nothing.
  Session<> up("drag=5,5,2,5 \"z\"", text);
  // The window already shows the first line, so there is nothing to scroll to and the drag yields
  // no ScrollUp.
  EXPECT_EQ(GetCommand(up.ed, GetCommandMode::kMainLoop), cmd::Nothing);
  EXPECT_EQ(GetCommand(up.ed, GetCommandMode::kMainLoop), 'z');
}

// Keeps what the screen showed when the logo's first pause began.
class LogoSpy : public HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;
  void Idle(IdleReason reason, std::optional<uint32_t> wake_tick) override {
    // Zero doubles as "not seen yet", so only the first delay is kept. The copy is made before the
    // base class runs the wait, while the logo is still on the screen.
    if (reason == IdleReason::kDelay && first_delay_tick == 0) {
      first_delay_tick = Ticks();
      std::memcpy(frame, Video().memory, sizeof frame);
    }
    HeadlessMachine::Idle(reason, wake_tick);
  }
  uint32_t first_delay_tick = 0;
  uint8_t frame[kVideoMemorySize] = {};
};

// The limit must be exceeded, not just reached, so the logo starts at tick 32541. Afterwards the
// script still has its z to deliver.
TEST(KeyLoop, IdleLogoAfter32540TicksWithoutAKey) {
  Session<LogoSpy> s("wait=32600 \"z\"");
  EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), 'z');
  EXPECT_EQ(s.m.first_delay_tick, 32541u);
  // The box is lit; the left picture stands at scan line 34, column 23.
  EXPECT_EQ(s.m.frame[(18 / 2) * 80 + 14], 0xFF);
  const uint8_t* picture = StartPicture(0);
  // The picture has 8 bytes a row. Only the leftmost byte of each even row is compared, since odd
  // lines lie elsewhere in video memory.
  for (int y = 0; y < 64; y += 2) EXPECT_EQ(s.m.frame[((34 + y) / 2) * 80 + 23], picture[y * 8]) << y;
  // 50 and 500 ticks of pauses; afterwards the box is gone.
  EXPECT_GE(s.m.Ticks(), 32541u + 550u);
  // Reads the live memory and not the saved frame, so it shows the state after the logo.
  EXPECT_EQ(s.m.Video().memory[(18 / 2) * 80 + 14], 0);
}

// Types the next script key when the logo's long pause begins (the script
// itself only moves on while the key loop waits).
class LogoFeeder : public HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;
  void Idle(IdleReason reason, std::optional<uint32_t> wake_tick) override {
    // The 50-tick pause goes idle once a tick, so the 51st delay is the first of the long one.
    // Calling the base with kKeyLoop makes the script hand over its next key at that moment.
    if (reason == IdleReason::kDelay && ++delays == 51) HeadlessMachine::Idle(IdleReason::kKeyLoop, wake_tick);
    HeadlessMachine::Idle(reason, wake_tick);
  }
  int delays = 0;
};

TEST(KeyLoop, AKeyDuringTheLogoEndsItAndIsLost) {
  Session<LogoFeeder> s("wait=32541 \"q\" \"z\"");
  EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), 'z');
  // The 50-tick pause ran, the 500-tick one ended on the key.
  EXPECT_EQ(s.m.Ticks(), 32541u + 50u + 1u);
}

// The phase flips when more than two ticks have passed, so at ticks 3 and 6: after 4 ticks it has
// flipped once, after 7 twice and is 0 again. With blinking off it stays 0.
TEST(KeyLoop, TheCursorBlinksEveryThirdTickWhileWaiting) {
  struct Case {
    int ticks;
    bool blinking;
    int phase;
  } cases[] = {{2, true, 0}, {4, true, 1}, {7, true, 0}, {4, false, 0}};
  for (const Case& c : cases) {
    Session<> s("wait=" + std::to_string(c.ticks) + " \"z\"");
    s.ed.Settings().BlinkingCursor = c.blinking;
    EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), 'z');
    EXPECT_EQ(s.ed.screen.BlinkPhase, c.phase) << c.ticks << " " << c.blinking;
  }
}

// Keeps the wake tick of every wait in the key loop.
class WakeSpy : public HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;
  void Idle(IdleReason reason, std::optional<uint32_t> wake_tick) override {
    // Stored before the base class waits, so the list holds what the loop asked for and not when
    // it woke. An empty optional means that no timer is due.
    if (reason == IdleReason::kKeyLoop) wakes.push_back(wake_tick);
    HeadlessMachine::Idle(reason, wake_tick);
  }
  std::vector<std::optional<uint32_t>> wakes;
};

// The key wait sleeps until its next timer: the blink (more than 2 ticks
// after the last), in the main loop also the idle logo (32540) and the
// autosave (1090 a minute), and none at all in a prompt without a blink.
TEST(KeyLoop, TheWaitSleepsUntilItsNextTimer) {
  // Each limit must be exceeded, which adds one tick: 2 + 1 = 3 for the blink, 32540 + 1 for the
  // logo and 2 * 1090 + 1 = 2181 for two minutes of autosave. The earliest wins, so with blinking
  // on the logo does not show.
  struct Case {
    GetCommandMode mode;
    bool blinking;
    int autosave_minutes;
    std::optional<uint32_t> first_wake;
  } cases[] = {
      {GetCommandMode::kMainLoop, true, 0, 3},
      {GetCommandMode::kMainLoop, false, 0, 32541},
      {GetCommandMode::kMainLoop, false, 2, 2181},
      {GetCommandMode::kPrompt, false, 2, std::nullopt},
      {GetCommandMode::kPrompt, true, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " " << c.blinking << " " << c.autosave_minutes);
    // The short wait forces at least one idle call; a key that is ready at once might leave
    // nothing to look at.
    Session<WakeSpy> s("wait=1 \"z\"");
    s.ed.Settings().BlinkingCursor = c.blinking;
    s.ed.Settings().AutoSaveMinutes = static_cast<uint8_t>(c.autosave_minutes);
    EXPECT_EQ(GetCommand(s.ed, c.mode), 'z');
    ASSERT_FALSE(s.m.wakes.empty());
    EXPECT_EQ(s.m.wakes.front(), c.first_wake);
  }
}

// Held on a text row below where it was pressed, the left button scrolls
// once a tick, so the wait then wakes at the next one.
TEST(KeyLoop, AHeldButtonWakesTheWaitEveryTick) {
  Session<WakeSpy> s("drag=1,5,3,5");
  // With the blink off, the held button is the only timer that can ask for so early a wake.
  s.ed.Settings().BlinkingCursor = false;
  EXPECT_EQ(GetCommand(s.ed, GetCommandMode::kMainLoop), cmd::ScrollDown);
  ASSERT_FALSE(s.m.wakes.empty());
  // The clock still shows the tick at which the last wait began, since the drag step ended that
  // wait without time passing.
  EXPECT_EQ(s.m.wakes.back(), s.m.Ticks() + 1);
}

// kAsk returns the answer in upper case, so callers compare with 'Y' alone. kError beeps, holds
// the message until tick 22 and returns 0; kShow returns -1 without waiting.
TEST(ShowMessage, ModesWaitBeepOrOnlyShow) {
  Session<> s("\"y\"");
  EXPECT_EQ(ShowMessage(s.ed, "Really?", MessageMode::kAsk), 'Y');
  EXPECT_EQ(ShowMessage(s.ed, "Bad", MessageMode::kError), 0);
  EXPECT_TRUE(s.ed.ime.StatusOverwritten);
  EXPECT_EQ(s.m.SpeakerLog(), (std::vector<std::string>{"0 on 400", "2 off"}));
  EXPECT_EQ(s.m.Ticks(), 22u);
  EXPECT_EQ(ShowMessage(s.ed, "Note", MessageMode::kShow), -1);
  EXPECT_NE(s.m.ScreenText().find("Note"), std::string::npos);
}


// Every row of the dispatch table, run through ExecuteCommand on an editor
// with tiny dictionaries: each command shows the effect of its own handler
// (a prompt that then waits, a cursor, a text, a returned code), and every
// code without a row runs FailCommand.
struct Dispatch {
  // Every line is 8 bytes, so line n starts at 8 * n and its x at 8 * n + 4; the positions
  // expected in the table follow from that. The order matters: RowStart[0] is set after Set, and
  // LayoutWindow then works out the remaining rows from it.
  explicit Dispatch(const std::string& script = "") : f(script) {
    kvtest::EditFixture& e = f;
    std::string text;
    for (int i = 0; i < 30; ++i) text += "w" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " xyz\n";
    // Line 12 starts at 96; the cursor on its x, the window from line 10.
    e.Set(text, 100);
    f.ed.window.RowStart[0] = 80;
    LayoutWindow(f.ed.window, f.ed.text, f.ed.screen.BottomRow, 0);
    RedrawWindow(f.ed, -1);
    // ASCII mode keeps typed keys out of the input methods; rows that need another mode choose it
    // in their setup.
    SetInputMode(f.ed.ime, kModeAscii);
    f.ed.loop.CommandOk = true;
  }
  // Runs the code; a command that waits for a key meets the script's end.
  void Run(int code) {
    try {
      result = ExecuteCommand(f.ed, code);
    } catch (const kvtest::ScriptEnded&) {
      waited = true;
    }
  }
  std::string Text() const { return f.Text(); }
  int Cursor() const { return f.Cursor(); }
  std::string Bottom() { return f.Row(f.ed.screen.BottomRow); }
  std::string LastTextRow() { return f.Row(f.ed.screen.BottomRow - 1); }
  // Counts only sounds made after speaker_before was noted, so noise from a row's setup is not
  // blamed on the command.
  bool Beeped() const { return f.machine.SpeakerLog().size() > speaker_before; }

  kvtest::ImeFixture f;
  int result = 0;
  bool waited = false;
  size_t speaker_before = 0;
};

// Both ends are included. The number is padded to two digits to keep each line at 8 bytes.
std::string Lines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += "w" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " xyz\n";
  return text;
}

// The text of lines 0..29 with line 12 replaced.
std::string WithLine12(const std::string& line) { return Lines(0, 11) + line + Lines(13, 29); }

// The end is exclusive: 0 to 8 covers the first line with its line end.
void MarkLine0(Dispatch& d) {
  d.f.ed.text.BlockBegin = 0;
  d.f.ed.text.BlockEnd = 8;
}

TEST(Dispatch, EveryCommandReachesItsHandler) {
  using kvtest::Gb;
  // One command code with what to prepare, what to expect and the keys the command may read. An
  // empty script makes a command that asks for input run into the end at once.
  struct Row {
    int code;
    std::function<void(Dispatch&)> setup;
    std::function<void(Dispatch&)> check;
    const char* script = "";
  };
  // Copies the text into a string of its own, since the check runs later. Both halves are needed:
  // waited proves that the command asked, the row proves which command it was.
  auto prompt = [](const char* utf8) {
    return [text = std::string(utf8)](Dispatch& d) {
      EXPECT_TRUE(d.waited);
      EXPECT_EQ(d.Bottom(), Gb(text));
    };
  };
  // These prompts stand one row above the BottomLine, so the other factory would look in the wrong
  // place.
  auto search_prompt = [](const char* utf8) {
    return [text = std::string(utf8)](Dispatch& d) {
      EXPECT_TRUE(d.waited);
      EXPECT_EQ(d.LastTextRow(), Gb(text));
    };
  };
  // For commands that only move: the text must come out byte for byte as it went in.
  auto cursor = [](int at) {
    return [at](Dispatch& d) {
      EXPECT_EQ(d.Cursor(), at);
      EXPECT_EQ(d.Text(), Lines(0, 29));
    };
  };
  auto text = [](std::string t, int at) {
    return [t, at](Dispatch& d) {
      EXPECT_EQ(d.Text(), t);
      EXPECT_EQ(d.Cursor(), at);
      EXPECT_TRUE(d.f.ed.text.Modified);
    };
  };
  // Some commands do no work themselves but hand a code to the caller, and it need not be their
  // own: QuitFile returns QuitAll.
  auto returns = [](int code) {
    return [code](Dispatch& d) {
      EXPECT_EQ(d.result, code);
      EXPECT_FALSE(d.waited);
      EXPECT_EQ(d.Text(), Lines(0, 29));
    };
  };
  auto mode = [](int m) { return [m](Dispatch& d) { EXPECT_EQ(d.f.ed.InputMode(), m); }; };
  // Used before ASCinput. Dispatch already starts in ASCII mode, so without it that row would pass
  // even if the command did nothing.
  auto pinyin = [](Dispatch& d) { SetInputMode(d.f.ed.ime, kModePinYin); };
  const std::function<void(Dispatch&)> none;
  const std::string deleted_x = Lines(0, 11) + "w12 yz\n" + Lines(13, 29);

  const Row rows[] = {
      {cmd::Nothing, none,
       [](Dispatch& d) {
         EXPECT_EQ(d.Cursor(), 100);
         EXPECT_FALSE(d.Beeped());
         // Tells Nothing from an unknown code, which leaves the text alone too but clears this
         // flag.
         EXPECT_TRUE(d.f.ed.loop.CommandOk);
       }},
      {cmd::TextBackspace, none, text(WithLine12("w12xyz\n"), 99)},
      {cmd::Replace, none, search_prompt("被换：")},
      {cmd::BegLine, none, cursor(96)},
      {cmd::BegScreen, none, cursor(80)},
      {cmd::CopyBlock, MarkLine0, text(Lines(0, 11) + "w12 w00 xyz\nxyz\n" + Lines(13, 29), 108)},
      {cmd::CursorDown, none, cursor(108)},
      {cmd::CursorLeft, none, cursor(99)},
      {cmd::CursorRight, none, cursor(101)},
      {cmd::CursorUp, none, cursor(92)},
      {cmd::DelChar, none, text(deleted_x, 100)},
      {cmd::DelBlock, MarkLine0, text(Lines(1, 29), 0)},
      {cmd::DelLine, none, text(Lines(0, 11) + Lines(13, 29), 96)},
      {cmd::DelToBegLine, none, text(WithLine12("xyz\n"), 96)},
      {cmd::DelToEndLine, none, text(WithLine12("w12 \n"), 100)},
      {cmd::DupLine, none, text(Lines(0, 12) + Lines(12, 29), 104)},
      {cmd::EndFile, none, cursor(240)},
      {cmd::EndLine, none, cursor(103)},
      {cmd::EndScreen, none, cursor(152)},
      {cmd::Enter, none, text(WithLine12("w12 \nxyz\n"), 101)},
      // Nothing typed: the menu opens and waits.
      {cmd::Escape, none,
       [](Dispatch& d) {
         EXPECT_TRUE(d.waited);
         EXPECT_NE(d.f.Row(0).find(Gb("文件管理")), std::string::npos);
       }},
      {cmd::MarkBlock, none, [](Dispatch& d) { EXPECT_EQ(d.f.ed.text.BlockBegin, 100); }},
      {cmd::MarkLine, none,
       [](Dispatch& d) {
         EXPECT_EQ(d.f.ed.text.BlockBegin, 96);
         EXPECT_EQ(d.f.ed.text.BlockEnd, 104);
       }},
      {cmd::MoveBlock, MarkLine0, text(Lines(1, 11) + "w12 w00 xyz\nxyz\n" + Lines(13, 29), 100)},
      {cmd::PageDown, none, [](Dispatch& d) { EXPECT_EQ(d.f.ed.window.WindowTop(), 160); }},
      {cmd::PageUp, none, [](Dispatch& d) { EXPECT_EQ(d.f.ed.window.WindowTop(), 0); }},
      {cmd::ScrollDown, none, [](Dispatch& d) { EXPECT_EQ(d.f.ed.window.WindowTop(), 88); }},
      {cmd::Paste,
       [](Dispatch& d) {
         MarkLine0(d);
         ASSERT_EQ(CopyToStore(d.f.ed), 1);
         d.f.ed.text.Cursor = 100;
       },
       text(Lines(0, 11) + "w12 w00 xyz\nxyz\n" + Lines(13, 29), 108)},
      {cmd::ScrollUp, none, [](Dispatch& d) { EXPECT_EQ(d.f.ed.window.WindowTop(), 72); }},
      {cmd::SearchForward, [](Dispatch& d) { ASSERT_EQ(AskSearchString(d.f.ed, "?"), 0); }, cursor(108),
       "\"xy\" ENTER"},
      {cmd::SearchBackward,
       [](Dispatch& d) {
         // Uses up the row's script to store xy as the search string, so the command can search
         // without asking. From 100 the previous match is at 88 + 4 = 92.
         ASSERT_EQ(AskSearchString(d.f.ed, "?"), 0);
         // Left on, the command would stop to ask for the string again after the script has ended.
         d.f.ed.Settings().AskBackwardSearch = 0;
       },
       cursor(92),
       "\"xy\" ENTER"},
      {cmd::MacroRec, none,
       [](Dispatch& d) {
         EXPECT_TRUE(d.f.ed.loop.Recording);
         EXPECT_EQ(d.f.ed.loop.RecordPointer, d.f.ed.Keys().MacroUsed);
       }},
      {cmd::MacroExec, none, [](Dispatch& d) { EXPECT_EQ(d.f.ed.loop.PlayPointer, d.f.ed.Keys().MacroUsed + 1); }},
      {cmd::WordCount, none, search_prompt("统计：")},
      {cmd::FileStatus, none, [](Dispatch& d) { EXPECT_EQ(d.Bottom().rfind(Gb("文件："), 0), 0u) << d.Bottom(); }},
      {cmd::SaveAs, none, prompt("写为：")},
      {cmd::Print, none, prompt("九针打印：  N-正常/D-加黑  C-连续/M-手动  P-打印 F-文件 [NC]?")},
      {cmd::PcxSaveFile, none, prompt("起始页码：1")},
      {cmd::GotoBlock, [](Dispatch& d) { d.f.ed.text.BlockBegin = 40, d.f.ed.text.BlockEnd = 48; }, cursor(40)},
      {cmd::ToggleEOL, none, [](Dispatch& d) { EXPECT_EQ(d.f.ed.Settings().ShowSpecialSymbols, 1); }},
      {cmd::GotoLine, none, prompt("行号：")},
      {cmd::QuickHelp, none,
       [](Dispatch& d) {
         EXPECT_TRUE(d.waited);
         EXPECT_EQ(d.f.Row(0), FitText(d.f.ed.Help().Lines[0], kHelpLineWidth).substr(0, d.f.Row(0).size()));
         EXPECT_NE(d.f.Row(0), "w10 xy");
       }},
      {cmd::SaveFile, none, prompt("文件名：")},
      {cmd::QuitFile, none, returns(cmd::QuitAll)},
      {cmd::File, none, prompt("文件名：")},
      {cmd::Search, none, search_prompt("查找：")},
      {cmd::SearchReplace, none, search_prompt("被换：")},
      {cmd::RenameFile, none, prompt("改名为：")},
      {cmd::EditFile, none, prompt("编辑文件(F1=DIR):")},
      {cmd::NextFile, none, returns(cmd::NextFile)},
      {cmd::TabRight, none, text(WithLine12("w12     xyz\n"), 104)},
      {cmd::TimeDate, none,
       [](Dispatch& d) {
         char date[80];
         const int n = FormatDateTime(d.f.ed.machine, date, sizeof date);
         // The date is formatted a second time after the command, so this holds only while the
         // machine's clock still gives the same text.
         EXPECT_EQ(d.Text(), WithLine12("w12 " + std::string(date, n) + "xyz\n"));
       }},
      {cmd::UnDelBlock, [](Dispatch& d) { MarkLine0(d); BlockCommand(d.f.ed, cmd::DelBlock); }, cursor(8)},
      {cmd::UnDelLine,
       [](Dispatch& d) {
         // Fills the store by hand instead of deleting a line, so the row depends on the undelete
         // alone. The length must match the bytes copied.
         std::memcpy(d.f.ed.deleted.Bytes, "zz", 2);
         d.f.ed.deleted.DeletedLength = 2;
       },
       text(WithLine12("w12 zzxyz\n"), 102)},
      {cmd::UnMarkBlock, MarkLine0, [](Dispatch& d) { EXPECT_FALSE(d.f.ed.text.BlockMarked()); }},
      {cmd::WordLeft, none, cursor(96)},
      {cmd::WordRight, none, cursor(103)},
      {cmd::BackSpace, none, text(WithLine12("w12xyz\n"), 99)},
      {cmd::BegFile, none, cursor(0)},
      {cmd::Copy, MarkLine0,
       [](Dispatch& d) {
         ASSERT_FALSE(d.f.ed.blocks.Empty());
         EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.f.ed.blocks.Bytes), d.f.ed.blocks.BlockStoreSize),
                   "w00 xyz\n");
       }},
      {cmd::PYinput, none, mode(kModePinYin)},
      // The layout is asked for; a key that names none asks again.
      {cmd::ZYinput, none,
       [](Dispatch& d) {
         EXPECT_EQ(d.f.ed.InputMode(), kModeZhuYin);
         // The x in the script names no layout and is passed over; k then chooses layout 1.
         EXPECT_EQ(d.f.ed.ime.ZhuYinLayout, 1);
         EXPECT_EQ(d.Bottom(), Gb("注音K"));
       },
       "\"xk\""},
      {cmd::GBinput, none, mode(kModeGb)},
      {cmd::QWinput, none, mode(kModeQuWei)},
      {cmd::ASCinput, pinyin, mode(kModeAscii)},
      {cmd::SaveDic, none, [](Dispatch& d) { EXPECT_EQ(d.Bottom(), Gb("字典存盘完毕")); }},
      {cmd::SaveAll, none, prompt("文件名：")},
      // The traditional font does not open here: the message, and nothing swapped.
      {cmd::SwitchCCLIB, [](Dispatch& d) { d.f.ed.start.FontDir = d.f.dir.path(); },
       [](Dispatch& d) {
         EXPECT_EQ(d.Bottom(), Gb("字库 CCLIBF 不存在"));
         EXPECT_EQ(d.f.ed.Settings().StartFanTi, 0);
       }},
      // The marked block: a key character and the unit to add or remove.
      {cmd::AddLX,
       [](Dispatch& d) {
         // The first two bytes are the key character and the rest is the unit, so the block must
         // run over all four bytes. 家 then appears at the front of the list of 中.
         d.f.Set(Gb("中家") + "\n", 0);
         d.f.ed.text.BlockBegin = 0, d.f.ed.text.BlockEnd = 4;
       },
       [](Dispatch& d) { EXPECT_EQ(d.f.AssocOf("中"), kvtest::Units({"家", "国", "心", "国人", "国家队"})); }},
      {cmd::DelLX,
       [](Dispatch& d) {
         d.f.Set(Gb("中心") + "\n", 0);
         d.f.ed.text.BlockBegin = 0, d.f.ed.text.BlockEnd = 4;
       },
       [](Dispatch& d) { EXPECT_EQ(d.f.AssocOf("中"), kvtest::Units({"国", "国人", "国家队"})); }},
      {cmd::PureChinese, none, [](Dispatch& d) { EXPECT_EQ(d.f.ed.Settings().StartPureChinese, 1); }},
      // The GbChar before the cursor has an association list.
      {cmd::LianXiang,
       [](Dispatch& d) {
         // Position 2 is just behind the two bytes of 中, the character whose associations are
         // listed.
         d.f.Set(Gb("中") + "\n", 2);
         SetInputMode(d.f.ed.ime, kModePinYin);
       },
       [](Dispatch& d) { EXPECT_EQ(d.f.Candidates(), kvtest::Units({"国", "心", "国人", "国家队"})); }},
      {cmd::ZwSaveFile, none, prompt("写为[zW]:")},
      {cmd::ZwEditFile, none, prompt("编辑文件[zW](F1=DIR):")},
      {cmd::ZwDecode, [](Dispatch& d) { d.f.Set("~{VP~}\n", 0); },
       [](Dispatch& d) {
         EXPECT_EQ(d.Text(), "~{VP~}\n");
         // The text comes out as it went in, so this flag is the sign that the command reached its
         // handler.
         EXPECT_TRUE(d.f.ed.text.Modified);
       }},
      {cmd::HzSaveFile, none, prompt("写为[Hz]:")},
      {cmd::HzEditFile, none, prompt("编辑文件[Hz](F1=DIR):")},
      {cmd::HzDecode, [](Dispatch& d) { d.f.Set("~{VP~}\n", 0); },
       [](Dispatch& d) {
         // Between the markers each byte has lost its high bit: V and P are 0x56 and 0x50, and
         // with 0x80 added they become 0xD6 0xD0, the GB code of 中.
         EXPECT_EQ(d.Text(), Gb("中") + "\n");
         EXPECT_TRUE(d.f.ed.text.Modified);
       }},
      {cmd::PrevFile, none, returns(cmd::PrevFile)},
      {cmd::QuitAll, none, returns(cmd::QuitAll)},
      {cmd::ListDir, none, prompt("目录：*")},
      {cmd::HardReturn, none, text(WithLine12("w12 \nxyz\n"), 101)},
      {cmd::ScreenOn, [](Dispatch& d) { d.f.ed.loop.ScreenOffFlag = true; },
       [](Dispatch& d) { EXPECT_FALSE(d.f.ed.loop.ScreenOffFlag); }},
      {cmd::ScreenOff, none, [](Dispatch& d) { EXPECT_TRUE(d.f.ed.loop.ScreenOffFlag); }},
      {cmd::Menu, none,
       [](Dispatch& d) {
         EXPECT_TRUE(d.waited);
         EXPECT_NE(d.f.Row(0).find(Gb("文件管理")), std::string::npos);
       }},
      {cmd::SaveMacro, none, prompt("文件名(.KVM):")},
      {cmd::ReadMacro, none, prompt("文件名(.KVM):")},
      {cmd::SaveBlock, MarkLine0, prompt("块写为：")},
      // The one open document, in the list window.
      {cmd::FileList, [](Dispatch& d) { AddSlot(d.f.ed, "one.txt", TextEncoding::kPlain); },
       [](Dispatch& d) {
         EXPECT_TRUE(d.waited);
         EXPECT_NE(d.f.Row(1).find("one.txt"), std::string::npos) << d.f.Row(1);
       }},
      {cmd::ToggleUtf8, [](Dispatch& d) { AddSlot(d.f.ed, "/one.txt", TextEncoding::kPlain); },
       [](Dispatch& d) {
         EXPECT_EQ(d.Bottom(), Gb("下次存盘用 UTF-8：one.txt"));
         // The command only notes the encoding for the next save and marks the text as modified;
         // the message names the file without its directory.
         EXPECT_EQ(d.f.ed.files.CurrentSlot->SaveEncoding, TextEncoding::kUtf8);
         EXPECT_TRUE(d.f.ed.text.Modified);
       }},
      {cmd::GetCode, none, [](Dispatch& d) { EXPECT_NE(d.Bottom().find("ASCII:[x]"), std::string::npos); }},
      {cmd::Keyboard, none, prompt("选择键盘： E:英语  F:法语  G:德语 S:瑞典语 ?")},
      {cmd::EXinput, none, prompt("请选择： A五划 B五笔 C仓颉 D电报 E简拼 F纯拼 G音意 H首尾 I粤语 J简易 K简仓  →")},
  };
  std::set<int> covered;
  for (const Row& r : rows) {
    // CommandName can give null for a code without a name, and a null pointer must not reach the
    // trace.
    SCOPED_TRACE(CommandName(r.code) ? CommandName(r.code) : "Backspace key code");
    covered.insert(r.code);
    Dispatch d(r.script);
    if (r.setup) r.setup(d);
    // Taken after the setup and right before the run, so that Beeped looks at the command alone.
    d.speaker_before = d.f.machine.SpeakerLog().size();
    d.Run(r.code);
    r.check(d);
    // This row expects a missing font and its error message, so it says nothing about the sound.
    if (r.code != cmd::SwitchCCLIB) {
      EXPECT_FALSE(d.Beeped());
    }
  }
  // Every other code fails, among them the macro bytes, RepeatCmd, MetaKey,
  // OutCode and the 1 of an Alt+digit.
  for (int code = 0; code < 256; ++code) {
    // Whatever the table does not list must fail, so a command added to the dispatch table without
    // a row here shows up in this loop.
    if (covered.count(code)) continue;
    SCOPED_TRACE(code);
    Dispatch d;
    d.Run(code);
    EXPECT_EQ(d.result, 0);
    // A code that fails must not ask for anything; a wait here would mean that some handler had
    // run.
    EXPECT_FALSE(d.waited);
    EXPECT_FALSE(d.f.ed.loop.CommandOk);
    EXPECT_EQ(d.f.machine.SpeakerLog(), (std::vector<std::string>{"0 on 400", "2 off"}));
    EXPECT_EQ(d.Text(), Lines(0, 29));
    EXPECT_EQ(d.Cursor(), 100);
  }
}

}  // namespace
}  // namespace kv
