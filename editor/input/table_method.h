// The table input methods on the BottomLine: choosing a method by its
// letter, loading its files, and the keys of InputMode 4.
#pragma once

#include <string>

namespace kv {

struct Editor;

// Asks for the method's letter (two alternating pages) and loads it: 0, or
// -1 on Escape or when the method cannot be loaded (the mode then stays).
int ChooseTableMethod(Editor& ed);
// Loads kvinput<letter>.dic and kvcizu<letter>.dic (letter upper-case): 0,
// or -1 with the missing-dictionary message.
int LoadTableMethod(Editor& ed, int letter);
// The key handler of InputMode 4.
int TableKey(Editor& ed, int key);
// The status label: the name stored in the loaded table.
const char* TableLabel(const Editor& ed);

}  // namespace kv
