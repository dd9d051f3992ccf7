#include "core/undo_commands.h"

#include <algorithm>

#include "common/commands.h"
#include "common/key_names.h"
#include "core/command_handlers.h"
#include "core/editor.h"
#include "core/key_loop.h"
#include "core/window.h"
#include "core_texts.h"
#include "input/ime_state.h"

namespace kv {
namespace {

bool SameMarks(const TextMarks& a, const TextBuffer& t) {
  return a.BlockBegin == t.BlockBegin && a.BlockEnd == t.BlockEnd;
}

// Lays out and redraws after the text changed from position first on: from
// that row down when the cursor is still in the window, else with the
// cursor's row brought to the middle. A block that came or went, or moved,
// redraws every row.
void ShowChange(Editor& ed, int first, const TextMarks& marks_before) {
  TextBuffer& t = ed.text;
  WindowState& w = ed.window;
  const int bottom = ed.screen.BottomRow;
  const bool ok = ed.loop.CommandOk;
  NoteRebuilt(w, first);
  t.RedrawAfterEdit = true;
  bool shown = false;
  if (first >= w.WindowTop()) {
    LayoutWindow(w, t, bottom, 0);
    if (t.Cursor >= w.WindowTop() && t.Cursor < w.RowStart[bottom]) {
      int row = 0;
      while (row + 1 < bottom && w.RowStart[row + 1] <= first) ++row;
      // A GbChar at the end of the row above may have moved with the change.
      RedrawWindow(ed, SameMarks(marks_before, t) ? std::max(row - 1, 0) : -1);
      if (ed.InputMode() == kModeAscii) ShowSize(ed);
      shown = true;
    }
  }
  if (!shown) RefreshWindow(ed, 0);
  ed.loop.CommandOk = ok;
}

int TakeStep(Editor& ed, bool redo) {
  TextBuffer& t = ed.text;
  const TextMarks before{t.Cursor, t.BlockBegin, t.BlockEnd};
  const JournalResult r = redo ? RedoStep(t, kTextCapacity) : UndoStep(t, kTextCapacity);
  if (r.Result == -1) {
    ShowMessage(ed, gb::TextMemoryFull, MessageMode::kError);
  } else if (r.Result != 1) {
    FailCommand(ed);
  } else {
    ShowChange(ed, r.FirstChanged, before);
  }
  return 0;
}

int UndoCommand(Editor& ed) { return TakeStep(ed, false); }
int RedoCommand(Editor& ed) { return TakeStep(ed, true); }

}  // namespace

bool ContinuesTyping(const Editor& ed, int value) {
  if (ed.loop.LiteralFlag || (value >= 0x20 && value <= 0x7E)) return true;
  if (value == key::AltSpace || value == key::AltComma || value == key::AltPeriod) return true;
  return value == key::Backspace && ed.InputMode() != kModeAscii && ed.ime.TypedLen > 0;
}

void InstallUndoCommands(CommandHandlers& h) {
  h.At[cmd::Undo] = UndoCommand;
  h.At[cmd::Redo] = RedoCommand;
}

}  // namespace kv
