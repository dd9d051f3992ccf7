// A file that cannot be replaced by a new one (it has several names, or a
// new file could not be given its owner) is rewritten in place. Its old bytes
// are first kept whole beside it under this name, and the copy is removed
// once the new bytes are on the disk: one left over means a save was
// interrupted, and the file itself may be cut short. Both programs look for
// it before writing and say so.
#pragma once

#include <string>

namespace kv {

inline std::string SafetyCopyName(const std::string& path) { return path + ".kv-old"; }

}  // namespace kv
