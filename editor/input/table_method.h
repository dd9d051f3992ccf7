// The table input methods on the BottomLine: the keys of InputMode 4 and the
// status label. Choosing and loading a method is core/input_commands.h.
#pragma once

namespace kv {

struct ImeState;

// The key handler of InputMode 4; keypad: the key came from the numeric pad.
int TableKey(ImeState& ime, int key, bool keypad);
// The status label: the name stored in the loaded table.
const char* TableLabel(const ImeState& ime);

}  // namespace kv
