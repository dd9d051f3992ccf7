/*
 * Edits a one-line answer in the shared ed.prompt and copies it to the caller's buffer at the end.
 * PromptLine saves the input mode, loads the offered answer, then loops over GetCommand: each
 * command is an edit, a cursor step, a mode switch, or the end of the prompt. PromptActive is set
 * for the length of the loop, and each way out must clear it and put the saved input state back. A
 * prompt on the bottom line can also take its answer from the directory window, while one on a
 * text row allows line breaks and input-mode switches.
 */
#include "core/prompt_line.h"

#include <algorithm>
#include <cstring>

#include "common/commands.h"
#include "common/key_names.h"
#include "common/macro_codes.h"
#include "core/directory.h"
#include "core/editor.h"
#include "core/key_loop.h"
#include "core/list_window.h"
#include "core/startup.h"
#include "core/text_entry.h"
#include "core/window.h"
#include "display/screen.h"
#include "input/ime_state.h"

namespace kv {
namespace {

struct Prompt {
  int Row;
  int AnswerColumn;  // the prompt's width
  bool OnBottomLine;
  int SavedMode;
  uint8_t SavedPure;
};

void ClearAnswer(PromptEdit& p) {
  p.Position = p.End = 0;
  p.PromptBuffer[0] = 0;
}

void DrawAnswer(Editor& ed, const Prompt& pr, int colour) {
  const PromptEdit& p = ed.prompt;
  // The old cells are cleared first, because a shorter answer would leave the tail of the longer
  // one on the row.
  ClearCells(ed.screen, pr.Row, pr.AnswerColumn, kWindowColumns - 1);
  SetColour(ed.screen, colour, false);
  DrawText(ed.screen, FitText(reinterpret_cast<const char*>(p.PromptBuffer), kWindowColumns - pr.AnswerColumn).c_str(), pr.Row, pr.AnswerColumn);
  // The cursor stops at the last column when the answer is longer than the row.
  MoveCursor(ed.screen, pr.Row, std::min(pr.AnswerColumn + p.Position, kWindowColumns - 1));
}

// Puts the input mode and pure-Chinese state found on entry back; the mode
// only redraws, so a table method is not asked for again.
void RestoreInput(Editor& ed, const Prompt& pr) {
  ed.Settings().StartInputMode = static_cast<uint8_t>(pr.SavedMode);
  RedrawInputStatus(ed.ime);
}

void CopyBack(const Editor& ed, char* buffer) {
  std::memcpy(buffer, ed.prompt.PromptBuffer, static_cast<size_t>(ed.prompt.End));
  buffer[ed.prompt.End] = 0;
}

// Two neighbouring bytes above 0xA0 are one character and are crossed together. After "ab" and one
// such pair, Position 4 goes to 3, sees bytes 2 and 3 both high, and ends at 2.
void StepLeft(PromptEdit& p) {
  if (p.Position <= 0) return;
  --p.Position;
  const uint8_t* b = p.PromptBuffer;
  if (p.Position > 0 && b[p.Position] > 0xA0 && b[p.Position - 1] > 0xA0) --p.Position;
}

// The mirror of StepLeft. At the end of the answer b[Position] is the closing NUL, so the second
// step cannot pass End.
void StepRight(PromptEdit& p) {
  if (p.Position >= p.End) return;
  ++p.Position;
  const uint8_t* b = p.PromptBuffer;
  if (b[p.Position] > 0xA0 && b[p.Position - 1] > 0xA0) ++p.Position;
}

// An input-mode command typed in a prompt on a text row; false for others.
bool SwitchInputMode(Editor& ed, int key, Prompt& pr) {
  // The methods that need pinyin.dic's buffer are refused without it.
  const bool pinyin = !ed.ime.NoPinYin;
  InputModeValue mode;
  switch (key) {
    case cmd::PYinput: mode = kModePinYin; break;
    case cmd::GBinput: mode = kModeGb; break;
    case cmd::QWinput: mode = kModeQuWei; break;
    case cmd::ASCinput: mode = kModeAscii; break;
    case cmd::EXinput: mode = kModeTable; break;
    case cmd::PureChinese:
      ed.Settings().StartPureChinese = !ed.Settings().StartPureChinese;
      RedrawInputStatus(ed.ime);
      // PromptLine writes SavedPure back on leaving, so without this line the switch would be
      // undone when the prompt closes.
      pr.SavedPure = ed.Settings().StartPureChinese;
      return true;
    default: return false;
  }
  if (!pinyin && (mode == kModePinYin || mode == kModeTable)) {
    // The key still counts as handled, so the caller does not fail the command a second time.
    FailCommand(ed);
  } else {
    SetInputMode(ed.ime, mode);
  }
  return true;
}

}  // namespace

int PromptLine(Editor& ed, char* buffer, const char* prompt, int row, bool empty_allowed, int limit) {
  PromptEdit& p = ed.prompt;
  KeyLoopState& l = ed.loop;
  Prompt pr{row, std::min<int>(static_cast<int>(std::strlen(prompt)), kWindowColumns - 1),
            row >= ed.screen.BottomRow, ed.InputMode(), ed.Settings().StartPureChinese};
  if (pr.OnBottomLine) {
    // Bottom-line answers start in ASCII with pure Chinese off; a prompt on a text row keeps the
    // mode in use.
    SetInputMode(ed.ime, kModeAscii);
    ed.Settings().StartPureChinese = 0;
  }

  const size_t length = strnlen(buffer, kPromptCapacity);
  std::memcpy(p.PromptBuffer, buffer, length);
  p.PromptBuffer[length] = 0;
  p.End = p.Position = static_cast<int>(length);
  // limit covers the prompt too: a limit of 50 and a prompt of 12 columns leave 38 bytes. A prompt
  // wider than the limit leaves 0.
  p.MaxLength = std::clamp(limit - pr.AnswerColumn, 0, kPromptCapacity);
  p.PromptActive = true;

  ClearRows(ed.screen, row, row);
  SetColour(ed.screen, ed.Settings().MessageColor, false);
  DrawText(ed.screen, FitText(prompt, pr.AnswerColumn).c_str(), row, 0);
  DrawAnswer(ed, pr, ed.Settings().MessageColor);

  bool first = true;
  int key;
  for (;;) {
    key = GetCommand(ed, GetCommandMode::kPrompt);
    const bool literal = l.LiteralFlag;
    const bool shift_enter = l.FromKeyboard && l.LastRawKey == key::ShiftEnter;
    if (first) {
      // Cleared by the first key whatever it is, so once the user has moved in the offered answer,
      // typing inserts into it.
      first = false;
      // Typing replaces the offered answer; moving and Enter keep it.
      if ((key >= 0x20 && key < 0x7F) || literal || key == cmd::TabRight || shift_enter || key == kExternalText)
        ClearAnswer(p);
    }
    if (key == kExternalText) {
      InsertExternalText(ed, l.ExternalText);
      DrawAnswer(ed, pr, ed.Settings().BottomLineColor);
      continue;
    }
    // With limit 50 and the answer at column 12, the 38th byte still fits and a 39th does not.
    const bool room = p.End + pr.AnswerColumn < limit;

    // Must come before the test for Escape and Enter, so that a literal key is entered as text and
    // does not end the prompt.
    if (literal || key == key::AltSpace || key == key::AltComma || key == key::AltPeriod) {
      if (room) {
        EditAtCursor(ed, nullptr, key);
        DrawAnswer(ed, pr, ed.Settings().BottomLineColor);
      } else {
        FailCommand(ed);
      }
      continue;
    }
    // Of these only Escape cancels; the others accept the answer as Enter does.
    if (key == 0 || key == cmd::Escape || key == cmd::Enter || key == l.LastCommand) break;

    const bool directory_key = l.FromKeyboard && (l.LastRawKey == key::F1 || l.LastRawKey == key::MouseRight);
    // In a prompt on a text row these keys fall through to the tests below.
    if (pr.OnBottomLine && (directory_key || key == cmd::ListDir)) {
      ClearCells(ed.screen, row, pr.AnswerColumn, kWindowColumns - 1);
      MoveCursor(ed.screen, row, pr.AnswerColumn);
      const std::optional<std::string> path = DirectoryWindow(ed);
      RestoreInput(ed, pr);
      p.PromptActive = false;
      ed.Settings().StartPureChinese = pr.SavedPure;
      MoveCursor(ed.screen, ed.window.CursorWinRow, ed.window.CursorWinCol);
      // A path the caller's buffer cannot hold whole would name another file.
      if (!path || path->size() > static_cast<size_t>(kPromptCapacity)) {
        if (path) FailCommand(ed);
        return -1;
      }
      std::memcpy(buffer, path->c_str(), path->size() + 1);
      return 0;
    }

    // A line break is possible only on a text row, where the answer is a string to search for.
    if (room && (key == cmd::HardReturn || shift_enter) && !pr.OnBottomLine) {
      EditAtCursor(ed, nullptr, '\n');
    } else if ((room || key == key::Backspace) && HandleTextKey(ed, key)) {
    } else if (key == cmd::DelLine) {
      ClearAnswer(p);
    } else if (key == cmd::DelChar) {
      EditAtCursor(ed, nullptr, key::Del);
    } else if (key == cmd::CursorLeft) {
      StepLeft(p);
    } else if (key == cmd::CursorRight) {
      StepRight(p);
    } else if (key == cmd::BegLine) {
      p.Position = 0;
    } else if (key == cmd::EndLine) {
      p.Position = p.End;
    } else if (key == cmd::TabRight && room) {
      EditAtCursor(ed, nullptr, '\t');
    } else if (!pr.OnBottomLine && SwitchInputMode(ed, key, pr)) {
      // The answer has not changed, so it is not redrawn.
      continue;
    } else {
      FailCommand(ed);
      continue;
    }
    // The offered answer was drawn in MessageColor; the change to BottomLineColor shows that it
    // has been taken up for editing.
    DrawAnswer(ed, pr, ed.Settings().BottomLineColor);
  }

  ClearRows(ed.screen, row, row);
  if (pr.OnBottomLine) {
    RestoreInput(ed, pr);
    MoveCursor(ed.screen, ed.window.CursorWinRow, ed.window.CursorWinCol);
  } else {
    // The prompt covered a row of text, so the window is drawn again; a bottom-line prompt needs
    // only the cursor put back.
    RedrawWindow(ed, 0);
  }
  p.PromptActive = false;
  ed.Settings().StartPureChinese = pr.SavedPure;
  // The macro's Pause that handed this prompt to the user is done with.
  if (l.PlayPointer >= 0 && l.PlayPointer < static_cast<int>(macro::kBufferSize) &&
      ed.Keys().MacroBuffer[l.PlayPointer] == cmd::Pause) {
    ++l.PlayPointer;
  }
  // Done before the result is decided, so buffer holds the edited text even after Escape: callers
  // must go by the return value.
  CopyBack(ed, buffer);
  if (key == cmd::Escape) return -1;
  if (p.End == 0 && !empty_allowed) return -1;
  return 0;
}

}  // namespace kv
