// The scripted front end: no window and no terminal. Keys come from a script,
// time is a virtual clock, and screens are written out as PBM pictures and
// text dumps. The tests drive the editor through it.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/host_machine.h"
#include "platform/input_queue.h"

namespace kv {

// One step of a key script.
// Keys, waits, screens and mouse steps are taken while the editor waits for
// a key, so that no pause swallows them; an interrupt comes at the editor's
// next poll of any kind, and a delay key at its next Delay.
struct ScriptStep {
  enum Kind { kKey, kInterrupt, kWait, kScreen, kMouse, kDelayKey, kText } kind = kKey;
  uint16_t word = 0;     // kKey, kDelayKey: BIOS key word
  uint8_t shift = 0;     // kKey, kDelayKey: shift state
  int ticks = 0;         // kWait
  std::string name;      // kScreen; kDelayKey: the token; kText: the text (UTF-8)
  // kMouse: move to (x, y), then set the buttons held (bit 0 left, 1 right, 2 middle)
  int x = 0, y = 0, buttons = 0;
};

// A key step: the BIOS key word and the shift state held.
ScriptStep ScriptKey(uint16_t word, uint8_t shift = 0);

// Parses a script; on an unreadable token returns false and names it in *error.
bool ParseKeyScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* error);

class HeadlessMachine : public HostMachine {
 public:
  HeadlessMachine(std::vector<ScriptStep> steps, std::string dump_dir);

  void SetVideoMode(int mode) override;
  bool KeyWaiting() override;
  uint16_t ReadKey() override;
  bool TextWaiting() override;
  std::string ReadText() override;
  void CheckInterrupt() override;  // also delivers an interrupt that is next in the script
  uint8_t ShiftState() override { return shift_; }

  uint32_t Ticks() override { return ticks_; }
  void Idle(IdleReason reason, std::optional<uint32_t> wake_tick) override;
  DateTime Now() override;
  void Speaker(int frequency) override;
  // Kept, and written to DIR/clipboard.txt.
  void PutOnClipboard(std::string_view utf8) override;
  const std::string& Clipboard() const { return clipboard_; }

  // Writes DIR/NAME.pbm, DIR/NAME.txt and DIR/NAME.attr.
  void DumpScreen(const std::string& name);
  // The screen rows as text, one line each, trailing blanks removed.
  std::string ScreenText() const;
  // "cursor ROW COL" (or "cursor none"), then one line of 80 characters a
  // screen row: '#' for a cell shown in reverse video, '.' for the others.
  std::string ScreenAttributes() const;

  // Called when the editor waits for input and the script is used up. By
  // default: dump "final", say so on stderr and end the process with status 3.
  std::function<void()> on_script_end;
  // Called when the editor waits for a key while the script's next step is a
  // key for a Delay, which can then never come. By default: dump "final",
  // name the step on stderr and end the process with status 4.
  std::function<void(const std::string& step)> on_script_out_of_step;
  // Every speaker change: "tick on FREQ" / "tick off".
  const std::vector<std::string>& SpeakerLog() const { return speaker_log_; }
  bool ScriptDone() const { return steps_.empty(); }

 private:
  void Step();
  std::deque<ScriptStep> steps_;
  std::string dump_dir_;
  InputQueue input_;
  uint8_t shift_ = 0;
  uint32_t ticks_ = 0;
  std::vector<std::string> speaker_log_;
  std::string clipboard_;
};

}  // namespace kv
