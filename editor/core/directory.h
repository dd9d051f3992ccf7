// The directory window, in which the user walks through directories and
// picks a file, and the ListDir command, which lists entries with their
// sizes and the free space. On Linux there are no drives to list.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kv {

struct Editor;

inline constexpr int kMaxDirEntries = 399;

// The entries of the current directory as the window lists them: every
// subdirectory (".." included) as " /name", sorted before the files, at most
// 399 of them in the order the system gives them, then sorted.
std::vector<std::string> DirectoryEntries(Editor& ed);

// The full path of the chosen file, or nullopt when escaped. The directory
// reached stays current.
std::optional<std::string> DirectoryWindow(Editor& ed);

int ListDir(Editor& ed);

}  // namespace kv
