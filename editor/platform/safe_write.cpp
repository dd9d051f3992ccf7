#include "platform/safe_write.h"

#include <optional>
#include <span>
#include <vector>

namespace kv {
namespace {

using Bytes = std::span<const uint8_t>;

constexpr unsigned kNewFilePermissions = 0666;
// A file being made, and the old text of an in-place save: its owner's alone.
constexpr unsigned kPrivatePermissions = 0600;

bool WriteAll(File& f, Bytes bytes) {
  // Large writes in pieces so a short device write is noticed early.
  constexpr size_t kPiece = 1 << 16;
  for (size_t done = 0; done < bytes.size();) {
    size_t len = bytes.size() - done < kPiece ? bytes.size() - done : kPiece;
    if (f.Write(bytes.data() + done, len) != static_cast<long>(len)) return false;
    done += len;
  }
  return f.Flush();
}

bool ReadAll(File& f, std::vector<uint8_t>* out) {
  uint8_t buf[1 << 14];
  for (;;) {
    long got = f.Read(buf, sizeof buf);
    if (got < 0) return false;
    if (got == 0) return true;
    out->insert(out->end(), buf, buf + got);
  }
}

// New files are made under a hidden name of their own beside the one they
// are to take, so that saves running at once never share one.
std::string UniquePrefixFor(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  return dir + "." + LastPathPart(path) + ".";
}

enum class Replaced { kDone, kFailed, kOwnerNotKept };

// Writes the bytes to a new file beside target and renames it over target,
// with backup keeping the old one under that name. The new file gets the
// owner of keep_owner when that exists, and exactly the permission bits
// given (without them, those of any new file).
Replaced ReplaceFile(Host& m, const std::string& target, const FileInfo& keep_owner,
                     std::optional<unsigned> permissions, Bytes bytes, FileMode mode, const std::string* backup,
                     std::string* error) {
  std::string tmp;
  auto f = m.CreateUniqueFile(UniquePrefixFor(target), permissions ? kPrivatePermissions : kNewFilePermissions, mode,
                              &tmp);
  if (!f) {
    *error = m.LastError();
    return Replaced::kFailed;
  }
  auto discard = [&] {
    f.reset();
    m.Remove(tmp);
  };
  if (keep_owner.exists) {
    FileInfo made = m.Stat(tmp);
    if ((made.uid != keep_owner.uid || made.gid != keep_owner.gid) &&
        !m.SetOwner(tmp, keep_owner.uid, keep_owner.gid)) {
      discard();
      return Replaced::kOwnerNotKept;
    }
  }
  if (!WriteAll(*f, bytes) || (permissions && !m.SetPermissions(tmp, *permissions))) {
    *error = m.LastError();
    discard();
    return Replaced::kFailed;
  }
  f.reset();
  bool linked = false, renamed = false;
  if (backup) {
    m.Remove(*backup);
    // A second name keeps the file where it was until the new one replaces it.
    linked = m.Link(target, *backup);
    renamed = !linked && m.Rename(target, *backup);
    if (!linked && !renamed) {
      *error = m.LastError();
      m.Remove(tmp);
      return Replaced::kFailed;
    }
  }
  if (!m.Rename(tmp, target)) {
    *error = m.LastError();
    if (linked) m.Remove(*backup);
    if (renamed) m.Rename(*backup, target);
    m.Remove(tmp);
    return Replaced::kFailed;
  }
  m.SyncDirectory(ParentDirectory(target));
  return Replaced::kDone;
}

// A new file of the given permission bits under name, whole before it takes
// the name.
bool WriteCopy(Host& m, const std::string& name, Bytes bytes, unsigned permissions, std::string* error) {
  return ReplaceFile(m, name, FileInfo{}, permissions, bytes, FileMode::kBinary, nullptr, error) == Replaced::kDone;
}

// Writes the bytes over the file held open (and locked) as held, with its
// old bytes kept in the safety copy until the new ones are on the disk.
bool WriteInPlace(Host& m, File& held, const std::string& target, const FileInfo& old, Bytes bytes, FileMode mode,
                  const std::string* backup, std::string* error) {
  std::vector<uint8_t> previous;
  if (!ReadAll(held, &previous)) {
    *error = m.LastError();
    return false;
  }
  const std::string copy = SafetyCopyName(target);
  std::string why;
  if (!WriteCopy(m, copy, previous, kPrivatePermissions, &why)) {
    *error = "no copy of the old text beside it: " + why;
    return false;
  }
  if (backup && !WriteCopy(m, *backup, previous, old.mode, error)) {
    m.Remove(copy);
    return false;
  }
  auto f = m.Open(target, OpenFor::kWrite, mode);
  if (!f) {
    *error = m.LastError();
    m.Remove(copy);
    return false;
  }
  if (!WriteAll(*f, bytes)) {
    *error = m.LastError();
    f.reset();
    auto back = m.Open(target, OpenFor::kWrite, FileMode::kBinary);
    if (back && WriteAll(*back, previous)) m.Remove(copy);
    else *error += "; the old text is in " + LastPathPart(copy);
    return false;
  }
  f.reset();
  m.Remove(copy);
  m.SyncDirectory(ParentDirectory(target));
  return true;
}

}  // namespace

std::string ParentDirectory(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LastPathPart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string BackupName(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // A leading dot names a hidden file; it starts no extension.
  if (dot == std::string::npos || dot <= base) return path + ".BAK";
  return path.substr(0, dot) + ".BAK";
}

std::string NameBeside(const std::string& file, const std::string& path) {
  return ParentDirectory(file) == ParentDirectory(path) ? LastPathPart(file) : file;
}

std::string LeftOverSafetyCopy(Host& m, const std::string& path) {
  const std::string copy = SafetyCopyName(m.RealPath(path));
  return m.LinkStat(copy).exists ? copy : std::string();
}

SafeWriteResult SafeWriteFile(Host& m, const std::string& path, const uint8_t* data, size_t n, FileMode mode,
                              bool make_backup) {
  SafeWriteResult r;
  r.target = path;
  const Bytes bytes(data, n);
  FileInfo link = m.LinkStat(path);
  bool dangling = false;
  if (link.exists && link.is_symlink) {
    std::string real = m.RealPath(path);
    if (real != path) r.target = real;
    else dangling = true;  // writing through it creates the file it names
  }
  // Another editor saving the file finishes first; what is looked at below
  // is the file as that save left it.
  std::unique_ptr<File> held = dangling ? nullptr : m.OpenLocked(r.target, FileMode::kBinary, true);
  const std::string not_held = held ? std::string() : m.LastError();
  FileInfo old = m.Stat(r.target);
  if (old.exists && old.is_directory) {
    r.error = "Is a directory";
    return r;
  }
  if (old.exists && ((old.mode & 0222) == 0 || !old.writable)) {
    r.error = "Permission denied";
    return r;
  }
  if (const std::string copy = LeftOverSafetyCopy(m, r.target); !copy.empty()) {
    r.error = NameBeside(copy, path) + " left by an interrupted save";
    return r;
  }
  std::string backup_name = BackupName(r.target);
  const std::string* backup = make_backup && old.exists && backup_name != r.target ? &backup_name : nullptr;

  if (!old.exists) {
    if (!dangling) {
      r.ok = ReplaceFile(m, r.target, old, std::nullopt, bytes, mode, nullptr, &r.error) == Replaced::kDone;
      return r;
    }
    auto f = m.Open(r.target, OpenFor::kWrite, mode);
    r.ok = f && WriteAll(*f, bytes);
    if (!r.ok) r.error = m.LastError();
    return r;
  }
  if (old.links <= 1) {
    const Replaced done = ReplaceFile(m, r.target, old, old.mode, bytes, mode, backup, &r.error);
    if (done != Replaced::kOwnerNotKept) {
      r.ok = done == Replaced::kDone;
      return r;
    }
  }
  if (!held) {
    r.error = not_held;
    return r;
  }
  r.ok = WriteInPlace(m, *held, r.target, old, bytes, mode, backup, &r.error);
  return r;
}

}  // namespace kv
