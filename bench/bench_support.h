// What the benchmarks that run programs share: running one and waiting for
// it, the median of repeated runs, and the document they load and print.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace kvbench {

#ifdef KV_SHIPPED_DIR
// Where the dictionaries the editor learns into are as the build made them
// (build/shipped/): the build's own copies beside the programs change as an
// editor run from the build learns. The build's when it has no such folder.
inline std::string BuiltDictionaryDir() {
  return access(KV_SHIPPED_DIR "/pinyin.dic", R_OK) == 0 ? KV_SHIPPED_DIR : KV_DATA_DIR;
}
#endif

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs args[0] (searched on PATH) with standard input from in (/dev/null
// when empty), standard output into out, standard error into err (kept when
// empty), in the directory dir (kept when empty); the wait status, -1 when
// it could not start.
inline int RunProgram(std::vector<std::string> args, const std::string& in, const std::string& out,
                      const std::string& err = "", const std::string& dir = "") {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, in.empty() ? "/dev/null" : in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!err.empty()) posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  pid_t pid;
  int status = -1;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&fa);
  return status;
}

// GB2312 prose with ASCII words, lines of 20 to 38 characters, of exactly
// size bytes ending in a line end.
inline std::string Document(size_t size) {
  const char* hanzi = "\xD6\xD0\xCE\xC4\xB4\xF2\xD3\xA1\xB1\xE0\xBC\xAD\xCF\xB5\xCD\xB3\xCA\xC7\xD2\xBB\xB8\xF6";
  std::string text;
  unsigned seed = 7;
  while (text.size() < size) {
    seed = seed * 1103515245 + 12345;
    const int chars = 20 + static_cast<int>(seed >> 16) % 19;
    for (int i = 0; i < chars; ++i) {
      seed = seed * 1103515245 + 12345;
      if ((seed >> 20) % 7 == 0) text += " word ";
      text.append(hanzi + 2 * (static_cast<int>(seed >> 16) % 11), 2);
    }
    text += "\n";
  }
  text.resize(size - 1);
  while (static_cast<uint8_t>(text.back()) > 0xA0) text.pop_back();  // no half hanzi
  text.resize(size - 1, 'x');
  return text + "\n";
}

}  // namespace kvbench
