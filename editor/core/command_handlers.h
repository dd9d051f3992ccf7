// The dispatch table of ExecuteCommand: one handler per CommandCode. Each
// subsystem installs the handlers of the commands it carries out; a code
// without a handler runs FailCommand.
#pragma once

#include <cstdint>

namespace kv {

struct Editor;

// Returns 0, or QuitAll / NextFile / PrevFile for the main loop.
using CommandHandler = int (*)(Editor& ed);

struct CommandHandlers {
  CommandHandler At[256] = {};
};

// The handler of a command that F(ed) carries out, whose own result the main
// loop does not need.
template <auto F>
int Handler(Editor& ed) {
  F(ed);
  return 0;
}

// The same for a function that takes the CommandCode: F(ed, Code).
template <auto F, int Code>
int CodeHandler(Editor& ed) {
  F(ed, Code);
  return 0;
}

// Installs CodeHandler<F, Code> at every one of Codes, so that each code is
// named once.
template <auto F, int... Codes>
void InstallCodeHandlers(CommandHandlers& handlers) {
  ((handlers.At[Codes] = CodeHandler<F, Codes>), ...);
}

// Fills the table from every subsystem (command_handlers.cpp).
void InstallAllCommandHandlers(CommandHandlers& handlers);

// One per subsystem; each sets the entries of its own commands.
void InstallEditingCommands(CommandHandlers& handlers);   // motion and editing
void InstallKeyLoopCommands(CommandHandlers& handlers);   // quick help, keyboard, repeat...
void InstallFileCommands(CommandHandlers& handlers);      // files, directory list
void InstallMacroCommands(CommandHandlers& handlers);
void InstallBlockCommands(CommandHandlers& handlers);
void InstallSearchCommands(CommandHandlers& handlers);
void InstallInputCommands(CommandHandlers& handlers);     // input methods, dictionaries
void InstallOutputCommands(CommandHandlers& handlers);    // printing, PCX, HZ, zW
void InstallDisplayCommands(CommandHandlers& handlers);   // fonts
void InstallUndoCommands(CommandHandlers& handlers);      // Undo, Redo

}  // namespace kv
