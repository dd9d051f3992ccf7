// Writing a file so that a failed or interrupted save never loses the old
// text, and a reader never sees a half-written file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/safety_copy.h"
#include "platform/host.h"

namespace kv {

struct SafeWriteResult {
  bool ok = false;
  std::string error;   // why it failed, for the message
  std::string target;  // the file written (a symbolic link's destination)
};

// Writes n bytes (through text-mode translation when mode is kText) to path.
//
// Nothing is written to a file the user may not write: one without any
// write permission bit (also for root) or one the system would refuse. A
// symbolic link is followed and kept.
//
// The bytes go to a new file of a name of its own beside the old one, are
// flushed, and the new file then takes the old one's name, with its owner
// and permission bits: a reader, or a save killed half-way, finds the old or
// the new file, whole. With make_backup an existing file is kept under its
// BackupName (as a second name of the old file, renamed where the filesystem
// has no hard links, copied when it is written in place).
//
// A file with several hard links, or one whose owner a new file cannot be
// given, is written in place: its old bytes first go whole to its
// SafetyCopyName (flushed), which is removed once the new bytes are flushed;
// when the write fails the old bytes are put back. Where no copy can be made
// (a directory that takes no new files), nothing is written. While a copy
// left by an interrupted save stands beside the file, every save of it is
// refused. Saves of one file by several editors take their turns.
SafeWriteResult SafeWriteFile(Host& m, const std::string& path, const uint8_t* data, size_t n, FileMode mode,
                              bool make_backup);

// The copy an interrupted in-place save of path left beside it (a symbolic
// link followed), "" when there is none.
std::string LeftOverSafetyCopy(Host& m, const std::string& path);

// How messages name a file that lies beside path: by its last part, or in
// full when it is elsewhere.
std::string NameBeside(const std::string& file, const std::string& path);

// The backup name of a path: the extension of its last part replaced by
// ".BAK", or ".BAK" appended when it has none.
std::string BackupName(const std::string& path);

std::string ParentDirectory(const std::string& path);  // "." when path has no '/'
std::string LastPathPart(const std::string& path);

}  // namespace kv
