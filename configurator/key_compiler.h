// Menu choice K: compiling a key configuration file into the keys area.
#pragma once

#include <string>

#include "common/config_areas.h"
#include "configurator/console.h"

namespace kv::cfg {

// Asks for the key file (default KVCGA.KEY in the home directory) and compiles
// it. On success the keys area is replaced and 0 returned; on failure -1 and
// the keys area is left exactly as it was.
int CompileKeyFile(Console& con, const std::string& home, bool extended, KeysArea& keys);

// The configurator's own keys area, chosen with the hidden menu letter R.
KeysArea BuiltinKeysArea();

}  // namespace kv::cfg
