// The quick help screen of the QuickHelp command: the help lines of the
// configuration area, a window's height at a time.
#pragma once

namespace kv {

struct Editor;

int QuickHelp(Editor& ed);

}  // namespace kv
