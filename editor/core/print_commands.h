// The Print and PcxSaveFile commands.
#pragma once

namespace kv {

struct Editor;
struct CommandHandlers;

int PcxSaveFileCommand(Editor& ed);
void InstallPrintCommands(CommandHandlers& handlers);

}  // namespace kv
