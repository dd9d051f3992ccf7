// Within menu choice V: choosing the Super VGA chip set from SUPER.VGA, after
// running WHICHVGA to help the user tell.
#pragma once

#include <string>

#include "common/config_areas.h"
#include "configurator/console.h"

namespace kv::cfg {

inline constexpr int kMaxChipSets = 30;

// Sets SuperVga, SvgaMouse, MonoDisplay and the two mode registers.
void IdentifySuperVga(Console& con, const std::string& home, bool extended, OptionsArea& options);

// Starts program (no shell between) and waits for it; false when it could not
// be started.
bool RunProgram(Console& con, const std::string& program);

}  // namespace kv::cfg
