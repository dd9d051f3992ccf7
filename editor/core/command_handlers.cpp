#include "core/command_handlers.h"

namespace kv {

void InstallAllCommandHandlers(CommandHandlers& handlers) {
  // Each subsystem adds its line here when its commands exist.
  InstallDisplayCommands(handlers);
  InstallFileCommands(handlers);
  InstallMacroCommands(handlers);
  InstallKeyLoopCommands(handlers);
}

}  // namespace kv
