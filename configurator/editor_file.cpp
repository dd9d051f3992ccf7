#include "configurator/editor_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/safety_copy.h"
#include "configurator/prompts.h"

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

// Writes the bytes at the offset and flushes them to the disk.
bool WriteAt(int fd, const uint8_t* data, size_t size, size_t at) {
  for (size_t done = 0; done < size;) {
    ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncDirectory(const std::string& dir) {
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
}

// A new file beside target holding the bytes (flushed, with the mode), under
// a name of its own; "" with errno set when it cannot be made.
std::string WriteNewCopy(const std::string& target, const std::vector<uint8_t>& bytes, const struct stat& like) {
  std::string temp = DirectoryOf(target) + "/.kvcgacfg-XXXXXX";
  int out = mkstemp(temp.data());
  if (out < 0) return "";
  if (fchown(out, like.st_uid, like.st_gid) != 0) {
    // Not the owner: the copy stays ours, with the same permission bits.
  }
  bool ok = fchmod(out, like.st_mode & 07777) == 0 && WriteAt(out, bytes.data(), bytes.size(), 0) && fsync(out) == 0;
  int failed = ok ? 0 : errno;
  if (close(out) != 0 && ok) {
    ok = false;
    failed = errno;
  }
  if (ok) return temp;
  unlink(temp.c_str());
  errno = failed;
  return "";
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
  char resolved[PATH_MAX];
  const std::string copy = SafetyCopyName(realpath(path.c_str(), resolved) ? resolved : path);
  if (access(copy.c_str(), F_OK) == 0)
    con.Out("Warning: %s was left by an interrupted save of %s; it holds the file as it was before that save.\n",
            copy.c_str(), path.c_str());
  // The new copy is written beside the file and renamed over it, so both the
  // file and its directory must be writable.
  const std::string dir = DirectoryOf(path);
  const bool file_writable = access(path.c_str(), W_OK) == 0;
  if (!file_writable || access(dir.c_str(), W_OK) != 0) {
    const int why = errno;
    con.Out("Can not open file: %s\n", path.c_str());
    // An installed editor belongs to the system: say what it takes, and how
    // to have a copy of one's own.
    con.Out("%s: %s: changing the editor needs the right to write it and its directory.\n",
            file_writable ? dir.c_str() : path.c_str(), std::strerror(why));
    con.Out("To configure a copy of your own, copy its directory and run the KVCGACFG in the copy:\n"
            "    cp -r %s ~/kvcga && ~/kvcga/KVCGACFG\n",
            dir.c_str());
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
  if (!ReadAll(fd_, bytes)) return Failed(con);
  // Keys, help, options: the order in which the areas are written back.
  const struct {
    Area area;
    const void* data;
  } writes[] = {{Area::Keys, keys}, {Area::Help, help}, {Area::Options, options}};
  std::vector<Span> changed;
  for (const auto& w : writes) {
    size_t pos = static_cast<size_t>(Position(loc_, w.area));
    if (pos + AreaSize(w.area) > bytes.size()) {
      con.Out("\nConfigure area for %s not found.\n", AreaName(w.area));
      return false;
    }
    if (!w.data) continue;
    std::memcpy(bytes.data() + pos, w.data, AreaSize(w.area));
    changed.push_back({pos, AreaSize(w.area)});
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
  const std::string target = realpath(path_.c_str(), resolved) ? resolved : path_;
  const std::string copy = SafetyCopyName(target);
  struct stat st;
  if (access(copy.c_str(), F_OK) == 0) {
    con.Out("Can not save: %s was left by an interrupted save; compare it with %s and remove it.\n", copy.c_str(),
            path_.c_str());
    return false;
  }
  if (fstat(fd_, &st) != 0) return Failed(con);
  // A new file under one name would leave every other name of the editor
  // with the old settings.
  if (st.st_nlink > 1) {
    con.Out("%s has %u names (hard links): a new copy would leave the others with the old settings.\n",
            path_.c_str(), static_cast<unsigned>(st.st_nlink));
    if (AskYesNo(con, "Write the changes into the file itself, keeping a copy of it until they are written [%s]? ", 1))
      return WriteInPlace(con, target, copy, st, bytes, changed);
  }
  const std::string temp = WriteNewCopy(target, bytes, st);
  if (temp.empty()) return Failed(con);
  if (rename(temp.c_str(), target.c_str()) != 0) {
    const int failed = errno;
    unlink(temp.c_str());
    errno = failed;
    return Failed(con);
  }
  SyncDirectory(DirectoryOf(target));
  return true;
}

bool EditorFile::Failed(Console& con) const {
  con.Out("Can not write file: %s: %s\n", path_.c_str(), std::strerror(errno));
  return false;
}

bool EditorFile::WriteInPlace(Console& con, const std::string& target, const std::string& copy, const struct stat& st,
                              const std::vector<uint8_t>& bytes, const std::vector<Span>& changed) {
  std::vector<uint8_t> old;
  if (!ReadAll(fd_, old) || old.size() != bytes.size()) return Failed(con);
  // Opened for writing first: a running editor refuses it, before any copy is made.
  int out = open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (out < 0) return Failed(con);
  const std::string temp = WriteNewCopy(target, old, st);
  if (temp.empty() || rename(temp.c_str(), copy.c_str()) != 0) {
    const int failed = errno;
    if (!temp.empty()) unlink(temp.c_str());
    close(out);
    errno = failed;
    return Failed(con);
  }
  SyncDirectory(DirectoryOf(target));
  bool ok = true;
  for (const Span& area : changed) ok = ok && WriteAt(out, bytes.data() + area.at, area.size, area.at);
  ok = ok && fsync(out) == 0;
  if (!ok) {
    const int failed = errno;
    const bool restored = WriteAt(out, old.data(), old.size(), 0) && fsync(out) == 0;
    close(out);
    if (restored) unlink(copy.c_str());
    errno = failed;
    Failed(con);
    if (!restored) con.Out("The file as it was is in %s.\n", copy.c_str());
    return false;
  }
  close(out);
  unlink(copy.c_str());
  SyncDirectory(DirectoryOf(target));
  return true;
}

}  // namespace kv::cfg
