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

}  // namespace kv
