// The editor in a desktop window: the 640x200 frame with each scan line
// doubled and an integer scale, SDL key events as PC key words, the mouse in
// the 640x200 space and the speaker as a square wave.
#pragma once

#include <SDL.h>

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/host_machine.h"
#include "platform/input_queue.h"
#include "platform/sdl/sdl_keys.h"

namespace kv {

class SdlMachine : public HostMachine {
 public:
  // nullptr (with the reason on stderr) when SDL or the window cannot start.
  // scale 0: the largest that fits the screen.
  static std::unique_ptr<SdlMachine> Create(int scale);
  ~SdlMachine() override;

  void SetVideoMode(int mode) override;
  bool KeyWaiting() override;
  uint16_t ReadKey() override;
  bool TextWaiting() override;
  std::string ReadText() override;
  uint8_t ShiftState() override { return shift_; }

  void Idle(IdleReason reason, std::optional<uint32_t> wake_tick) override;
  void Speaker(int frequency) override;
  void PutOnClipboard(std::string_view utf8) override;  // SDL's clipboard: the desktop's

 protected:
  void EndSession() override { CloseNow(1); }

 private:
  SdlMachine() = default;
  bool Open(int scale);
  void OpenAudio();
  void PumpEvents(int timeout_ms);
  void HandleEvent(const SDL_Event& e);
  void PasteClipboard();
  // Shows what changed in the frame since it was last shown: the lines and
  // columns that differ, or everything after the window changed.
  void Present();
  void DrawFrameArea(SDL_Surface* surface, int first_line, int end_line, int first_byte, int end_byte);
  SDL_Rect DrawnArea(int first_line, int end_line, int first_byte, int end_byte) const;
  void PlaceTextInput();
  SDL_Rect FrameRect(int out_w, int out_h) const;
  static int WakeOnSignals(void* self);
  void MouseAt(int x, int y, int buttons);
  [[noreturn]] void CloseNow(int status);
  void DumpFrame() const;
  static void AudioCallback(void* self, Uint8* stream, int len);

  SDL_Window* window_ = nullptr;
  // On X11: the window's connection to the server, which small changes go
  // over as image requests (sdl_machine.cpp).
  struct X11Link;
  std::unique_ptr<X11Link> x11_;
  // Where the frame was drawn into the window's surface, and for each
  // column of that surface the frame's pixel column (rebuilt with the size).
  SDL_Rect frame_rect_{};
  std::vector<int> source_x_;
  SDL_AudioDeviceID audio_ = 0;
  bool audio_failed_ = false;  // no sound device: not asked again
  uint32_t wake_event_ = 0;    // pushed when a signal came
  int audio_rate_ = 0;
  double audio_phase_ = 0;
  std::atomic<int> frequency_{0};

  SdlKeyTranslator translator_;
  InputQueue input_;
  // The last event was a key pressed: a text event right after it is that
  // key's own text, not text from outside.
  bool key_typed_text_ = false;
  int input_row_ = -2, input_col_ = -2;  // the cursor cell the input method was told of
  uint8_t shift_ = 0;

  uint8_t shown_[kVideoMemorySize] = {};
  bool shown_valid_ = false;
  int64_t last_pump_ms_ = 0;
  std::string dump_dir_;  // KV_SDL_DUMP: where the shown frame is written
};

}  // namespace kv
