// The device half of the machine: what the front ends (headless, terminal,
// window) differ in. It speaks the PC's terms: a 16 KB two-bank graphics
// memory, BIOS key words and shift state, mouse driver calls, the 18.2 Hz
// tick, the speaker, printer port bytes and status, and the console. No call
// throws; each says what it gives when it cannot do what it is asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/cells.h"

namespace kv {

// Graphics memory of video mode 6: even scan lines from offset 0, odd scan
// lines from 0x2000, 80 bytes per line, bit 7 leftmost, 1 = lit.
inline constexpr size_t kVideoMemorySize = 0x4000;
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 200;

// Where scan line y (0 to kScreenHeight - 1) starts in the graphics memory.
inline constexpr size_t ScanLineOffset(int y) { return static_cast<size_t>((y & 1) * 0x2000 + (y / 2) * 80); }

struct VideoState {
  uint8_t memory[kVideoMemorySize] = {};
  CellGrid cells;   // what each text cell shows, kept by the screen driver
  int mode = 3;     // 6 = graphics shown, 3 = text console
  int cursor_row = -1, cursor_col = -1;  // text cursor underline, -1 = none
  // Scan lines [first_written, end_written) hold every byte of memory
  // written since a front end last took them, so that showing a change
  // (a cursor blink: one line) looks at those lines only. Whoever writes
  // memory says so with Wrote.
  int first_written = 0, end_written = kScreenHeight;

  void Wrote(int first_line, int end_line) {
    if (first_line < first_written) first_written = first_line < 0 ? 0 : first_line;
    if (end_line > end_written) end_written = end_line > kScreenHeight ? kScreenHeight : end_line;
  }
  // The lines written since the last call, [first, end); empty when none.
  std::pair<int, int> TakeWritten() {
    const std::pair<int, int> lines{first_written, end_written};
    first_written = kScreenHeight;
    end_written = 0;
    return lines;
  }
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

class Devices {
 public:
  virtual ~Devices() = default;

  // --- video -------------------------------------------------------------
  // Mode 6 shows the graphics screen, mode 3 returns to the text console.
  // Setting a mode clears the graphics memory and the cells; nothing to fail.
  virtual void SetVideoMode(int mode) = 0;
  // The graphics memory and the cells; always there.
  VideoState& Video() { return video_; }

  // --- BIOS keyboard -------------------------------------------------------
  virtual bool KeyWaiting() = 0;     // the keyboard buffer is not empty
  virtual uint16_t ReadKey() = 0;    // key word: scan code << 8 | ASCII; 0 when none is waiting
  virtual uint8_t ShiftState() = 0;  // ShiftBits of the key last read, 0 before the first
  virtual bool EnhancedKeyboard() { return true; }  // the BIOS data area bit

  // --- text from outside: a paste, the desktop's input method ----------------
  // UTF-8 text that came in among the keys. It waits until it is read, before
  // the keys typed after it; KeyWaiting and ReadKey see past it to a key.
  virtual bool TextWaiting() { return false; }
  virtual std::string ReadText() { return {}; }  // "" when no text is next

  // --- mouse driver --------------------------------------------------------
  // The number of buttons, 0 without a mouse (then the other calls report
  // no button held and no press or release).
  virtual int MouseReset() = 0;
  // Shows or hides the pointer; nothing where the pointer is the system's.
  virtual void MouseShowPointer(bool /*on*/) {}
  // Where the pointer is (640x200 pixels) and the buttons held; never fails.
  virtual MouseStatus MouseGetStatus() = 0;
  // Presses (driver function 5) or releases (6) of button 0 left, 1 right, 2
  // middle since the last call; a button number out of range is taken as
  // the nearest one.
  virtual MouseButtonInfo MousePressInfo(int button) = 0;
  virtual MouseButtonInfo MouseReleaseInfo(int button) = 0;

  // --- time ----------------------------------------------------------------
  virtual uint32_t Ticks() = 0;  // the BIOS tick count, 18.2 a second, from the start; wraps
  // Lets time pass while the editor has nothing to do: shows what was drawn
  // and takes in input. Returns once input came in (at once when some is
  // waiting), a signal came, or the tick count reached wake_tick; without a
  // wake_tick only input or a signal ends it. The front ends sleep meanwhile.
  virtual void Idle(IdleReason reason, std::optional<uint32_t> wake_tick) = 0;
  virtual DateTime Now();  // the local date and time; never fails

  // --- speaker -------------------------------------------------------------
  // frequency in Hz, 0 = off; a front end without sound gives a bell or
  // nothing.
  virtual void Speaker(int frequency) = 0;

  // --- interrupt (Ctrl-C / Ctrl-Break) ---------------------------------------
  // The handler runs in the editor's own thread of control, whenever the
  // front end polls input or CheckInterrupt is called after an interrupt.
  using InterruptHandler = void (*)(void* context);
  void SetInterruptHandler(InterruptHandler handler, void* context);
  virtual void CheckInterrupt();  // delivers a pending interrupt; nothing when none is pending
  void RaiseInterrupt();          // the front end saw Ctrl-C

  // --- printer ports LPT1..LPT4 (0..3; only the two lowest bits count) ------------
  // A job's bytes go out one by one; a spooled destination keeps them until
  // PrinterEndJob hands the whole job over, so an interrupted job leaves
  // nothing half done in a queue. False on a time-out; a destination that
  // cannot take the byte keeps it and shows the error in PrinterStatus.
  virtual bool PrinterSend(int port, uint8_t byte) = 0;
  // 0x80 not busy, 0x20 paper out, 0x08 error (a write or a hand-over that
  // failed); a destination that tells nothing reads ready.
  virtual uint8_t PrinterStatus(int port) = 0;
  // The job is complete. False when the destination refuses it: the job is
  // kept and the next call offers it again.
  virtual bool PrinterEndJob(int /*port*/) { return true; }
  // The job was interrupted: what is held of it is dropped.
  virtual void PrinterCancelJob(int /*port*/) {}
  // Where the port sends its bytes (platform/printer_destinations.h); an
  // empty text keeps the default. One that cannot be used shows in the
  // port's status once it is written to.
  virtual void SetPrinterDestination(int /*port*/, const std::string& /*destination*/) {}

  // --- the desktop's clipboard ---------------------------------------------------
  // Text the user copied (UTF-8), for other programs to paste; nothing where
  // the front end has no clipboard to give it to.
  virtual void PutOnClipboard(std::string_view /*utf8*/) {}

  // --- console before the graphics starts and after it ends ---------------------
  // What cannot be written is dropped.
  virtual void ConsoleWrite(std::string_view text) = 0;

 protected:
  VideoState video_;
  InterruptHandler interrupt_handler_ = nullptr;
  void* interrupt_context_ = nullptr;
  volatile int interrupt_pending_ = 0;
};

}  // namespace kv
