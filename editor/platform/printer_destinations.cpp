#include "platform/printer_destinations.h"

#include <fcntl.h>
#include <signal.h>
#include <linux/lp.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace kv {
namespace {

constexpr uint8_t kReady = 0x90;    // not busy, selected
constexpr uint8_t kIoError = 0x08;
constexpr size_t kChunk = 8192;

// Writes what is pending to fd; false (keeping the rest) on a failure.
bool WritePending(int fd, std::string& pending) {
  size_t done = 0;
  while (done < pending.size()) {
    const ssize_t n = ::write(fd, pending.data() + done, pending.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      pending.erase(0, done);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  pending.clear();
  return true;
}

// A device or a file, written as the job goes.
class DeviceDestination final : public PrinterDestination {
 public:
  explicit DeviceDestination(std::string path) : path_(std::move(path)) {}
  ~DeviceDestination() override { Close(); }

  void Send(uint8_t byte) override {
    pending_ += static_cast<char>(byte);
    if (pending_.size() >= kChunk && !failed_) Flush();
  }

  uint8_t Status() override {
    if (!Flush()) return kIoError;
    // A parallel or USB printer says what it is doing; the status register
    // has the error and acknowledge lines inverted against the PC's byte.
    int reg = 0;
    if (::ioctl(fd_, LPGETSTATUS, &reg) == 0) return static_cast<uint8_t>((reg & 0xF8) ^ 0x48);
    return kReady;
  }

  bool EndJob() override {
    if (!Flush()) return false;
    Close();
    return true;
  }

  // A printer has what it was sent before the interruption, as from a port.
  void CancelJob() override {
    Flush();
    pending_.clear();
    Close();
  }

 private:
  bool Open() {
    if (fd_ >= 0) return true;
    // A missing device is not made into a file.
    const bool device = path_.rfind("/dev/", 0) == 0;
    // A FIFO without a reader would hold the job up in open(2): opened
    // without waiting it is refused (ENXIO) until a reader comes. A printer
    // device is opened as it is, so that its driver may refuse it.
    struct stat st;
    const bool fifo = ::stat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | (device ? 0 : O_CREAT | O_APPEND) | (fifo ? O_NONBLOCK : 0),
                 0666);
    if (fd_ >= 0 && fifo) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    return fd_ >= 0;
  }
  bool Flush() {
    failed_ = !Open() || !WritePending(fd_, pending_);
    return !failed_;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::string path_;
  std::string pending_;
  int fd_ = -1;
  bool failed_ = false;
};

// A queue of the spooler: the job waits in an unnamed temporary file.
class SpoolerDestination final : public PrinterDestination {
 public:
  SpoolerDestination(std::string queue, std::chrono::milliseconds hand_over_limit)
      : queue_(std::move(queue)), hand_over_limit_(hand_over_limit) {}
  ~SpoolerDestination() override { CancelJob(); }

  void Send(uint8_t byte) override {
    pending_ += static_cast<char>(byte);
    if (pending_.size() >= kChunk) Spool();
  }

  uint8_t Status() override { return refused_ || !Spool() ? kIoError : kReady; }

  bool EndJob() override {
    if (!Spool()) return false;
    if (fd_ < 0) return true;  // nothing was printed
    refused_ = !HandOver();
    if (refused_) return false;
    CancelJob();
    return true;
  }

  void CancelJob() override {
    pending_.clear();
    refused_ = false;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  bool Spool() {
    if (pending_.empty()) return true;
    if (fd_ < 0) {
      const char* dir = std::getenv("TMPDIR");
      std::string name = std::string(dir && *dir ? dir : "/tmp") + "/kvcga-print.XXXXXX";
      fd_ = ::mkostemp(name.data(), O_CLOEXEC);
      if (fd_ < 0) return false;
      ::unlink(name.c_str());
    }
    return WritePending(fd_, pending_);
  }

  // lp reads the job from its standard input; its messages go nowhere, so
  // they never reach the screen.
  bool HandOver() {
    if (::lseek(fd_, 0, SEEK_SET) != 0) return false;
    std::vector<std::string> args = {"lp", "-s", "-o", "raw"};
    if (!queue_.empty()) args.insert(args.end(), {"-d", queue_});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd_, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // lp gets the signals' default actions the editor does not keep.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "lp", &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return false;
    // A spooler that takes the job but never answers would hold the editor
    // up as long as lp waits (minutes): lp is given up after the limit, or
    // at once when a signal (a hang-up, the end of the session) comes, and
    // the job counts as refused, to be handed over again or dropped.
    const auto deadline = std::chrono::steady_clock::now() + hand_over_limit_;
    int status = 0;
    for (;;) {
      const pid_t ended = ::waitpid(pid, &status, WNOHANG);
      if (ended == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      if (ended < 0 && errno != EINTR) return false;
      const timespec step{0, 20'000'000};
      const bool signalled = ended < 0 || ::nanosleep(&step, nullptr) != 0;
      if (signalled || std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return false;
      }
    }
  }

  std::string queue_;
  std::chrono::milliseconds hand_over_limit_;
  std::string pending_;
  int fd_ = -1;
  bool refused_ = false;
};

constexpr const char kSpoolerPrefix[] = "cups:";

}  // namespace

std::string DefaultPrinterDestination(int port) {
  static const char* const kDefaults[4] = {kSpoolerPrefix, "/dev/usb/lp0", "/dev/lp0", "/dev/lp1"};
  return kDefaults[port & 3];
}

std::unique_ptr<PrinterDestination> MakePrinterDestination(int port, const std::string& text,
                                                           std::chrono::milliseconds hand_over_limit) {
  const std::string name = text.empty() ? DefaultPrinterDestination(port) : text;
  if (name.rfind(kSpoolerPrefix, 0) == 0)
    return std::make_unique<SpoolerDestination>(name.substr(sizeof kSpoolerPrefix - 1), hand_over_limit);
  return std::make_unique<DeviceDestination>(name);
}

}  // namespace kv
