// The one interface between the editor and the machine it runs on: the
// devices, which each front end (headless, terminal, window) provides in its
// own way (devices.h), and the host's files, directories, environment and
// memory, which all of them take from the system (host.h, HostMachine).
#pragma once

#include "platform/devices.h"
#include "platform/host.h"

namespace kv {

class Machine : public Devices, public Host {};

}  // namespace kv
