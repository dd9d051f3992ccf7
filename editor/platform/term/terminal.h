// The editor in a UTF-8 terminal: the screen's cells as characters (hanzi as
// double-width ones), keys and SGR mouse reports as PC key words and mouse
// driver events. Whatever width the terminal gives the symbols of ambiguous
// width (it is asked at start), each cell lands in its own column.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>

#include "platform/host_machine.h"
#include "platform/input_queue.h"
#include "platform/term/term_keys.h"
#include "platform/term/term_paint.h"

namespace kv {

class TerminalMachine : public HostMachine {
 public:
  // false when standard input or output is not a terminal.
  static bool Available();
  TerminalMachine();
  ~TerminalMachine() override;

  void SetVideoMode(int mode) override;
  bool KeyWaiting() override;
  uint16_t ReadKey() override;
  bool TextWaiting() override;
  std::string ReadText() override;
  uint8_t ShiftState() override { return shift_; }

  void Idle(IdleReason reason, std::optional<uint32_t> wake_tick) override;
  void Speaker(int frequency) override;
  // OSC 52, which tmux (set-clipboard on) and xterm (SetSelection allowed)
  // take for the desktop's clipboard.
  void PutOnClipboard(std::string_view utf8) override;
  void ConsoleWrite(std::string_view text) override;
  void CheckInterrupt() override;  // also ends the session when the terminal went away

 protected:
  void EndSession() override;

 private:
  void EnterScreen();
  void LeaveScreen();
  void ProbeAmbiguousWidth();
  // Waits up to timeout_ms (-1: no limit) for input or a signal, and takes
  // in what came.
  void ReadInput(int timeout_ms);
  void Render();
  void ShowTooSmall();
  void HandleSignals();

  bool screen_active_ = false;
  TermKeyParser parser_;
  InputQueue input_;
  uint8_t shift_ = 0;
  TermPainter painter_;
  std::string output_;  // the bytes of one Render, kept for the next
  bool size_known_ = false;
  bool too_small_shown_ = false;
  int rows_ = 0, cols_ = 0;
  bool beeping_ = false;
  bool width_probed_ = false;
  bool cursor_reported_ = false;
  bool ambiguous_wide_ = false;  // until the terminal says otherwise, as most draw them
  bool ending_ = false;
  std::chrono::steady_clock::time_point last_input_;
};

}  // namespace kv
