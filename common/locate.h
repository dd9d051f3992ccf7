// Finding the configuration areas in an editor executable by their markers.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kv {

enum class LocateStatus {
  Ok,
  VersionMismatch,  // "OPT" found, followed by a version word other than ours
  MissingMarker,    // the file ended before all three markers were seen
  CannotOpen,
};

struct AreaLocation {
  LocateStatus Status = LocateStatus::MissingMarker;
  long Options = 0;  // file positions of the first marker letters, 0 = not found
  long Keys = 0;
  long Help = 0;
  uint16_t Version = 0;  // the word behind "OPT" and its NUL, once read
};

// The locating scan over the whole file's bytes. From byte 75000 on, the first
// "OPT", "MAP" and "HLP" read as three letters in a row; a byte that does not
// continue a marker is consumed, not looked at again; the scan stops at a
// version mismatch.
AreaLocation LocateAreas(std::span<const uint8_t> file);

// The same over a file on disk; CannotOpen when it cannot be read.
AreaLocation LocateAreasInFile(const std::string& path);

}  // namespace kv
