// The key loop and the command executor: every keystroke, mouse click and
// macro byte passes through GetCommand and ExecuteCommand.
#pragma once

#include <cstdint>

namespace kv {

struct Editor;

struct KeyLoopState {
  bool CommandOk = true;
  int PlayPointer = 2;      // MacroBuffer position of the macro being played
  int RecordPointer = 0;
  bool Recording = false;
  int LiteralCount = 0;
  int RepeatCount = 0;
  bool ScreenOffFlag = false;
  bool LiteralFlag = false;  // the value just returned is literal text
  bool KeypadKey = false;    // the key just read came from the numeric pad
  int LastRawKey = 0;
  int RepeatKey = 0;         // the raw key RepeatCmd repeats
  int LastCommand = 0;
  uint32_t LastKeyTicks = 0;
  uint32_t LastBlinkTicks = 0;
  uint32_t LastSaveTicks = 0;
  int MouseRow = 0, MouseCol = 0;  // where the last mouse event happened
  volatile uint8_t BreakFlag = 0;
};

int GetCommand(Editor& ed, int mode);
int ExecuteCommand(Editor& ed, int code);
int WaitKey(Editor& ed);
int CheckBreak(Editor& ed);
void FailCommand(Editor& ed);
// mode 1: wait for a key and return it upper-cased; 0: error (beep, pause);
// -1: only show.
int ShowMessage(Editor& ed, const char* text, int mode);

}  // namespace kv
