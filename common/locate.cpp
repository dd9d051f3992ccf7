/*
 * Finds the three marked areas in one forward pass over an executable's bytes. LocateAreasInFile
 * loads the whole file into memory and hands it to LocateAreas, which fills in positions and a
 * status. The version is checked as soon as its marker is read, so a mismatch leaves the rest
 * unsearched.
 */
#include "common/locate.h"

#include <cstdio>
#include <vector>

#include "common/config_areas.h"

namespace kv {

AreaLocation LocateAreas(std::span<const uint8_t> file) {
  AreaLocation loc;
  const long size = static_cast<long>(file.size());
  long i = kAreaScanStart;
  // Reads the next byte; -1 at the end of the file.
  auto next = [&]() -> int { return i < size ? file[i++] : -1; };
  for (int b = next(); b >= 0; b = next()) {
    const long at = i - 1;
    long* slot = nullptr;
    char second = 0, third = 0;
    if (b == 'O' && loc.Options == 0) {
      slot = &loc.Options, second = 'P', third = 'T';
    } else if (b == 'M' && loc.Keys == 0) {
      slot = &loc.Keys, second = 'A', third = 'P';
    } else if (b == 'H' && loc.Help == 0) {
      slot = &loc.Help, second = 'L', third = 'P';
    } else {
      continue;
    }
    // A wrong second letter ends the test with only that byte used up: in OOPT the second O is
    // spent and no marker is seen.
    if (next() != second || next() != third) continue;
    *slot = at;
    if (slot == &loc.Options) {
      next();  // the NUL behind the letters
      int lo = next(), hi = next();
      // After the end next keeps returning -1, so testing hi covers a missing lo too.
      if (hi < 0) {
        loc.Status = LocateStatus::MissingMarker;
        return loc;
      }
      loc.Version = static_cast<uint16_t>(lo | hi << 8);
      if (loc.Version != kSettingsVersion) {
        loc.Status = LocateStatus::VersionMismatch;
        return loc;
      }
    }
  }
  loc.Status = loc.Options && loc.Keys && loc.Help ? LocateStatus::Ok : LocateStatus::MissingMarker;
  return loc;
}

AreaLocation LocateAreasInFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    AreaLocation loc;
    loc.Status = LocateStatus::CannotOpen;
    return loc;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  // fread returns 0 at the end and on an error alike; ferror must be asked before fclose.
  bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) {
    AreaLocation loc;
    loc.Status = LocateStatus::CannotOpen;
    return loc;
  }
  return LocateAreas(bytes);
}

}  // namespace kv
