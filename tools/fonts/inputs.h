// The list of source files the builder reads and the package of each.
#pragma once

#include <string>
#include <vector>

namespace kvfont {

struct InputFile {
  std::string key;
  std::string path;
  std::string package;
};

class InputList {
 public:
  // Lines "key path package"; '#' starts a comment. Throws FontError.
  static InputList Parse(const std::string& text, const std::string& name);
  static InputList Read(const std::string& path);

  // The path for a key; throws FontError when the list lacks it.
  const std::string& Path(const std::string& key) const;
  // One message per file that cannot be read, naming its package.
  std::vector<std::string> Missing() const;
  const std::vector<InputFile>& files() const { return files_; }

 private:
  std::vector<InputFile> files_;
};

}  // namespace kvfont
