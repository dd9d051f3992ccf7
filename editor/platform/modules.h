// Parts of the editor that bring in large libraries (the window with SDL,
// PDF output with cairo) are modules beside the executable, opened only when
// they are used, so that starting the editor loads none of them.
#pragma once

#include <string>

namespace kv {

// The function `entry` that the module `name` in the editor's own directory
// exports; nullptr, with the reason in *error, when the module cannot be
// opened or lacks it. A module stays loaded until the process ends.
void* ModuleEntry(const char* name, const char* entry, std::string* error);

}  // namespace kv
