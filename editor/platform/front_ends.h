// The front ends a person can use, chosen by --ui or by what is available.
#pragma once

#include <memory>
#include <string>

#include "platform/host_machine.h"

namespace kv {

// "sdl" when a display is there and the window can open, else "term" when
// standard input and output are a terminal, else "" (none).
std::string DefaultFrontEnd();
// nullptr when that front end is not built in or cannot start.
std::unique_ptr<HostMachine> MakeFrontEnd(const std::string& name, int scale);

// The window's module, KVCGA's directory/kvcga-sdl.so: its one exported
// function gives the calls below. The module is built on this platform
// layer, whose symbols the executable exports for it.
inline constexpr char kSdlModuleName[] = "kvcga-sdl.so";
inline constexpr char kSdlModuleEntry[] = "kv_sdl_front_end";
struct SdlFrontEndApi {
  bool (*available)() = nullptr;         // a display is there and SDL starts on it
  HostMachine* (*make)(int scale) = nullptr;  // nullptr, the reason on stderr, when it cannot open
};

}  // namespace kv
