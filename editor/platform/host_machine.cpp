/*
 * Carries out the host machine's services with POSIX calls: files, directories, clock ticks,
 * printers, mouse counts, memory blocks and signals. The signal handlers only set a flag and write
 * a byte to a pipe; the work waits until the editor's own thread polls CheckInterrupt, which ends
 * the session or passes the interrupt to the registered handler. Open, OpenLocked and
 * CreateUniqueFile wrap a descriptor in a PosixFile, which translates DOS text when asked.
 * PosixFile also holds a pointer to the machine's last_errno_, so its failures and those of the
 * direct file calls end up in the same place, and LastError puts them into words.
 */
#include "platform/host_machine.h"

#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

namespace kv {

DateTime Devices::Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // The C library counts years from 1900 and months from 0, hence the two corrections; the weekday
  // is passed on as it is, with Sunday 0.
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void Devices::SetInterruptHandler(InterruptHandler handler, void* context) {
  interrupt_handler_ = handler;
  interrupt_context_ = context;
}

// Only a flag is set, so several interrupts raised before the next CheckInterrupt reach the
// handler as one.
void Devices::RaiseInterrupt() { interrupt_pending_ = 1; }

void Devices::CheckInterrupt() {
  if (!interrupt_pending_) return;
  // Cleared before the call, so that a handler which polls again, or does not return here, does
  // not meet the same interrupt twice. With no handler set the interrupt is dropped.
  interrupt_pending_ = 0;
  if (interrupt_handler_) interrupt_handler_(interrupt_context_);
}

namespace {

// A POSIX file descriptor, with DOS text-mode translation when asked. The
// reason of a failed call goes to the machine's last error.
class PosixFile final : public File {
 public:
  PosixFile(int fd, FileMode mode, int* last_errno) : fd_(fd), text_(mode == FileMode::kText), last_errno_(last_errno) {}
  ~PosixFile() override { ::close(fd_); }

  // Binary mode reads straight into the caller's buffer; text mode goes byte by byte through buf_.
  // An error after some bytes were produced still returns those bytes, and -1 comes only when
  // there are none.
  long Read(void* buffer, size_t count) override {
    if (!text_) return ReadRaw(buffer, count);
    auto* out = static_cast<uint8_t*>(buffer);
    size_t produced = 0;
    while (produced < count && !at_eof_) {
      uint8_t byte;
      if (!NextByte(byte)) break;
      if (byte == 0x1A) {
        // Stays set, so later reads also give 0, until Seek clears it.
        at_eof_ = true;
        break;
      }
      // A CR is dropped only when an LF follows, which takes one byte of look-ahead. Any other
      // byte is kept as pending and examined afresh on the next round: CR CR LF gives CR, then the
      // second CR pairs with the LF and gives LF.
      if (byte == '\r') {
        uint8_t next;
        if (NextByte(next)) {
          if (next == '\n') byte = '\n';
          else pending_ = next, has_pending_ = true;
        }
      }
      out[produced++] = byte;
    }
    return error_ && produced == 0 ? -1 : static_cast<long>(produced);
  }

  long Write(const void* buffer, size_t count) override {
    if (!text_) return WriteRaw(buffer, count);
    const auto* in = static_cast<const uint8_t*>(buffer);
    std::string out;
    out.reserve(count + count / 16);
    for (size_t i = 0; i < count; ++i) {
      if (in[i] == '\n') out += '\r';
      out += static_cast<char>(in[i]);
    }
    // The result counts the caller's bytes, not the translated ones: writing "a\nb" puts 4 bytes
    // in the file and returns 3.
    return WriteRaw(out.data(), out.size()) < 0 ? -1 : static_cast<long>(count);
  }

  bool Seek(int64_t position) override {
    // In text mode the descriptor is up to a buffer ahead of what the caller has read, so the
    // buffered bytes, the pending byte and the end mark belong to the old position and must go.
    has_pending_ = false;
    at_eof_ = false;
    fill_ = pos_ = 0;
    return ::lseek(fd_, position, SEEK_SET) == position || Failed();
  }

