// The parts of the machine that every front end shares on Linux: files,
// directories, environment, memory, the clock and the printer ports.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/machine.h"
#include "platform/printer_destinations.h"

namespace kv {

class HostMachine : public Machine {
 public:
  HostMachine();

  DateTime Now() override;
  uint32_t Ticks() override;
  void CheckInterrupt() override;  // also delivers a caught SIGINT and ends the session on SIGTERM/SIGHUP

  bool PrinterSend(int port, uint8_t byte) override;
  uint8_t PrinterStatus(int port) override;
  bool PrinterEndJob(int port) override;
  void PrinterCancelJob(int port) override;
  void SetPrinterDestination(int port, const std::string& destination) override;
  void ConsoleWrite(std::string_view text) override;

  std::unique_ptr<File> Open(const std::string& path, OpenFor how, FileMode mode) override;
  std::unique_ptr<File> OpenLocked(const std::string& path, FileMode mode, bool exclusive) override;
  std::unique_ptr<File> CreateUniqueFile(const std::string& prefix, unsigned permissions, FileMode mode,
                                         std::string* path) override;
  FileInfo Stat(const std::string& path) override;
  FileInfo LinkStat(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Link(const std::string& existing, const std::string& to) override;
  bool SetOwner(const std::string& path, unsigned uid, unsigned gid) override;
  bool Remove(const std::string& path) override;
  bool MakeDirectory(const std::string& dir) override;
  bool SyncDirectory(const std::string& dir) override;
  bool SetPermissions(const std::string& path, unsigned mode) override;
  std::string RealPath(const std::string& path) override;
  std::vector<DirEntry> FindFiles(const std::string& pattern, uint8_t attributes) override;
  std::string CurrentDirectory() override;
  bool ChangeDirectory(const std::string& dir) override;
  std::optional<std::string> GetEnv(const std::string& name) override;
  std::string ProgramPath() override;
  uint64_t DiskFreeBytes(const std::string& path) override;
  bool DiskProbe(int drive) override;
  std::string LastError() override;

  void* AllocateMemory(size_t bytes) override;
  void FreeMemory(void* block) override;

  // The mouse driver, fed by the front end with where the pointer is and
  // which buttons are held; it counts presses and releases per button.
  int MouseReset() override { return 3; }
  MouseStatus MouseGetStatus() override;
  MouseButtonInfo MousePressInfo(int button) override;
  MouseButtonInfo MouseReleaseInfo(int button) override;

  // Limit what AllocateMemory hands out in total (for trying short memory).
  void SetMemoryLimit(size_t bytes) { memory_limit_ = bytes; }

  // Runs when the session is ending at once (hang-up, SIGTERM, the window
  // closed): the editor writes what must not be lost.
  std::function<void()> on_terminate;

 protected:
  // A SIGTERM or SIGHUP came (CheckInterrupt finds it, so a command that
  // only polls for Ctrl-C still ends): on_terminate, then the process ends.
  virtual void EndSession();

  // How long Idle may sleep until the tick count reaches wake_tick (0: it
  // has), -1 for as long as no input comes.
  int MillisecondsUntil(std::optional<uint32_t> wake_tick);

  // x, y in the 640x200 space; buttons: bit 0 left, 1 right, 2 middle. A
  // negative x keeps the pointer where it is.
  void MouseUpdate(int x, int y, int buttons);
  PrinterDestination& Printer(int port);

  std::chrono::steady_clock::time_point start_;
  int mouse_x_ = 0, mouse_y_ = 0, mouse_buttons_ = 0;
  MouseButtonInfo mouse_presses_[3], mouse_releases_[3];
  std::string printer_names_[4];
  std::unique_ptr<PrinterDestination> printers_[4];
  size_t memory_limit_ = SIZE_MAX;
  size_t memory_used_ = 0;
  int last_errno_ = 0;
};

// SIGINT from outside (kill -INT, a Ctrl-C the front end did not read as a
// key): caught, and delivered as the machine's interrupt by CheckInterrupt.
void CatchInterruptSignal();
// SIGTERM and SIGHUP: the session is to end, at the next CheckInterrupt.
void CatchEndSignals();
// Readable once one of the signals above has come (or one whose handler
// calls WakeOnSignal), so that a front end asleep in poll wakes for it; -1
// before either Catch call. DrainSignalWakes empties it.
int SignalWakeFd();
void WakeOnSignal();  // async-signal-safe
void DrainSignalWakes();

// '*' and '?' matching of one file name, as the directory search does it.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace kv
