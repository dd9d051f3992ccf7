#include "core/editor.h"
#include "core/window.h"
#include "display/screen.h"
#include "input/ime_state.h"

namespace kv {

// Until the input methods exist only ASCII mode is offered.
void SetInputMode(Editor& ed, int mode) {
  if (mode >= 0) ed.Settings().StartInputMode = kModeAscii;
  ed.ime.StatusOverwritten = false;
  ClearRows(ed, ed.screen.BottomRow, ed.screen.BottomRow);
  if (ed.InputMode() == kModeAscii) ShowSize(ed);
}

int InputMethodKey(Editor&, int key) { return key; }

void LoadDictionaries(Editor& ed) {
  ed.ime.NoPinYin = true;
  ed.ime.NoAssociation = true;
  ed.Settings().StartInputMode = kModeAscii;
}

void SaveDictionaries(Editor&) {}

}  // namespace kv
