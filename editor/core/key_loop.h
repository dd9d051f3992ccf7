// The key loop and the command executor: every keystroke, mouse click and
// macro byte passes through GetCommand and ExecuteCommand.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

struct Editor;
struct CommandHandlers;

// Ticks without a key before the logo shows, and between cursor blinks.
inline constexpr uint32_t kIdleLogoTicks = 32540;
inline constexpr uint32_t kBlinkTicks = 2;
inline constexpr uint32_t kTicksPerMinute = 1090;
// PlayPointer when no macro plays: the terminating 0 of built-in macro 0.
inline constexpr int kIdlePlayPointer = 2;

struct KeyLoopState {
  bool CommandOk = true;
  int PlayPointer = kIdlePlayPointer;  // MacroBuffer position of the macro being played
  int RecordPointer = 0;
  bool Recording = false;
  int LiteralCount = 0;
  int RepeatCount = 0;
  bool ScreenOffFlag = false;
  bool LiteralFlag = false;  // the value just returned is literal text
  bool KeypadKey = false;    // the key just read came from the numeric pad
  // The value just returned came from a key read in this call (not from a
  // macro or a repetition), so LastRawKey is its key.
  bool FromKeyboard = false;
  bool FromMacro = false;  // the value just returned was a byte of a playing macro
  int LastRawKey = 0;
  int RepeatKey = 0;         // the raw key RepeatCmd repeats
  bool RepeatLiteral = false;  // and whether it was literal text
  int LastCommand = 0;
  uint32_t LastKeyTicks = 0;
  uint32_t LastBlinkTicks = 0;
  uint32_t LastSaveTicks = 0;
  int MouseRow = 0, MouseCol = 0;  // where the last mouse event happened
  std::string ExternalText;        // the text of the value kExternalText, as UTF-8
  volatile uint8_t BreakFlag = 0;
};

// What GetCommand returns to a prompt or a key wait for text from outside (a
// paste, the desktop's input method), which KeyLoopState::ExternalText holds;
// in the main loop GetCommand enters such text itself.
inline constexpr int kExternalText = 0x200;

// Who asks GetCommand for the next value.
enum class GetCommandMode {
  // Prompt input: a macro's Pause hands over to the keyboard; macro keys and
  // RepeatCmd come back unprocessed.
  kPrompt = 0,
  kAnyKey = 1,    // "press any key"
  kMainLoop = 2,  // the main loop: the idle logo, autosave, the mouse in the text
};
int GetCommand(Editor& ed, GetCommandMode mode);
// 0, or QuitAll / NextFile / PrevFile for the main loop.
int ExecuteCommand(Editor& ed, int code);
int WaitKey(Editor& ed);
// Delivers a pending Ctrl-C; when one came, stops playback and repetition,
// redraws the window and returns 1.
int CheckBreak(Editor& ed);
// CheckBreak after asking whether a key waits, which lets a front end whose
// Ctrl-C comes among the keys (a terminal, the window) take it in; for work
// that reads no keys itself. True when one came.
bool BreakTyped(Editor& ed);
void FailCommand(Editor& ed);
// What ShowMessage does once the text is on the BottomLine.
enum class MessageMode {
  kAsk = 1,    // waits for a key and returns it upper-cased
  kError = 0,  // the error beep, the command fails, a pause of 20 ticks; returns 0
  kShow = -1,  // nothing more; returns -1
};
int ShowMessage(Editor& ed, const char* text, MessageMode mode);
// The keys that cancel and that accept an answer, as commands or as keys.
bool IsEscape(int key);
bool IsEnter(int key);
// The Keyboard command: asks for E, F, G or S and sets KeyboardLayout.
int ChooseKeyboard(Editor& ed);

}  // namespace kv
