/*
 * Chooses between a shipped file and the user's own copy, and keeps a record tying the two
 * together. The paths are worked out afresh at each call from DataDirs and from what exists on
 * disk, so a copy takes effect as soon as it is there. SaveDictionaryImage makes that copy when
 * the path read from differs from the one DictionaryToSave gives, and writes the stamp after it.
 * ShippedIsNewer later compares that stamp with the shipped file and rewrites it to remember its
 * answer. Nothing is held in memory between calls except the caller's *read_from.
 */
#include "platform/user_files.h"

#include <cinttypes>
#include <cstdio>
#include <map>
#include <sstream>

#include "platform/safe_write.h"

namespace kv {
namespace {

constexpr const char* kUserDirName = "kvcga";
constexpr size_t kIniLineLength = 255;
constexpr size_t kIniLines = 64;

bool Exists(Host& m, const std::string& path) { return m.Stat(path).exists; }

// Appends to *bytes, so after a failed read it may hold the part that came before the error.
bool ReadWhole(Host& m, const std::string& path, std::string* bytes) {
  auto file = m.Open(path, OpenFor::kRead, FileMode::kBinary);
  if (!file) return false;
  char buffer[1 << 14];
  for (;;) {
    const long got = file->Read(buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    bytes->append(buffer, static_cast<size_t>(got));
  }
}

// FNV-1a: enough to tell one shipped dictionary from another.
uint64_t Checksum(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

struct Fingerprint {
  std::string path;
  uint64_t size = 0;
  int64_t mtime = 0;
  std::string sum;  // 16 hex digits
};

// The fingerprint of the file at path whose contents are bytes.
Fingerprint FingerprintOfBytes(Host& m, const std::string& path, const std::string& bytes) {
  // Sixteen hex digits and the terminating zero. The zero padding keeps the width fixed, so that
  // sums can be compared as strings.
  char sum[17];
  std::snprintf(sum, sizeof sum, "%016" PRIx64, Checksum(bytes));
  return Fingerprint{path, bytes.size(), m.Stat(path).mtime, sum};
}

bool FingerprintOf(Host& m, const std::string& path, Fingerprint* f) {
  std::string bytes;
  if (!ReadWhole(m, path, &bytes)) return false;
  *f = FingerprintOfBytes(m, path, bytes);
  return true;
}

// The stamp's lines "key value".
std::map<std::string, std::string> ReadStamp(Host& m, const std::string& path) {
  std::map<std::string, std::string> fields;
  std::string text;
  if (!ReadWhole(m, path, &text)) return fields;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t blank = line.find(' ');
    // Splits at the first blank only, so a path with blanks stays whole: "file /opt/my dir/a.dic"
    // gives the key "file" and the value "/opt/my dir/a.dic". A line without a blank is skipped,
    // and a repeated key keeps its last value.
    if (blank != std::string::npos) fields[line.substr(0, blank)] = line.substr(blank + 1);
  }
  return fields;
}

bool WriteStamp(Host& m, const std::string& path, const Fingerprint& shipped, const std::string& told) {
  std::string text = "# The dictionary beside this file was made from this shipped one.\n";
  text += "file " + shipped.path + "\n";
  text += "size " + std::to_string(shipped.size) + "\n";
  text += "mtime " + std::to_string(shipped.mtime) + "\n";
  text += "sum " + shipped.sum + "\n";
  // A newer shipped dictionary the user was told of at a start.
  if (!told.empty()) text += "told " + told + "\n";
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  return SafeWriteFile(m, path, data, text.size(), FileMode::kBinary, false).ok;
}

}  // namespace

std::string UserDataDirectory(Host& m) {
  if (auto xdg = m.GetEnv("XDG_DATA_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/')
    return *xdg + "/" + kUserDirName;
  if (auto home = m.GetEnv("HOME"); home && !home->empty()) return *home + "/.local/share/" + kUserDirName;
  return "";
}

std::string ChooseUserDirectory(Host& m, const std::string& program_dir) {
  return m.Stat(program_dir).writable ? "" : UserDataDirectory(m);
}

bool MakeDirectories(Host& m, const std::string& dir, std::string* reason) {
  const FileInfo info = m.Stat(dir);
  if (info.exists) {
    if (info.is_directory) return true;
    *reason = dir + ": Not a directory";
    return false;
  }
  const std::string parent = ParentDirectory(dir);
  // Parents are made first, by recursion. It ends at a directory that exists or at one that is its
  // own parent.
  if (parent != dir && !MakeDirectories(m, parent, reason)) return false;
  // The second look accepts a directory that someone else made after the first Stat.
  if (m.MakeDirectory(dir) || m.Stat(dir).is_directory) return true;
  *reason = dir + ": " + m.LastError();
  return false;
}

std::vector<IniFile> KavoriIniFiles(const DataDirs& d) {
  std::vector<IniFile> files;
  std::vector<std::string> paths = {d.program_dir + "/KAVORI.INI"};
  if (!d.user_dir.empty()) paths.push_back(d.user_dir + "/KAVORI.INI");
  for (const std::string& path : paths) {
    auto file = d.host.Open(path, OpenFor::kRead, FileMode::kText);
    if (!file) continue;
    // Starts with one empty line so that back() is valid before the first character is read.
    IniFile ini{path, {""}};
    char c;
    while (ini.lines.size() <= kIniLines && file->Read(&c, 1) == 1) {
      if (c == '\n') ini.lines.emplace_back();
      else if (ini.lines.back().size() < kIniLineLength) ini.lines.back() += c;
    }
    // A final line end opens an empty line that is not in the file: "a\n" gives "a" and "", and
    // only "a" stays.
    if (ini.lines.back().empty()) ini.lines.pop_back();
    files.push_back(std::move(ini));
  }
  return files;
}

std::string ShippedFile(const DataDirs& d, const std::string& name) { return d.program_dir + "/" + name; }

std::string UserCopy(const DataDirs& d, const std::string& name) {
  return d.user_dir.empty() ? "" : d.user_dir + "/" + name;
}

std::string DictionaryToRead(const DataDirs& d, const std::string& name) {
  const std::string copy = UserCopy(d, name);
  return !copy.empty() && Exists(d.host, copy) ? copy : ShippedFile(d, name);
}

std::string DictionaryToSave(const DataDirs& d, const std::string& name) {
  const std::string copy = UserCopy(d, name);
  return copy.empty() ? ShippedFile(d, name) : copy;
}

std::string TableDirectory(const DataDirs& d, const std::string& code_file) {
  const std::string own = UserCopy(d, code_file);
  return !own.empty() && Exists(d.host, own) ? d.user_dir : d.dic_dir;
}

std::string StampFile(const DataDirs& d, const std::string& name) {
  const std::string copy = UserCopy(d, name);
  return copy.empty() ? "" : copy + ".shipped";
}

int SaveDictionaryImage(const DataDirs& d, const std::string& name, std::string* read_from, const uint8_t* data, size_t n,
                        std::string* reason) {
  Host& m = d.host;
  const std::string target = DictionaryToSave(d, name);
  // False when the program directory is in use, since the target is then the shipped file itself,
  // and also when *read_from is empty.
  const bool first_copy = !read_from->empty() && *read_from != target;
  Fingerprint shipped;
  if (first_copy) {
    std::string old;
    const bool read = ReadWhole(m, *read_from, &old);
    // Nothing learnt yet: the shipped file serves, and stays the one read.
    if (read && old.size() == n && old.compare(0, n, reinterpret_cast<const char*>(data), n) == 0) return 0;
    if (!MakeDirectories(m, ParentDirectory(target), reason)) return -1;
    // Taken from the bytes already compared. If the shipped file could not be read, shipped.path
    // stays empty and the copy gets no stamp.
    if (read) shipped = FingerprintOfBytes(m, *read_from, old);
  }
  const SafeWriteResult r = SafeWriteFile(m, target, data, n, FileMode::kBinary, false);
  if (!r.ok) {
    *reason = target + ": " + (r.error.empty() ? std::string("write error") : r.error);
    return -1;
  }
  // Only after the copy is written: a failed save leaves *read_from on the shipped file, so the
  // next save tries the first copy again. The result does not depend on whether the stamp could be
  // written.
  if (first_copy) {
    if (!shipped.path.empty()) WriteStamp(m, StampFile(d, name), shipped, "");
    *read_from = target;
  }
  return 0;
}

std::string PutAside(Host& m, const std::string& copy, std::string* reason) {
  // The first try has no number, the second ends in ".2" and the last in ".99". A failed rename
  // ends the search at once; only a taken name moves on to the next.
  for (int i = 1; i <= 99; ++i) {
    const std::string aside = copy + ".damaged" + (i > 1 ? "." + std::to_string(i) : std::string());
    if (m.LinkStat(aside).exists) continue;
    if (m.Rename(copy, aside)) return aside;
    *reason = m.LastError();
    return "";
  }
  *reason = "File exists";
  return "";
}

bool ShippedIsNewer(const DataDirs& d, const std::string& name) {
  Host& m = d.host;
  const std::string copy = UserCopy(d, name);
  if (copy.empty() || !Exists(m, copy)) return false;
  const std::string stamp_path = StampFile(d, name);
  auto stamp = ReadStamp(m, stamp_path);
  Fingerprint now;
  // Without a recorded sum there is nothing to compare with, so the answer is false.
  if (stamp.count("sum") == 0 || !FingerprintOf(m, ShippedFile(d, name), &now)) return false;
  // Either the copy came from this very content, or the user was already told of it. A stamp
  // without "told" yields "", which never equals a 16-digit sum.
  if (stamp["sum"] == now.sum || stamp["told"] == now.sum) return false;
  // Only an older time rules the file out: with 1000 in the stamp, 999 gives false, while 1000
  // with another sum still counts as newer.
  if (now.mtime < std::strtoll(stamp["mtime"].c_str(), nullptr, 10)) return false;
  // The origin is written back as it was read and only "told" changes, so later calls still
  // compare with the file the copy was made from.
  Fingerprint origin{stamp["file"], std::strtoull(stamp["size"].c_str(), nullptr, 10),
                     std::strtoll(stamp["mtime"].c_str(), nullptr, 10), stamp["sum"]};
  WriteStamp(m, stamp_path, origin, now.sum);
  return true;
}

}  // namespace kv