  int64_t Size() override {
    struct stat st;
    if (::fstat(fd_, &st) == 0) return st.st_size;
    Failed();
    return -1;
  }

  bool Flush() override { return ::fsync(fd_) == 0 || Failed(); }

 private:
  // Repeats read until count bytes are there or the file ends, so a short read from a pipe does
  // not look like the end. After an error it returns what it already has, and -1 only when it has
  // nothing.
  long ReadRaw(void* buffer, size_t count) {
    size_t done = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (done < count) {
      ssize_t n = ::read(fd_, out + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && done) break;
      if (n < 0) {
        Failed();
        return -1;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
  }

  long WriteRaw(const void* buffer, size_t count) {
    size_t done = 0;
    const auto* in = static_cast<const uint8_t*>(buffer);
    while (done < count) {
      ssize_t n = ::write(fd_, in + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A write of 0 bytes sets no errno; without this LastError would give the reason of some
        // earlier failure.
        if (n == 0) errno = EIO;
        Failed();
        return -1;
      }
      done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
  }

  // The next untranslated byte, the pending one first, then buf_, refilled when used up. False
  // means the end or an error; error_ tells Read which of the two it was.
  bool NextByte(uint8_t& byte) {
    if (has_pending_) {
      has_pending_ = false;
      byte = pending_;
      return true;
    }
    if (pos_ == fill_) {
      long n = ReadRaw(buf_, sizeof buf_);
      if (n < 0) error_ = true;
      if (n <= 0) return false;
      fill_ = static_cast<size_t>(n);
      pos_ = 0;
    }
    byte = buf_[pos_++];
    return true;
  }

  // Keeps errno as the machine's last error; false.
  bool Failed() {
    *last_errno_ = errno;
    return false;
  }

  int fd_;
  bool text_;
  int* last_errno_;
  uint8_t buf_[4096];
  size_t fill_ = 0, pos_ = 0;
  uint8_t pending_ = 0;
  bool has_pending_ = false, at_eof_ = false, error_ = false;
};

FileInfo InfoFrom(const struct stat& st, const std::string& path) {
  FileInfo info;
  info.exists = true;
  info.is_directory = S_ISDIR(st.st_mode);
  info.is_symlink = S_ISLNK(st.st_mode);
  info.size = static_cast<uint64_t>(st.st_size);
  // Keeps the permission bits together with set-user-ID, set-group-ID and sticky, and leaves out
  // the file type.
  info.mode = st.st_mode & 07777;
  info.links = static_cast<unsigned>(st.st_nlink);
  info.uid = st.st_uid;
  info.gid = st.st_gid;
  info.mtime = st.st_mtime;
  // access follows symbolic links, even when st came from lstat: for a link, readable and writable
  // describe its target, and both are false when the target is missing.
  info.readable = ::access(path.c_str(), R_OK) == 0;
  info.writable = ::access(path.c_str(), W_OK) == 0;
  return info;
}

}  // namespace

namespace {
// What the signal handlers leave for the editor's thread: plain data only.
volatile sig_atomic_t g_interrupt_signal = 0;
volatile sig_atomic_t g_end_signal = 0;
int g_wake_pipe[2] = {-1, -1};

void OnInterruptSignal(int) {
  g_interrupt_signal = 1;
  WakeOnSignal();
}
void OnEndSignal(int) {
  g_end_signal = 1;
  WakeOnSignal();
}

// Does nothing when the pipe exists, so both Catch functions may call it in any order. Neither end
// blocks: a handler must not hang on a full pipe, nor DrainSignalWakes on an empty one. If no pipe
// can be made both ends stay -1 and only the flags work.
void MakeWakePipe() {
  if (g_wake_pipe[0] < 0 && ::pipe2(g_wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) g_wake_pipe[0] = g_wake_pipe[1] = -1;
}
}  // namespace

void CatchInterruptSignal() {
  // The pipe comes before the handler is installed, so that the first signal already finds it.
  MakeWakePipe();
  struct sigaction sa {};
  sa.sa_handler = OnInterruptSignal;
  ::sigaction(SIGINT, &sa, nullptr);
}

void CatchEndSignals() {
  MakeWakePipe();
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGHUP, &sa, nullptr);
}

int SignalWakeFd() { return g_wake_pipe[0]; }

// Runs inside signal handlers, so it keeps to write, which is allowed there.
void WakeOnSignal() {
  if (g_wake_pipe[1] < 0) return;
  // The signal may land between a failed system call and the code that reads its errno, so the
  // handler has to leave errno as it was.
  const int saved = errno;
  const char byte = 1;
  ssize_t ignored = ::write(g_wake_pipe[1], &byte, 1);  // a full pipe already wakes
  (void)ignored;
  errno = saved;
}

// Empties the pipe until read finds nothing more; a byte left behind would make the next wait on
// SignalWakeFd return at once.
void DrainSignalWakes() {
  char buf[64];
  while (g_wake_pipe[0] >= 0 && ::read(g_wake_pipe[0], buf, sizeof buf) > 0) {
  }
}

// How long a wait may last before Ticks reaches wake_tick: -1 for no limit, 0 when the tick is
// here or past. At 100 ms the tick is 1; for wake tick 3 the sum gives (30000 + 181) / 182 = 165,
// so 65 ms are left. At 165 ms Ticks gives 3, at 164 ms still 2.
int HostMachine::MillisecondsUntil(std::optional<uint32_t> wake_tick) {
  if (!wake_tick) return -1;
  const int64_t ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  const int64_t tick = ms * 182 / 10000;
  // The difference is taken in 32 bits and read as signed, so it stays right when the tick counter
  // wraps past zero.
  const int32_t ahead = static_cast<int32_t>(*wake_tick - static_cast<uint32_t>(tick));
  if (ahead <= 0) return 0;
  // The first millisecond at which Ticks gives the wake tick.
  return static_cast<int>(((tick + ahead) * 10000 + 181) / 182 - ms);
}

void HostMachine::EndSession() {
  if (on_terminate) on_terminate();
  // Leaves without running destructors or exit handlers and without flushing stdio, so whatever
  // must be saved or restored has to happen in on_terminate.
  std::_Exit(1);
}

void HostMachine::CheckInterrupt() {
  if (g_end_signal) {
    // Cleared first, so that an on_terminate which polls for interrupts does not start EndSession
    // again.
    g_end_signal = 0;
    EndSession();
  }
  if (g_interrupt_signal) {
    g_interrupt_signal = 0;
    RaiseInterrupt();
  }
  Devices::CheckInterrupt();
}

// Matches bytes, with letter case counting; '?' takes one byte, so a multibyte UTF-8 character
// needs several. After a mismatch only the latest '*' is retried, taking one byte more each time:
// "*.txt" on "a.b.txt" fails at the first '.', goes back, and fits at the second.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

HostMachine::HostMachine() : start_(std::chrono::steady_clock::now()) {
  // A write to a pipe whose reader has gone (a printer port's FIFO, an output
  // file that is one) then fails with EPIPE and is reported as any failed
  // write; the signal's default action would end the editor without its
  // autosave.
  ::signal(SIGPIPE, SIG_IGN);
}

DateTime HostMachine::Now() { return Devices::Now(); }

// 18.2 ticks a second, in whole numbers: 1000 ms give 182000 / 10000 = 18. MillisecondsUntil
// inverts this formula, so the two must change together.
uint32_t HostMachine::Ticks() {
  auto elapsed = std::chrono::steady_clock::now() - start_;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  return static_cast<uint32_t>(ms * 182 / 10000);
}

PrinterDestination& HostMachine::Printer(int port) {
  // Keeps the index within 0 to 3 whatever is passed; port 5 means port 1. The destination is made
  // at the first use of the port.
  port &= 3;
  if (!printers_[port]) printers_[port] = MakePrinterDestination(port, printer_names_[port]);
  return *printers_[port];
}

bool HostMachine::PrinterSend(int port, uint8_t byte) {
  Printer(port).Send(byte);
  return true;
}

uint8_t HostMachine::PrinterStatus(int port) { return Printer(port).Status(); }

bool HostMachine::PrinterEndJob(int port) { return Printer(port).EndJob(); }

void HostMachine::PrinterCancelJob(int port) { Printer(port).CancelJob(); }

void HostMachine::SetPrinterDestination(int port, const std::string& destination) {
  port &= 3;
  // An unfinished job is cancelled, not carried over to the new destination, which Printer creates
  // when the port is next used.
  if (printers_[port]) printers_[port]->CancelJob();
  printers_[port].reset();
  printer_names_[port] = destination;
}

void HostMachine::ConsoleWrite(std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(1, text.data() + done, text.size() - done);
    // Output to the console is given up silently at the first failure; the caller gets no sign of
    // it.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

std::unique_ptr<File> HostMachine::Open(const std::string& path, OpenFor how, FileMode mode) {
  int flags = O_CLOEXEC;
  switch (how) {
    case OpenFor::kRead: flags |= O_RDONLY; break;
    case OpenFor::kWrite: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case OpenFor::kReadWrite: flags |= O_RDWR; break;
    case OpenFor::kAppend: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
  }
  // A FIFO without a peer would hold the editor up in open(2); opened without
  // waiting, it reads as empty, and a writer is refused (ENXIO).
  int fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
  if (fd < 0) {
    last_errno_ = errno;
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct stat st;
  // Only kRead needs this check: open itself succeeds on a directory for reading, but refuses one
  // with EISDIR for writing.
  if (how == OpenFor::kRead && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    last_errno_ = EISDIR;
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd, mode, &last_errno_);
}

// Opens, locks, then checks that the name still leads to the file locked. If a save has renamed
// another file over it meanwhile, the lock is on the old one, so the loop closes it and starts
// again.
std::unique_ptr<File> HostMachine::OpenLocked(const std::string& path, FileMode mode, bool exclusive) {
  for (;;) {
    // A FIFO under the name must not hold the editor up before it is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      last_errno_ = errno;
      return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && S_ISDIR(held.st_mode)) {
      ::close(fd);
      last_errno_ = EISDIR;
      return nullptr;
    }
    int locked;
    // A caught signal interrupts flock; the wait is then resumed, and the signal's flag is seen at
    // the next CheckInterrupt.
    while ((locked = ::flock(fd, exclusive ? LOCK_EX : LOCK_SH)) != 0 && errno == EINTR) {
    }
    // Device and inode together identify a file. When the lock was refused, or the name is gone by
    // now, this is false and the file already open is returned.
    const bool replaced = locked == 0 && ::stat(path.c_str(), &named) == 0 &&
                          (named.st_ino != held.st_ino || named.st_dev != held.st_dev);
    if (!replaced) return std::make_unique<PosixFile>(fd, mode, &last_errno_);
    ::close(fd);
  }
}

std::unique_ptr<File> HostMachine::CreateUniqueFile(const std::string& prefix, unsigned permissions, FileMode mode,
                                                    std::string* path) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    uint64_t r = static_cast<uint64_t>(entropy()) << 32 | entropy();
    // Eight base-62 digits taken from one 64-bit number; the - 1 leaves out the string's closing
    // NUL.
    for (int i = 0; i < 8; ++i, r /= sizeof kLetters - 1) name += kLetters[r % (sizeof kLetters - 1)];
    // O_EXCL makes the check for an existing name and the creation one step, so no other process
    // can slip a file in between.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
    if (fd >= 0) {
      *path = name;
      return std::make_unique<PosixFile>(fd, mode, &last_errno_);
    }
    // Only a name already taken is worth another try; a missing directory or a full disk would
    // fail the same way each time.
    if (errno != EEXIST) break;
  }
  last_errno_ = errno;
  return nullptr;
}

FileInfo HostMachine::Stat(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    last_errno_ = errno;
    return {};
  }
  return InfoFrom(st, path);
}

FileInfo HostMachine::LinkStat(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    last_errno_ = errno;
    return {};
  }
  return InfoFrom(st, path);
}

bool HostMachine::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  last_errno_ = errno;
  return false;
}

