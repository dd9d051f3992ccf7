// The host half of the machine: files, directories, the environment and
// memory, which every front end takes from the system it runs on
// (HostMachine). No call throws; each says what it gives when it fails, and
// a failed file call leaves its reason in LastError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

enum class FileMode { kText, kBinary };
enum class OpenFor { kRead, kWrite /* create or truncate */, kReadWrite, kAppend };

// An open file. Text mode turns CR LF into LF and stops at 0x1A on reading,
// and writes LF as CR LF. A failed call leaves its reason in the LastError
// of the machine that opened the file, which the file must not outlive.
class File {
 public:
  virtual ~File() = default;
  // Bytes read, 0 at the end of the file (or at a 0x1A in text mode), -1 on
  // an error before anything was read.
  virtual long Read(void* buffer, size_t count) = 0;
  // count (every byte written), or -1: an error (a full disk) may leave part
  // of the bytes written.
  virtual long Write(const void* buffer, size_t count) = 0;
  virtual bool Seek(int64_t position) = 0;  // from the start; false on failure
  virtual int64_t Size() = 0;               // in bytes, -1 on failure
  virtual bool Flush() = 0;                 // to the disk (fsync), false on failure
};

enum FileAttribute : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrDirectory = 0x10,
};

struct DirEntry {
  std::string name;
  uint8_t attributes = 0;
  uint64_t size = 0;
  int64_t mtime = 0;
};

struct FileInfo {
  bool exists = false;
  bool is_directory = false;
  bool is_symlink = false;
  bool readable = false, writable = false;
  uint64_t size = 0;
  unsigned mode = 0;  // permission bits
  unsigned links = 1;
  unsigned uid = 0, gid = 0;  // owner and group
  int64_t mtime = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // --- files ----------------------------------------------------------------
  // nullptr when the file cannot be opened as asked: missing (for kRead and
  // kReadWrite), a directory, no permission, no room for a new one.
  virtual std::unique_ptr<File> Open(const std::string& path, OpenFor how, FileMode mode) = 0;
  // Opens an existing file for reading and waits until no other process
  // holds a conflicting lock on it: a shared lock waits only for exclusive
  // ones, an exclusive lock for any. Should another file take the name while
  // it waits (a save renamed a new file over it), that one is opened and
  // waited for instead. The locks are advisory: they hold back only those
  // who ask for one. The lock goes when the File is closed; where the
  // filesystem keeps no locks the file is opened without one. nullptr as
  // Open with kRead.
  virtual std::unique_ptr<File> OpenLocked(const std::string& path, FileMode mode, bool exclusive) = 0;
  // Creates a new file, open for writing, whose name is prefix followed by
  // characters chosen so that no existing file is ever opened: the creation
  // fails rather than open a file of that name. permissions are given as to
  // any new file (the process's file mode mask applies). *path gets the name;
  // nullptr (and *path untouched) when no file could be created.
  virtual std::unique_ptr<File> CreateUniqueFile(const std::string& prefix, unsigned permissions, FileMode mode,
                                                 std::string* path) = 0;
  // What is there, following symbolic links; exists false when nothing is
  // (or it cannot be looked at).
  virtual FileInfo Stat(const std::string& path) = 0;
  // The same without following a final symbolic link.
  virtual FileInfo LinkStat(const std::string& path) = 0;
  // Gives the file from the name to. A file already named to is replaced in
  // the same step (nothing is ever left without one of the two); false, and
  // nothing changed, when from is missing, to is a directory, they lie on
  // different filesystems or a directory cannot be written.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // Gives the file existing a second name; false when to exists or the
  // filesystem has no hard links.
  virtual bool Link(const std::string& existing, const std::string& to) = 0;
  // Gives the file to the owner and group (only root may give it to another
  // owner; an owner may give it to a group of its own); false when refused.
  virtual bool SetOwner(const std::string& path, unsigned uid, unsigned gid) = 0;
  virtual bool Remove(const std::string& path) = 0;  // false when missing or refused (a directory too)
  // A new directory that only its owner may enter; false when it cannot be
  // made (also when the name exists).
  virtual bool MakeDirectory(const std::string& dir) = 0;
  // Makes a rename in dir ("" the current one) last; false on failure.
  virtual bool SyncDirectory(const std::string& dir) = 0;
  virtual bool SetPermissions(const std::string& path, unsigned mode) = 0;  // false when refused
  // The path with every link resolved; path itself when that fails (a
  // missing file).
  virtual std::string RealPath(const std::string& path) = 0;

  // --- directories ------------------------------------------------------------
  // Entries of the directory part of pattern whose names match its last part
  // ('*' and '?'), with the attributes asked for (directories only when
  // kAttrDirectory is asked), sorted by name. "." is never returned; ".." is.
  // Empty when the directory cannot be read.
  virtual std::vector<DirEntry> FindFiles(const std::string& pattern, uint8_t attributes) = 0;
  virtual std::string CurrentDirectory() = 0;  // "." when it cannot be found
  virtual bool ChangeDirectory(const std::string& dir) = 0;  // false, and nothing changed, on failure

  // --- environment --------------------------------------------------------------
  virtual std::optional<std::string> GetEnv(const std::string& name) = 0;  // nullopt when unset
  virtual std::string ProgramPath() = 0;  // the running executable; "KVCGA" when it cannot be found
  // Free space for the user on the disk holding path ("" the current
  // directory); 0 when it cannot be found.
  virtual uint64_t DiskFreeBytes(const std::string& path) = 0;
  virtual bool DiskProbe(int drive) = 0;  // a diskette drive answers (Linux has none to probe: true)
  // The reason the last failed file call gave, in the system's words.
  virtual std::string LastError() = 0;

  // --- memory blocks ------------------------------------------------------------
  // A zeroed block, or nullptr when the machine has no more to give.
  virtual void* AllocateMemory(size_t bytes) = 0;
  virtual void FreeMemory(void* block) = 0;  // a block of AllocateMemory, or nullptr (nothing happens)
};

}  // namespace kv
