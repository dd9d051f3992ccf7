// The one interface between the editor and the machine it runs on. It speaks
// the PC's terms: BIOS key words and shift state, mouse driver calls, a 16 KB
// two-bank graphics memory, the 18.2 Hz tick, printer port bytes and status.
// Each front end (headless, terminal, window) implements the device calls;
// files, directories and memory are shared by all of them (HostMachine).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cells.h"

namespace kv {

// Graphics memory of video mode 6: even scan lines from offset 0, odd scan
// lines from 0x2000, 80 bytes per line, bit 7 leftmost, 1 = lit.
inline constexpr size_t kVideoMemorySize = 0x4000;
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 200;

struct VideoState {
  uint8_t memory[kVideoMemorySize] = {};
  CellGrid cells;   // what each text cell shows, kept by the screen driver
  int mode = 3;     // 6 = graphics shown, 3 = text console
  int cursor_row = -1, cursor_col = -1;  // text cursor underline, -1 = none
};

// BIOS shift-state bits.
enum ShiftBits : uint8_t {
  kShiftRight = 0x01,
  kShiftLeft = 0x02,
  kShiftCtrl = 0x04,
  kShiftAlt = 0x08,
};

struct MouseStatus {
  int buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
  int x = 0, y = 0;
};

struct MouseButtonInfo {
  int buttons = 0;  // current button status
  int count = 0;    // presses (or releases) since the last call, then reset
  int x = 0, y = 0; // position of the last press (or release)
};

struct DateTime {
  int year, month, day, weekday;  // weekday 0 = Sunday
  int hour, minute, second;
};

// Why the editor is idle: waiting in the key loop (input may arrive), or
// sitting out a timed delay (scripted input never ends one).
enum class IdleReason { kKeyLoop, kDelay };

enum class FileMode { kText, kBinary };
enum class OpenFor { kRead, kWrite /* create or truncate */, kReadWrite, kAppend };

// An open file. Text mode turns CR LF into LF and stops at 0x1A on reading,
// and writes LF as CR LF. A failed call leaves its reason in the LastError
// of the machine that opened the file, which the file must not outlive.
class File {
 public:
  virtual ~File() = default;
  virtual long Read(void* buffer, size_t count) = 0;         // bytes read, -1 error
  virtual long Write(const void* buffer, size_t count) = 0;  // bytes written, -1 error
  virtual bool Seek(int64_t position) = 0;                   // from the start
  virtual int64_t Size() = 0;
  virtual bool Flush() = 0;  // to the disk (fsync), false on failure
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

class Machine {
 public:
  virtual ~Machine() = default;

  // --- video -------------------------------------------------------------
  // Mode 6 shows the graphics screen, mode 3 returns to the text console.
  // Setting a mode clears the graphics memory and the cells.
  virtual void SetVideoMode(int mode) = 0;
  VideoState& Video() { return video_; }

  // --- BIOS keyboard -------------------------------------------------------
  virtual bool KeyWaiting() = 0;     // the keyboard buffer is not empty
  virtual uint16_t ReadKey() = 0;    // key word: scan code << 8 | ASCII; 0 if none
  virtual uint8_t ShiftState() = 0;  // ShiftBits of the key last read
  virtual bool EnhancedKeyboard() { return true; }  // the BIOS data area bit

  // --- mouse driver --------------------------------------------------------
  virtual int MouseReset() = 0;  // number of buttons, 0 without a mouse
  virtual void MouseShowPointer(bool /*on*/) {}
  virtual MouseStatus MouseGetStatus() = 0;
  virtual MouseButtonInfo MousePressInfo(int button) = 0;    // driver function 5
  virtual MouseButtonInfo MouseReleaseInfo(int button) = 0;  // driver function 6

  // --- time ----------------------------------------------------------------
  virtual uint32_t Ticks() = 0;  // the BIOS tick count, 18.2 a second
  // Lets time pass while the editor has nothing to do: shows what was drawn
  // and takes in input. Returns once input came in (at once when some is
  // waiting), a signal came, or the tick count reached wake_tick; without a
  // wake_tick only input or a signal ends it. The front ends sleep meanwhile.
  virtual void Idle(IdleReason reason, std::optional<uint32_t> wake_tick) = 0;
  virtual DateTime Now();