bool HostMachine::MakeDirectory(const std::string& dir) {
  if (::mkdir(dir.c_str(), 0700) == 0) return true;
  last_errno_ = errno;
  return false;
}

bool HostMachine::Link(const std::string& existing, const std::string& to) {
  if (::link(existing.c_str(), to.c_str()) == 0) return true;
  last_errno_ = errno;
  return false;
}

bool HostMachine::SetOwner(const std::string& path, unsigned uid, unsigned gid) {
  if (::chown(path.c_str(), uid, gid) == 0) return true;
  last_errno_ = errno;
  return false;
}

bool HostMachine::Remove(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  last_errno_ = errno;
  return false;
}

bool HostMachine::SyncDirectory(const std::string& dir) {
  // A rename changes the directory, not the file, so the directory itself has to be synced for the
  // new name to survive a crash.
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    last_errno_ = errno;
    return false;
  }
  bool ok = ::fsync(fd) == 0;
  if (!ok) last_errno_ = errno;
  ::close(fd);
  return ok;
}

bool HostMachine::SetPermissions(const std::string& path, unsigned mode) {
  if (::chmod(path.c_str(), mode) == 0) return true;
  last_errno_ = errno;
  return false;
}

std::string HostMachine::RealPath(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf)) return buf;
  return path;
}

