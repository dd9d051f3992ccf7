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
  CommandHandler at[256] = {};
};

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

}  // namespace kv
