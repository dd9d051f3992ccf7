#include "platform/front_ends.h"

#include "platform/term/terminal.h"

namespace kv {

std::unique_ptr<HostMachine> MakeSdlFrontEnd(int scale);  // sdl/, when built
bool SdlFrontEndAvailable();

std::string DefaultFrontEnd() {
  if (SdlFrontEndAvailable()) return "sdl";
  if (TerminalMachine::Available()) return "term";
  return "";
}

std::unique_ptr<HostMachine> MakeFrontEnd(const std::string& name, int scale) {
  if (name == "term" && TerminalMachine::Available()) return std::make_unique<TerminalMachine>();
  if (name == "sdl") return MakeSdlFrontEnd(scale);
  return nullptr;
}

}  // namespace kv
