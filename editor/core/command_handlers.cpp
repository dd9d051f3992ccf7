#include "core/command_handlers.h"

namespace kv {

void InstallAllCommandHandlers(CommandHandlers& handlers) {
  // Each subsystem adds its line here when its commands exist.
  InstallDisplayCommands(handlers);
  InstallEditingCommands(handlers);
  InstallFileCommands(handlers);
  InstallBlockCommands(handlers);
  InstallMacroCommands(handlers);
  InstallKeyLoopCommands(handlers);
  InstallInputCommands(handlers);
  InstallSearchCommands(handlers);
  InstallOutputCommands(handlers);
  InstallUndoCommands(handlers);
}

}  // namespace kv
