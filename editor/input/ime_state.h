// The state the input methods share with the rest of the editor.
#pragma once

#include <cstdint>

namespace kv {

enum InputModeValue : uint8_t {
  kModeAscii = 0,
  kModePinYin = 1,
  kModeGb = 2,
  kModeQuWei = 3,
  kModeTable = 4,
  kModeZhuYin = 5,
};

enum class InputStateValue { Idle, Typing, Choosing };

struct ImeState {
  InputStateValue InputState = InputStateValue::Idle;
  int TypedLen = 0;
  bool NoPinYin = false;
  bool NoAssociation = false;
  bool DirectSelect = false;
  bool StatusOverwritten = false;  // a message replaced the input-mode status
  uint8_t* DictBuffer = nullptr;   // 27200 bytes shared by the dictionaries
};

struct Editor;

// Switches to an input mode and draws its status on the BottomLine; a
// negative mode only redraws the status of mode -mode.
void SetInputMode(Editor& ed, int mode);
// The active input method's key filter: a key to insert, or 0 when used.
int InputMethodKey(Editor& ed, int key);
// Start-up steps 18-19 and the dictionary save at shutdown.
void LoadDictionaries(Editor& ed);
void SaveDictionaries(Editor& ed);

}  // namespace kv
