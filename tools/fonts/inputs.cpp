/*
 * Parses the input list and looks its entries up by key. Read passes the file's text to Parse,
 * which keeps the entries in list order for Path and Missing to scan. Parsing does not touch the
 * listed files; Missing tests them when it is called.
 */
#include "inputs.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "bitmap_font.h"

namespace kvfont {

InputList InputList::Parse(const std::string& text, const std::string& name) {
  InputList list;
  std::istringstream in(text);
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    InputFile f;
    // Blank lines and lines holding only a comment end here.
    if (!(fields >> f.key)) continue;
    std::string extra;
    // A fourth field is an error, so a path cannot contain spaces.
    if (!(fields >> f.path >> f.package) || fields >> extra)
      throw FontError(name + ":" + std::to_string(line_no) + ": expected: key path package");
    list.files_.push_back(f);
  }
  return list;
}

InputList InputList::Read(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw FontError("cannot open the input list " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path);
}

// The first entry wins if a key is repeated. The returned reference points into the list and must
// not outlive it.
const std::string& InputList::Path(const std::string& key) const {
  for (const InputFile& f : files_)
    if (f.key == key) return f.path;
  throw FontError("the input list has no entry '" + key + "'");
}

std::vector<std::string> InputList::Missing() const {
  std::vector<std::string> out;
  for (const InputFile& f : files_)
    if (access(f.path.c_str(), R_OK) != 0)
      out.push_back(f.path + " is missing: install the Debian package " + f.package);
  return out;
}

}  // namespace kvfont
