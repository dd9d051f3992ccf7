#include "platform/printer_destinations.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | (device ? 0 : O_CREAT | O_APPEND), 0666);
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
  explicit SpoolerDestination(std::string queue) : queue_(std::move(queue)) {}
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
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "lp", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
      if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string queue_;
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

std::unique_ptr<PrinterDestination> MakePrinterDestination(int port, const std::string& text) {
  const std::string name = text.empty() ? DefaultPrinterDestination(port) : text;
  if (name.rfind(kSpoolerPrefix, 0) == 0)
    return std::make_unique<SpoolerDestination>(name.substr(sizeof kSpoolerPrefix - 1));
  return std::make_unique<DeviceDestination>(name);
}

}  // namespace kv