  // --- speaker -------------------------------------------------------------
  virtual void Speaker(int frequency) = 0;  // 0 = off

  // --- interrupt (Ctrl-C / Ctrl-Break) ---------------------------------------
  // The handler runs in the editor's own thread of control, whenever the
  // front end polls input or CheckInterrupt is called after an interrupt.
  using InterruptHandler = void (*)(void* context);
  void SetInterruptHandler(InterruptHandler handler, void* context);
  virtual void CheckInterrupt();  // delivers a pending interrupt
  void RaiseInterrupt();          // the front end saw Ctrl-C

  // --- printer ports LPT1..LPT4 (0..3) ----------------------------------------
  virtual bool PrinterSend(int port, uint8_t byte) = 0;  // false on time-out
  virtual uint8_t PrinterStatus(int port) = 0;           // 0x80 not busy, 0x20 paper out, 0x08 error

  // --- console before the graphics starts and after it ends ---------------------
  virtual void ConsoleWrite(std::string_view text) = 0;

  // --- files and directories --------------------------------------------------
  virtual std::unique_ptr<File> Open(const std::string& path, OpenFor how, FileMode mode) = 0;
  // Opens an existing file for reading and waits until no other process
  // holds a conflicting lock on it: a shared lock waits only for exclusive
  // ones, an exclusive lock for any. Should another file take the name while
  // it waits (a save renamed a new file over it), that one is opened and
  // waited for instead. The locks are advisory: they hold back only those
  // who ask for one. The lock goes when the File is closed; where the
  // filesystem keeps no locks the file is opened without one.
  virtual std::unique_ptr<File> OpenLocked(const std::string& path, FileMode mode, bool exclusive) = 0;
  // Creates a new file, open for writing, whose name is prefix followed by
  // characters chosen so that no existing file is ever opened: the creation
  // fails rather than open a file of that name. permissions are given as to
  // any new file (the process's file mode mask applies). *path gets the name.
  virtual std::unique_ptr<File> CreateUniqueFile(const std::string& prefix, unsigned permissions, FileMode mode,
                                                 std::string* path) = 0;
  virtual FileInfo Stat(const std::string& path) = 0;  // follows symbolic links
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // Gives the file existing a second name; fails when to exists or the
  // filesystem has no hard links.
  virtual bool Link(const std::string& existing, const std::string& to) = 0;
  // Gives the file to the owner and group (only root may give it to another
  // owner; an owner may give it to a group of its own).
  virtual bool SetOwner(const std::string& path, unsigned uid, unsigned gid) = 0;
  virtual bool Remove(const std::string& path) = 0;
  virtual bool SyncDirectory(const std::string& dir) = 0;
  virtual bool SetPermissions(const std::string& path, unsigned mode) = 0;
  virtual std::string RealPath(const std::string& path) = 0;  // links resolved; path itself if it fails
  virtual FileInfo LinkStat(const std::string& path) = 0;     // does not follow a final link
  // Entries of the directory part of pattern whose names match its last part
  // ('*' and '?'), with the attributes asked for (directories only when
  // kAttrDirectory is asked). "." is never returned; ".." is.
  virtual std::vector<DirEntry> FindFiles(const std::string& pattern, uint8_t attributes) = 0;
  virtual std::string CurrentDirectory() = 0;
  virtual bool ChangeDirectory(const std::string& dir) = 0;
  virtual std::optional<std::string> GetEnv(const std::string& name) = 0;
  virtual std::string ProgramPath() = 0;  // the running executable
  virtual uint64_t DiskFreeBytes(const std::string& path) = 0;
  virtual bool DiskProbe(int drive) = 0;  // a diskette drive answers
  virtual std::string LastError() = 0;    // text of the last failed file call

  // --- memory blocks ------------------------------------------------------------
  // nullptr when the machine has no more to give.
  virtual void* AllocateMemory(size_t bytes) = 0;
  virtual void FreeMemory(void* block) = 0;

 protected:
  VideoState video_;
  InterruptHandler interrupt_handler_ = nullptr;
  void* interrupt_context_ = nullptr;
  volatile int interrupt_pending_ = 0;
};

}  // namespace kv
