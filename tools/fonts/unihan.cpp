/*
 * Reads a bzip2 file whole into memory and sorts the lines of Unihan text into maps from code
 * point to value. The text from ReadBzip2File can go straight to ParseUnihan, which adds to the
 * caller's map, and ParseCodePoints takes apart values that are lists of code points. Both parsers
 * leave the hex digits to ParseHexCode, and bad input ends in a FontError.
 */
#include "unihan.h"

#include <bzlib.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "bitmap_font.h"

namespace kvfont {
namespace {

bool ParseHexCode(const std::string& s, size_t begin, size_t end, uint32_t& out) {
  if (end - begin < 4 || end - begin > 6) return false;
  out = 0;
  for (size_t i = begin; i < end; ++i) {
    const char c = s[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    out = out << 4 | static_cast<uint32_t>(d);
  }
  return true;
}

}  // namespace

std::string ReadBzip2File(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) throw FontError("cannot open " + path);
  int error = BZ_OK;
  BZFILE* bz = BZ2_bzReadOpen(&error, file.get(), 0, 0, nullptr, 0);
  if (error != BZ_OK) throw FontError(path + ": not bzip2 data");
  std::string out;
  char buf[65536];
  while (error == BZ_OK) {
    const int n = BZ2_bzRead(&error, bz, buf, sizeof buf);
    // The last bytes arrive together with BZ_STREAM_END, so n counts then too.
    if (error == BZ_OK || error == BZ_STREAM_END) out.append(buf, static_cast<size_t>(n));
  }
  // The null pointer keeps the close from overwriting error, which is tested next.
  BZ2_bzReadClose(nullptr, bz);
  if (error != BZ_STREAM_END) throw FontError(path + ": damaged bzip2 data");
  return out;
}

void ParseUnihan(const std::string& text, const std::set<std::string>& keys, const std::string& name,
                 UnihanFields& into) {
  std::istringstream in(text);
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    const size_t tab1 = line.find('\t');
    // Without a first tab tab2 is npos as well, so one test below covers both.
    const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    uint32_t cp = 0;
    if (tab2 == std::string::npos || line.compare(0, 2, "U+") != 0 || !ParseHexCode(line, 2, tab1, cp))
      throw FontError(name + ":" + std::to_string(line_no) + ": not a Unihan line");
    const std::string key = line.substr(tab1 + 1, tab2 - tab1 - 1);
    // A code point repeated under the same key replaces its earlier value.
    if (keys.count(key)) into[key][cp] = line.substr(tab2 + 1);
  }
}

std::vector<uint32_t> ParseCodePoints(const std::string& value) {
  std::vector<uint32_t> out;
  std::istringstream in(value);
  std::string item;
  while (in >> item) {
    const size_t end = item.find('<');
    uint32_t cp = 0;
    if (item.compare(0, 2, "U+") != 0 || !ParseHexCode(item, 2, end == std::string::npos ? item.size() : end, cp))
      throw FontError("bad code point list: " + value);
    out.push_back(cp);
  }
  return out;
}

}  // namespace kvfont