std::vector<DirEntry> HostMachine::FindFiles(const std::string& pattern, uint8_t attributes) {
  std::vector<DirEntry> out;
  size_t slash = pattern.rfind('/');
  // "a/b*" searches "a", "/b*" searches "/", and "b*" the current directory. A pattern ending in a
  // slash has an empty last part, which then stands for "*".
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : pattern.substr(0, slash);
  const std::string last = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  const std::string mask = last.empty() ? std::string("*") : last;
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    last_errno_ = errno;
    return out;
  }
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == ".") continue;
    if (!WildcardMatch(mask, name) && !(name == ".." && mask == "*")) continue;
    std::string full = dir == "/" ? "/" + name : dir + "/" + name;
    struct stat st;
    // stat follows links, so a link to a directory is listed as a directory, and a link whose
    // target is missing is left out.
    if (::stat(full.c_str(), &st) != 0) continue;
    DirEntry entry;
    entry.name = name;
    entry.size = static_cast<uint64_t>(st.st_size);
    entry.mtime = st.st_mtime;
    if (S_ISDIR(st.st_mode)) entry.attributes |= kAttrDirectory;
    if (::access(full.c_str(), W_OK) != 0) entry.attributes |= kAttrReadOnly;
    if (!name.empty() && name[0] == '.' && name != "..") entry.attributes |= kAttrHidden;
    // The attributes asked for widen the result: directories and hidden names are left out unless
    // asked for, while read-only files come regardless. Since ".." is a directory, it too needs
    // kAttrDirectory.
    if ((entry.attributes & kAttrDirectory) && !(attributes & kAttrDirectory)) continue;
    if ((entry.attributes & kAttrHidden) && !(attributes & kAttrHidden)) continue;
    // Devices, sockets and FIFOs are not listed.
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
    out.push_back(std::move(entry));
  }
  ::closedir(d);
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

