// Running a benchmark under callgrind and reading back what it counted.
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

// Runs "self args" under callgrind with collection off at the start (the
// program switches it on around what it measures), writing its counts to
// out; false, with a message, when valgrind fails.
inline bool RunUnderCallgrind(const std::string& self, const std::string& args, const std::string& out) {
  const std::string cmd = "valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=" + out + " " + self +
                          " " + args + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) == 0) return true;
  std::fprintf(stderr, "valgrind failed: %s\n", cmd.c_str());
  return false;
}

}  // namespace kvbench
