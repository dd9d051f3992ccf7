// The display's command: switching between the simplified and the
// traditional hanzi font.
#pragma once

namespace kv {

struct Editor;

// SwitchCCLIB: opens the other font; when it is missing, says so and keeps
// the font in use.
void SwitchCCLIB(Editor& ed);

}  // namespace kv
