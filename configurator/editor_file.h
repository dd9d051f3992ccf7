// The editor executable as the configurator sees it: the areas located by
// their markers, read and checked one at a time, and written back safely.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/config_areas.h"
#include "common/locate.h"
#include "configurator/console.h"

namespace kv::cfg {

inline constexpr int kExitDone = 1;       // save, quit, unopenable file, area errors
inline constexpr int kExitCorrupted = 9;  // markers missing: compressed or damaged

enum class Area { Options, Keys, Help };

class EditorFile {
 public:
  EditorFile() = default;
  ~EditorFile();
  EditorFile(const EditorFile&) = delete;
  EditorFile& operator=(const EditorFile&) = delete;

  // Locates the areas (printing the fatal messages) and checks that the file
  // can be rewritten. 0 when usable, else the exit status.
  int Open(Console& con, const std::string& path);

  // Reads the full area at its position and checks its marker and NUL;
  // prints "Configure area for ... not found." and returns false otherwise.
  bool Read(Console& con, Area area, void* copy) const;

  // Writes the given areas (nullptr = unchanged) into a new copy of the file
  // beside it and renames that over the original, keeping its permissions.
  // A file with several names is said to be one, and on the user's word is
  // written in place instead, a copy of it kept beside it (SafetyCopyName)
  // until the areas are on the disk. A copy left by an interrupted save
  // stops the save. Returns false, with a message, when nothing was written.
  bool Save(Console& con, const KeysArea* keys, const HelpArea* help, const OptionsArea* options);

  const AreaLocation& location() const { return loc_; }
  const std::string& path() const { return path_; }

 private:
  struct Span {
    size_t at, size;
  };
  bool WriteInPlace(Console& con, const std::string& target, const std::string& copy, const struct stat& st,
                    const std::vector<uint8_t>& bytes, const std::vector<Span>& changed);
  bool Failed(Console& con) const;  // says why (errno) nothing was written; false

  std::string path_;
  int fd_ = -1;
  AreaLocation loc_;
};

// Size and marker letters of an area.
size_t AreaSize(Area area);
const char* AreaMarker(Area area);

}  // namespace kv::cfg
