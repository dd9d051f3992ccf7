#include "platform/front_ends.h"

#include <cstdio>
#include <cstdlib>

#include "platform/modules.h"
#include "platform/term/terminal.h"

namespace kv {
namespace {

struct SdlModule {
  SdlFrontEndApi api{};
  std::string error;  // why it could not be opened
};

// The window lives in a module of its own, opened only when the window is
// asked for.
SdlModule OpenSdlModule() {
  SdlModule m;
  using Entry = const SdlFrontEndApi* (*)();
  if (auto entry = reinterpret_cast<Entry>(ModuleEntry(kSdlModuleName, kSdlModuleEntry, &m.error))) m.api = *entry();
  return m;
}

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

std::string DefaultFrontEnd() {
  if (HasDisplay()) {
    const SdlModule m = OpenSdlModule();
    if (m.api.available && m.api.available()) return "sdl";
  }
  if (TerminalMachine::Available()) return "term";
  return "";
}

std::unique_ptr<HostMachine> MakeFrontEnd(const std::string& name, int scale) {
  if (name == "term" && TerminalMachine::Available()) return std::make_unique<TerminalMachine>();
  if (name == "sdl") {
    const SdlModule m = OpenSdlModule();
    if (!m.api.make) {
      std::fprintf(stderr, "KVCGA: no window: %s\n", m.error.c_str());
      return nullptr;
    }
    return std::unique_ptr<HostMachine>(m.api.make(scale));
  }
  return nullptr;
}

}  // namespace kv