std::string HostMachine::CurrentDirectory() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf)) return buf;
  last_errno_ = errno;
  return ".";
}

bool HostMachine::ChangeDirectory(const std::string& dir) {
  if (::chdir(dir.c_str()) == 0) return true;
  last_errno_ = errno;
  return false;
}

std::optional<std::string> HostMachine::GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string HostMachine::ProgramPath() {
  char buf[PATH_MAX];
  // readlink writes no closing NUL, so one byte is kept free for it.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "KVCGA";
  buf[n] = 0;
  return buf;
}

uint64_t HostMachine::DiskFreeBytes(const std::string& path) {
  struct statvfs st;
  if (::statvfs(path.empty() ? "." : path.c_str(), &st) != 0) return 0;
  // f_bavail leaves out the blocks reserved for root, and is counted in units of f_frsize.
  return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

bool HostMachine::DiskProbe(int) { return true; }

std::string HostMachine::LastError() { return std::strerror(last_errno_); }

// Takes the new state from a front end and records what changed. A negative x leaves the pointer
// where it was, as script steps such as M_LEFT ask. Going from buttons 1 to 3 counts one press of
// the right button and nothing for the left, which was already held.
void HostMachine::MouseUpdate(int x, int y, int buttons) {
  if (x >= 0) {
    mouse_x_ = x;
    mouse_y_ = y;
  }
  for (int b = 0; b < 3; ++b) {
    const int bit = 1 << b;
    if ((mouse_buttons_ & bit) == (buttons & bit)) continue;
    MouseButtonInfo& info = (buttons & bit) ? mouse_presses_[b] : mouse_releases_[b];
    info.count += 1;
    info.x = mouse_x_;
    info.y = mouse_y_;
  }
  mouse_buttons_ = buttons;
}

MouseStatus HostMachine::MouseGetStatus() { return MouseStatus{mouse_buttons_, mouse_x_, mouse_y_}; }

namespace {
// Reading clears the count, so each query gives the presses or releases since the one before; the
// position of the last one stays. Button numbers outside 0 to 2 are moved to the nearest end.
MouseButtonInfo TakeButtonInfo(MouseButtonInfo* infos, int button, int held) {
  button = button < 0 ? 0 : button > 2 ? 2 : button;
  MouseButtonInfo info = infos[button];
  info.buttons = held;
  infos[button].count = 0;
  return info;
}
}  // namespace

MouseButtonInfo HostMachine::MousePressInfo(int button) { return TakeButtonInfo(mouse_presses_, button, mouse_buttons_); }

MouseButtonInfo HostMachine::MouseReleaseInfo(int button) {
  return TakeButtonInfo(mouse_releases_, button, mouse_buttons_);
}

void* HostMachine::AllocateMemory(size_t bytes) {
  // Tested in this order so that the subtraction cannot go below zero and the sum of used and new
  // bytes, which could overflow, is never formed.
  if (bytes > memory_limit_ || memory_used_ > memory_limit_ - bytes) return nullptr;
  // A header in front of the block holds its size for FreeMemory. It is as large as max_align_t,
  // not just a size_t, so that the address handed out stays aligned for ordinary types.
  auto* block = static_cast<size_t*>(std::calloc(1, bytes + sizeof(max_align_t)));
  if (!block) return nullptr;
  *block = bytes;
  memory_used_ += bytes;
  return reinterpret_cast<uint8_t*>(block) + sizeof(max_align_t);
}

void HostMachine::FreeMemory(void* block) {
  if (!block) return;
  // Steps back to the header, which is the address calloc gave and the one free needs. A pointer
  // that did not come from AllocateMemory has no header, and must not be passed.
  auto* base = reinterpret_cast<size_t*>(static_cast<uint8_t*>(block) - sizeof(max_align_t));
  memory_used_ -= *base;
  std::free(base);
}

}  // namespace kv
