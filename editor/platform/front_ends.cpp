#include "platform/front_ends.h"

namespace kv {

// Built without the terminal and window front ends: only --ui=headless.
std::string DefaultFrontEnd() { return ""; }
std::unique_ptr<HostMachine> MakeFrontEnd(const std::string&, int) { return nullptr; }

}  // namespace kv
