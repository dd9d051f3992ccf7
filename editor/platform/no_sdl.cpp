// The window front end is not built into this program.
#include <memory>

#include "platform/host_machine.h"

namespace kv {

std::unique_ptr<HostMachine> MakeSdlFrontEnd(int) { return nullptr; }
bool SdlFrontEndAvailable() { return false; }

}  // namespace kv
