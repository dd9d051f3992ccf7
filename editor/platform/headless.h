// The scripted front end: no window and no terminal. Keys come from a script,
// time is a virtual clock, and screens are written out as PBM pictures and
// text dumps. The tests drive the editor through it.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/host_machine.h"

namespace kv {

// One step of a key script.
struct ScriptStep {
  enum Kind { kKey, kInterrupt, kWait, kScreen, kMouse } kind = kKey;
  uint16_t word = 0;     // kKey: BIOS key word
  uint8_t shift = 0;     // kKey: shift state
  int ticks = 0;         // kWait
  std::string name;      // kScreen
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
  uint8_t ShiftState() override { return shift_; }

  uint32_t Ticks() override { return ticks_; }
  void Idle(IdleReason reason) override;
  DateTime Now() override;
  void Speaker(int frequency) override;

  // Writes DIR/NAME.pbm and DIR/NAME.txt.
  void DumpScreen(const std::string& name);
  // The screen rows as text, one line each, trailing blanks removed.
  std::string ScreenText() const;

  // Called when the editor waits for input and the script is used up. By
  // default: dump "final", say so on stderr and end the process with status 3.
  std::function<void()> on_script_end;
  // Every speaker change: "tick on FREQ" / "tick off".
  const std::vector<std::string>& SpeakerLog() const { return speaker_log_; }
  bool ScriptDone() const { return steps_.empty(); }

 private:
  void Step();
  std::deque<ScriptStep> steps_;
  std::string dump_dir_;
  std::deque<std::pair<uint16_t, uint8_t>> keys_;
  uint8_t shift_ = 0;
  uint32_t ticks_ = 0;
  std::vector<std::string> speaker_log_;
};

}  // namespace kv
