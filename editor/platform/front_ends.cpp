#include "platform/front_ends.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/term/terminal.h"

namespace kv {
namespace {

// The window lives in a module of its own beside the executable, opened only
// when the window is asked for: SDL and the libraries under it cost a
// terminal or headless session nothing.
struct SdlModule {
  SdlFrontEndApi api{};
  std::string error;  // why it could not be opened
};

SdlModule OpenSdlModule() {
  SdlModule m;
  char exe[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string path = kSdlModuleName;
  if (n > 0) {
    std::string dir(exe, static_cast<size_t>(n));
    path = dir.substr(0, dir.rfind('/') + 1) + kSdlModuleName;
  }
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    m.error = why ? why : path + ": cannot be opened";
    return m;
  }
  // Never closed: the machine it makes lives until the process ends.
  using Entry = const SdlFrontEndApi* (*)();
  auto entry = reinterpret_cast<Entry>(::dlsym(handle, kSdlModuleEntry));
  if (!entry) {
    m.error = path + ": no " + kSdlModuleEntry;
    return m;
  }
  m.api = *entry();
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
