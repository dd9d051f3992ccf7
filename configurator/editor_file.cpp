#include "configurator/editor_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace kv::cfg {

namespace {

bool ReadAll(int fd, std::vector<uint8_t>& bytes) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  bytes.assign(static_cast<size_t>(st.st_size), 0);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return true;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

long Position(const AreaLocation& loc, Area area) {
  switch (area) {
    case Area::Options: return loc.Options;
    case Area::Keys: return loc.Keys;
    case Area::Help: return loc.Help;
  }
  return 0;
}

}  // namespace

size_t AreaSize(Area area) {
  switch (area) {
    case Area::Options: return sizeof(OptionsArea);
    case Area::Keys: return sizeof(KeysArea);
    case Area::Help: return sizeof(HelpArea);
  }
  return 0;
}

// The area's name in the "Configure area for ... not found." message.
static const char* AreaName(Area area) {
  switch (area) {
    case Area::Options: return "options";
    case Area::Keys: return "keys";
    case Area::Help: return "help screen";
  }
  return "";
}

const char* AreaMarker(Area area) {
  switch (area) {
    case Area::Options: return "OPT";
    case Area::Keys: return "MAP";
    case Area::Help: return "HLP";
  }
  return "";
}

EditorFile::~EditorFile() {
  if (fd_ >= 0) close(fd_);
}

int EditorFile::Open(Console& con, const std::string& path) {
  path_ = path;
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<uint8_t> bytes;
  if (fd_ < 0 || !ReadAll(fd_, bytes)) {
    con.Out("Can not open file: %s\n", path.c_str());
    return kExitDone;
  }
  loc_ = LocateAreas(bytes);
  if (loc_.Status == LocateStatus::VersionMismatch) {
    con.Out("Fatal Error: KVCGACFG.EXE and %s are different version\n", path.c_str());
    con.Out("             KVCGACFG.EXE is V%.2f  %s is V%.2f\n", kSettingsVersion * 0.01, path.c_str(),
            loc_.Version * 0.01);
    return kExitDone;
  }
  if (loc_.Status != LocateStatus::Ok) {
    con.Out("\n\n\a\a\aFatal Error: %s is corrupted! Re-Install it!\n", path.c_str());
    con.Out("             Please do not compress %s\n", path.c_str());
    return kExitCorrupted;
  }
  // The new copy is written beside the file and renamed over it, so both the
  // file and its directory must be writable.
  if (access(path.c_str(), W_OK) != 0 || access(DirectoryOf(path).c_str(), W_OK) != 0) {
    con.Out("Can not open file: %s\n", path.c_str());
    return kExitDone;
  }
  return 0;
}

bool EditorFile::Read(Console& con, Area area, void* copy) const {
  size_t size = AreaSize(area);
  ssize_t n = pread(fd_, copy, size, Position(loc_, area));
  if (n != static_cast<ssize_t>(size) || std::memcmp(copy, AreaMarker(area), 4) != 0) {
    con.Out("\nConfigure area for %s not found.\n", AreaName(area));
    return false;
  }
  return true;
}

bool EditorFile::Save(Console& con, const KeysArea* keys, const HelpArea* help, const OptionsArea* options) {
  if (!keys && !help && !options) return true;
  std::vector<uint8_t> bytes;
  if (!ReadAll(fd_, bytes)) {
    con.Out("Can not write file: %s\n", path_.c_str());
    return false;
  }
  // Keys, help, options: the order in which the areas are written back.
  const struct {
    Area area;
    const void* data;
  } writes[] = {{Area::Keys, keys}, {Area::Help, help}, {Area::Options, options}};
  for (const auto& w : writes) {
    size_t pos = static_cast<size_t>(Position(loc_, w.area));
    if (pos + AreaSize(w.area) > bytes.size()) {
      con.Out("\nConfigure area for %s not found.\n", AreaName(w.area));
      return false;
    }
    if (w.data) std::memcpy(bytes.data() + pos, w.data, AreaSize(w.area));
  }
  // Text inside an area (a macro, a driver name) could spell a later area's
  // marker, and the next run would find the areas in the wrong places.
  AreaLocation again = LocateAreas(bytes);
  if (again.Status != LocateStatus::Ok || again.Options != loc_.Options || again.Keys != loc_.Keys ||
      again.Help != loc_.Help) {
    con.Out("Can not save: the new areas would hold the marker letters OPT, MAP or HLP; %s is unchanged.\n",
            path_.c_str());
    return false;
  }

  char resolved[PATH_MAX];
  std::string target = realpath(path_.c_str(), resolved) ? resolved : path_;
  std::string dir = DirectoryOf(target);
  std::string temp = dir + "/.kvcgacfg-XXXXXX";
  int out = mkstemp(temp.data());
  struct stat st;
  bool ok = out >= 0 && fstat(fd_, &st) == 0;
  if (ok) {
    if (fchown(out, st.st_uid, st.st_gid) != 0) {
      // Not the owner: the copy stays ours, with the same permission bits.
    }
    ok = fchmod(out, st.st_mode & 07777) == 0 && WriteAll(out, bytes) && fsync(out) == 0;
  }
  if (out >= 0 && close(out) != 0) ok = false;
  if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    if (out >= 0) unlink(temp.c_str());
    con.Out("Can not write file: %s\n", path_.c_str());
    return false;
  }
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

}  // namespace kv::cfg
