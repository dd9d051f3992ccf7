#include "platform/safe_write.h"

#include <vector>

namespace kv {
namespace {

bool WriteAll(File& f, const uint8_t* data, size_t n) {
  // Large writes in pieces so a short device write is noticed early.
  constexpr size_t kPiece = 1 << 16;
  for (size_t done = 0; done < n;) {
    size_t len = n - done < kPiece ? n - done : kPiece;
    if (f.Write(data + done, len) != static_cast<long>(len)) return false;
    done += len;
  }
  return f.Flush();
}

bool ReadAll(Machine& m, const std::string& path, std::vector<uint8_t>* out) {
  auto f = m.Open(path, OpenFor::kRead, FileMode::kBinary);
  if (!f) return false;
  uint8_t buf[1 << 14];
  for (;;) {
    long got = f->Read(buf, sizeof buf);
    if (got < 0) return false;
    if (got == 0) return true;
    out->insert(out->end(), buf, buf + got);
  }
}

// Writes to a fresh temporary file beside target and moves it over target
// (keeping the old file under backup when asked). Sets *refused when the
// directory does not let us create the temporary file at all.
bool ReplaceFile(Machine& m, const std::string& target, const FileInfo& old, const uint8_t* data, size_t n,
                 FileMode mode, const std::string* backup, bool* refused, std::string* error) {
  std::string tmp = TempNameFor(target);
  m.Remove(tmp);  // a left-over of an interrupted save
  auto f = m.Open(tmp, OpenFor::kWrite, mode);
  if (!f) {
    *refused = true;
    *error = m.LastError();
    return false;
  }
  bool written = WriteAll(*f, data, n);
  if (!written) *error = m.LastError();
  f.reset();
  if (written && old.exists && !m.SetPermissions(tmp, old.mode)) {
    written = false;
    *error = m.LastError();
  }
  if (!written) {
    m.Remove(tmp);
    return false;
  }
  bool backed_up = false;
  if (backup && old.exists) {
    m.Remove(*backup);
    if (!m.Rename(target, *backup)) {
      *error = m.LastError();
      m.Remove(tmp);
      return false;
    }
    backed_up = true;
  }
  if (!m.Rename(tmp, target)) {
    *error = m.LastError();
    if (backed_up) m.Rename(*backup, target);
    m.Remove(tmp);
    return false;
  }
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

std::string TempNameFor(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  return dir + "." + LastPathPart(path) + ".kv~";
}

std::string BackupName(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  // A leading dot names a hidden file; it starts no extension.
  if (dot == std::string::npos || dot <= base) return path + ".BAK";
  return path.substr(0, dot) + ".BAK";
}

SafeWriteResult SafeWriteFile(Machine& m, const std::string& path, const uint8_t* data, size_t n, FileMode mode,
                              bool make_backup) {
  SafeWriteResult r;
  r.target = path;
  FileInfo link = m.LinkStat(path);
  bool dangling = false;
  if (link.exists && link.is_symlink) {
    std::string real = m.RealPath(path);
    if (real != path) r.target = real;
    else dangling = true;  // writing through it creates the file it names
  }
  FileInfo old = m.Stat(r.target);
  if (old.exists && old.is_directory) {
    r.error = "Is a directory";
    return r;
  }
  std::string backup_name = BackupName(r.target);
  const std::string* backup = make_backup && old.exists && backup_name != r.target ? &backup_name : nullptr;

  if (!dangling && (!old.exists || old.links <= 1)) {
    bool refused = false;
    if (ReplaceFile(m, r.target, old, data, n, mode, backup, &refused, &r.error)) {
      r.ok = true;
      return r;
    }
    // Only a directory that will not take the temporary file sends us on
    // to writing in place.
    if (!refused || !old.exists || !old.writable) return r;
  }

  // In place: keep the old bytes to put back if the write fails.
  std::vector<uint8_t> previous;
  if (old.exists && !ReadAll(m, r.target, &previous)) {
    r.error = m.LastError();
    return r;
  }
  if (backup) {
    FileInfo none;
    bool refused = false;
    std::string ignored;
    // A backup that cannot be made (the directory is closed to us) does not
    // stop the save: the file itself is what the user asked to write.
    ReplaceFile(m, *backup, none, previous.data(), previous.size(), FileMode::kBinary, nullptr, &refused, &ignored);
    if (old.exists) m.SetPermissions(*backup, old.mode);
  }
  auto f = m.Open(r.target, OpenFor::kWrite, mode);
  if (!f) {
    r.error = m.LastError();
    return r;
  }
  if (!WriteAll(*f, data, n)) {
    r.error = m.LastError();
    f.reset();
    if (old.exists) {
      auto back = m.Open(r.target, OpenFor::kWrite, FileMode::kBinary);
      if (back) WriteAll(*back, previous.data(), previous.size());
    }
    return r;
  }
  f.reset();
  r.ok = true;
  return r;
}

}  // namespace kv
