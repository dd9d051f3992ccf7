// Undo and Redo over the journal of the text's changes (text/edit_journal.h).
// The main loop makes each command one step of the journal; a run of typed
// text (keys, committed candidates and phrases) is one step until a command
// ends it.
#pragma once

namespace kv {

struct Editor;

// A value of the key loop that goes on with a run of typing: printable and
// literal keys, and a Backspace that the input method takes for its code.
bool ContinuesTyping(const Editor& ed, int value);

}  // namespace kv
