// Writing a file so that a failed or interrupted save never leaves a
// half-written file where the old one was: the new bytes go to a temporary
// file beside it, are synced, and only then take the old file's place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace kv {

struct SafeWriteResult {
  bool ok = false;
  std::string error;   // why it failed, for the message
  std::string target;  // the file written (a symbolic link's destination)
};

// Writes n bytes (through text-mode translation when mode is kText) to path.
// With make_backup, an existing file is first kept under its BackupName:
// renamed when the new file replaces it, copied when it is written in place.
// A symbolic link is followed and kept; a file with several hard links, or
// one in a directory we may not write, is written in place (the old bytes
// are put back if that fails). The old file's permissions are kept.
SafeWriteResult SafeWriteFile(Machine& m, const std::string& path, const uint8_t* data, size_t n, FileMode mode,
                              bool make_backup);

// The backup name of a path: the extension of its last part replaced by
// ".BAK", or ".BAK" appended when it has none.
std::string BackupName(const std::string& path);

// The temporary file used beside path.
std::string TempNameFor(const std::string& path);

std::string ParentDirectory(const std::string& path);  // "." when path has no '/'
std::string LastPathPart(const std::string& path);

}  // namespace kv
