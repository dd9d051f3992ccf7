// The editor's entry point: start-up, the main loop and shutdown.
#pragma once

#include <string>
#include <vector>

namespace kv {

struct Editor;

// Runs the editor with the arguments after the program name (the front end's
// own "--" options already taken out); returns the exit status.
int RunEditor(Editor& ed, const std::vector<std::string>& args);

// The first step of every value of the main loop: text keys go into the text
// (through the input method outside ASCII mode). True when consumed.
bool HandleTextKey(Editor& ed, int key);

// One value of GetCommand in the main loop: a text key into the text, any
// other value to ExecuteCommand, whose result it returns (0 for text keys).
// Each command is one step of the text's journal, a run of typing one step.
int MainLoopValue(Editor& ed, int value);
// One pass of the main loop: reads the next value and carries it out.
// Returns the command's result; QuitAll ends the loop.
int MainLoopPass(Editor& ed);

// The shutdown steps (also used when a front end must end at once).
void Shutdown(Editor& ed);

}  // namespace kv
