// Reading back what callgrind counted.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kvbench {

// The "totals:" (or "summary:") line of a callgrind output file; -1 when it
// cannot be read.
inline long long CallgrindTotals(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return -1;
  char line[512];
  long long total = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "totals:", 7) == 0 || std::strncmp(line, "summary:", 8) == 0) total = std::atoll(line + 8);
  std::fclose(f);
  return total;
}

}  // namespace kvbench
