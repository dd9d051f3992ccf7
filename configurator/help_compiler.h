// Menu choice H: the quick-help screen from a text file.
#pragma once

#include <string>

#include "common/config_areas.h"
#include "configurator/console.h"

namespace kv::cfg {

// Asks for the help file (default KVCGA.HLP in the home directory) and puts
// its first 24 lines, padded or cut to 80 bytes, into the help area. -1, with
// the area unchanged, when the file cannot be opened.
int CompileHelpFile(Console& con, const std::string& home, HelpArea& help);

}  // namespace kv::cfg
