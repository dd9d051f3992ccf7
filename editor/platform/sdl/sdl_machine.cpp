#include "platform/sdl/sdl_machine.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/charset.h"
#include "platform/front_ends.h"

#ifdef KV_SDL_X11
// Last: they bring Xlib's names, macros among them.
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#endif

namespace kv {
namespace {

constexpr int kFrameW = kScreenWidth, kFrameH = kScreenHeight * 2;  // scan lines doubled
constexpr uint32_t kLit = 0xFFF2EAD2, kDark = 0xFF14181E, kBorder = 0xFF000000;
constexpr int kBeepAmplitude = 2500;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool HasEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// False when there is no display to open. Only a real display will do: SDL
// would otherwise fall back to drawing off screen.
bool PrepareSdl() {
  std::string drivers;
  if (HasEnv("DISPLAY")) drivers = "x11";
  if (HasEnv("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  if (drivers.empty() && !HasEnv("SDL_VIDEODRIVER")) return false;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());  // SDL_VIDEODRIVER, when set, still decides
  // The editor's own handlers see SIGINT (its interrupt) and SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The frame goes to the window as pixels of its own surface (shared memory
  // on X11), not through a renderer: no GL threads, and a change updates
  // only its own part of the window.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A close request is the editor's to handle (it may be Alt+F4, see below).
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out << bytes;
    if (!out) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

// SDL's update of the window surface on X11 waits for the server's answer
// before it returns, so a cursor blink would wake the editor twice: for the
// blink and for the answer. A change of up to kMaxSentPixels goes to the
// server as image requests on the window's own connection instead, which
// carry the pixels with them and need no answer; a larger one (scrolling a
// page, say) goes through SDL's shared memory, which moves it faster.
#ifdef KV_SDL_X11
struct SdlMachine::X11Link {
  static constexpr long kMaxSentPixels = 64 * 1024;

  Display* display = nullptr;
  ::Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  XImage* image = nullptr;  // over the window surface's pixels, which stay SDL's

  ~X11Link() {
    ForgetImage();
    if (gc) XFreeGC(display, gc);
  }
  static std::unique_ptr<X11Link> Open(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    auto link = std::make_unique<X11Link>();
    link->display = info.info.x11.display;
    link->window = info.info.x11.window;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(link->display, link->window, &attributes)) return nullptr;
    link->visual = attributes.visual;
    link->depth = attributes.depth;
    link->gc = XCreateGC(link->display, link->window, 0, nullptr);
    return link;
  }
  void ForgetImage() {
    if (!image) return;
    image->data = nullptr;
    XDestroyImage(image);
    image = nullptr;
  }
  // False when the change is too large or the surface's pixels are not laid
  // out as the server takes them: SDL then sends it.
  bool Send(SDL_Surface* surface, const SDL_Rect* rects, int count) {
    long pixels = 0;
    for (int i = 0; i < count; ++i) pixels += static_cast<long>(rects[i].w) * rects[i].h;
    if (pixels > kMaxSentPixels || !gc) return false;
    if (!image || image->data != surface->pixels || image->width != surface->w || image->height != surface->h ||
        image->bytes_per_line != surface->pitch) {
      ForgetImage();
      image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                           static_cast<char*>(surface->pixels), static_cast<unsigned>(surface->w),
                           static_cast<unsigned>(surface->h), 32, surface->pitch);
      if (!image) return false;
      image->byte_order = LSBFirst;  // the surface's, on this little-endian machine
    }
    if (image->bits_per_pixel != surface->format->BitsPerPixel) return false;
    for (int i = 0; i < count; ++i) {
      const SDL_Rect& r = rects[i];
      if (r.w > 0 && r.h > 0)
        XPutImage(display, window, gc, image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
    }
    XFlush(display);
    return true;
  }
};
#else
struct SdlMachine::X11Link {
  static std::unique_ptr<X11Link> Open(SDL_Window*) { return nullptr; }
  bool Send(SDL_Surface*, const SDL_Rect*, int) { return false; }
};
#endif

std::unique_ptr<SdlMachine> SdlMachine::Create(int scale) {
  std::unique_ptr<SdlMachine> m(new SdlMachine());
  if (!m->Open(scale)) return nullptr;
  return m;
}

bool SdlMachine::Open(int scale) {
  if (!PrepareSdl()) {
    std::fprintf(stderr, "KVCGA: no window: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
    return false;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "KVCGA: no window: %s\n", SDL_GetError());
    return false;
  }
  if (scale <= 0) {
    SDL_Rect usable{0, 0, kFrameW, kFrameH};
    SDL_GetDisplayUsableBounds(0, &usable);
    // Room for the window's title bar and frame.
    scale = std::min(usable.w / kFrameW, (usable.h - 64) / kFrameH);
    if (scale < 1) scale = 1;
  }
  window_ = SDL_CreateWindow("KVCGA", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kFrameW * scale,
                             kFrameH * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!window_) {
    std::fprintf(stderr, "KVCGA: no window: %s\n", SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kFrameW / 4, kFrameH / 4);
  x11_ = X11Link::Open(window_);
  // Keys are read as scancodes; text events bring what the desktop's input
  // method makes of the keys it takes.
  SDL_StartTextInput();

  CatchInterruptSignal();
  CatchEndSignals();
  // A signal must end a sleep in SDL's wait for events: a thread of its own
  // turns the wake-up into an event.
  wake_event_ = SDL_RegisterEvents(1);
  if (wake_event_ != static_cast<uint32_t>(-1) && SignalWakeFd() >= 0) {
    if (SDL_Thread* t = SDL_CreateThread(WakeOnSignals, "signals", this)) SDL_DetachThread(t);
  }
  if (auto dir = GetEnv("KV_SDL_DUMP")) dump_dir_ = *dir;
  return true;
}

int SdlMachine::WakeOnSignals(void* self) {
  const uint32_t type = static_cast<SdlMachine*>(self)->wake_event_;
  for (;;) {
    struct pollfd pfd {SignalWakeFd(), POLLIN, 0};
    if (::poll(&pfd, 1, -1) <= 0) continue;
    DrainSignalWakes();
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  }
  return 0;
}

SdlMachine::~SdlMachine() {
  x11_.reset();
  if (audio_) SDL_CloseAudioDevice(audio_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void SdlMachine::SetVideoMode(int mode) {
  video_.mode = mode;
  std::memset(video_.memory, 0, sizeof video_.memory);
  video_.cells.Clear();
  shown_valid_ = false;
  if (mode == 6) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    Present();
  } else {
    SDL_HideWindow(window_);
  }
}

// --- keyboard and events -----------------------------------------------------

bool SdlMachine::KeyWaiting() {
  // Long operations only ask whether a key waits: keep the window alive,
  // but without a round trip to the display on every call.
  if (!input_.KeyWaiting() && NowMs() - last_pump_ms_ >= 10) {
    Present();
    PumpEvents(0);
  }
  CheckInterrupt();
  return input_.KeyWaiting();
}

uint16_t SdlMachine::ReadKey() {
  if (!input_.KeyWaiting()) return 0;
  const BiosKey k = input_.TakeKey();
  shift_ = k.shift;
  return k.word;
}

bool SdlMachine::TextWaiting() { return input_.TextWaiting(); }

std::string SdlMachine::ReadText() { return input_.TakeText(); }

void SdlMachine::Idle(IdleReason, std::optional<uint32_t> wake_tick) {
  Present();
  if (!input_.KeyWaiting()) PumpEvents(MillisecondsUntil(wake_tick));
  CheckInterrupt();
}

void SdlMachine::PumpEvents(int timeout_ms) {
  SDL_Event e;
  // From the end of the pump: a wait that just ended needs no second look.
  if (timeout_ms != 0) {
    const bool came = timeout_ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout_ms);
    last_pump_ms_ = NowMs();
    if (!came) return;
    HandleEvent(e);
  }
  while (SDL_PollEvent(&e)) HandleEvent(e);
  last_pump_ms_ = NowMs();
}

void SdlMachine::HandleEvent(const SDL_Event& e) {
  std::vector<SdlKeyEvent> typed;
  const bool after_typing_key = std::exchange(key_typed_text_, false);
  switch (e.type) {
    case SDL_QUIT:
      CloseNow(0);
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          // A desktop that keeps Alt+F4 for itself turns it into a close
          // request; with Alt held it is the editor's key (GBinput).
          if (SDL_GetModState() & KMOD_ALT) {
            input_.PushKey(*BiosKeyFor(PcKey::kF4, ShiftBitsOf(SDL_GetModState())));
            break;
          }
          CloseNow(0);
        case SDL_WINDOWEVENT_FOCUS_LOST: translator_.Reset(); break;
        default:  // exposed, resized, shown: draw again
          shown_valid_ = false;
          input_row_ = -2;
          break;
      }
      break;
    case SDL_KEYDOWN:
      translator_.KeyDown(e.key.keysym.scancode, e.key.keysym.mod, e.key.repeat != 0, &typed);
      // SDL sends the text a key typed right after the key; keys the desktop's
      // input method takes come as no key at all.
      key_typed_text_ = true;
      break;
    case SDL_TEXTINPUT:
      if (!after_typing_key) input_.PushText(e.text.text);
      break;
    case SDL_KEYUP: translator_.KeyUp(e.key.keysym.scancode, e.key.keysym.mod, &typed); break;
    case SDL_MOUSEMOTION: MouseAt(e.motion.x, e.motion.y, mouse_buttons_); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int bit = e.button.button == SDL_BUTTON_LEFT    ? 1
                      : e.button.button == SDL_BUTTON_RIGHT ? 2
                      : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                             : 0;
      const int held = e.type == SDL_MOUSEBUTTONDOWN ? mouse_buttons_ | bit : mouse_buttons_ & ~bit;
      MouseAt(e.button.x, e.button.y, held);
      break;
    }
    default: break;
  }
  for (const SdlKeyEvent& k : typed) {
    if (k.kind == SdlKeyEvent::kInterrupt) RaiseInterrupt();
    else if (k.kind == SdlKeyEvent::kPaste) PasteClipboard();
    else input_.PushKey(k.key);
  }
}

// The desktop's clipboard comes in as text from outside, as a paste in a
// terminal does.
void SdlMachine::PasteClipboard() {
  char* text = SDL_GetClipboardText();
  if (!text) return;
  if (*text) input_.PushText(text);
  SDL_free(text);
}

void SdlMachine::CloseNow(int status) {
  // The session ends here: what must not be lost is written first.
  if (on_terminate) on_terminate();
  DumpFrame();
  std::fflush(stdout);
  if (audio_) SDL_CloseAudioDevice(audio_);
  SDL_Quit();
  std::_Exit(status);
}

// --- mouse -------------------------------------------------------------------

// Window coordinates to the 640x200 space of the mouse driver.
void SdlMachine::MouseAt(int x, int y, int buttons) {
  int win_w = 1, win_h = 1, out_w = 1, out_h = 1;
  SDL_GetWindowSize(window_, &win_w, &win_h);
  SDL_GetWindowSizeInPixels(window_, &out_w, &out_h);
  const SDL_Rect r = FrameRect(out_w, out_h);
  const int px = win_w > 0 ? x * out_w / win_w : x, py = win_h > 0 ? y * out_h / win_h : y;
  const int fx = r.w > 0 ? (px - r.x) * kScreenWidth / r.w : 0;
  const int fy = r.h > 0 ? (py - r.y) * kScreenHeight / r.h : 0;
  MouseUpdate(std::clamp(fx, 0, kScreenWidth - 1), std::clamp(fy, 0, kScreenHeight - 1), buttons);
}

// --- picture -------------------------------------------------------------------

SDL_Rect SdlMachine::FrameRect(int out_w, int out_h) const {
  int w, h;
  const int k = std::min(out_w / kFrameW, out_h / kFrameH);
  if (k >= 1) {
    w = kFrameW * k;
    h = kFrameH * k;
  } else if (out_w * kFrameH < out_h * kFrameW) {  // smaller than one to one: fit, keeping the aspect
    w = out_w;
    h = out_w * kFrameH / kFrameW;
  } else {
    h = out_h;
    w = out_h * kFrameW / kFrameH;
  }
  return SDL_Rect{(out_w - w) / 2, (out_h - h) / 2, w, h};
}

// The desktop's input method shows what it is composing at the text cursor.
void SdlMachine::PlaceTextInput() {
  if (video_.cursor_row == input_row_ && video_.cursor_col == input_col_) return;
  input_row_ = video_.cursor_row;
  input_col_ = video_.cursor_col;
  if (input_row_ < 0) return;
  int win_w = 1, win_h = 1, out_w = 1, out_h = 1;
  SDL_GetWindowSize(window_, &win_w, &win_h);
  SDL_GetWindowSizeInPixels(window_, &out_w, &out_h);
  if (out_w <= 0 || out_h <= 0) return;
  const SDL_Rect f = FrameRect(out_w, out_h);
  SDL_Rect cell{(f.x + input_col_ * 8 * f.w / kScreenWidth) * win_w / out_w,
                (f.y + input_row_ * 18 * f.h / kScreenHeight) * win_h / out_h, 16 * f.w / kScreenWidth * win_w / out_w,
                18 * f.h / kScreenHeight * win_h / out_h};
  SDL_SetTextInputRect(&cell);
}

void SdlMachine::Present() {
  if (video_.mode != 6) return;
  PlaceTextInput();
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  if (!shown_valid_ || surface->w != frame_rect_.w + 2 * frame_rect_.x || surface->h != frame_rect_.h + 2 * frame_rect_.y) {
    // Everything afresh: the bars around the picture and the whole frame.
    frame_rect_ = FrameRect(surface->w, surface->h);
    source_x_.resize(static_cast<size_t>(surface->w));
    for (int x = 0; x < surface->w; ++x)
      source_x_[static_cast<size_t>(x)] = std::clamp((x - frame_rect_.x) * kScreenWidth / std::max(frame_rect_.w, 1), 0, kScreenWidth - 1);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, kBorder >> 16 & 0xFF, kBorder >> 8 & 0xFF, kBorder & 0xFF));
    std::memcpy(shown_, video_.memory, sizeof shown_);
    video_.TakeWritten();
    shown_valid_ = true;
    DrawFrameArea(surface, 0, kScreenHeight, 0, kScreenWidth / 8);
    SDL_UpdateWindowSurface(window_);
    DumpFrame();
    return;
  }
  // Among the lines written since the last look, runs of changed lines,
  // each with the columns between the first and the last changed byte of
  // any of its lines. Runs are parted by an unchanged line, so there are at
  // most half as many as lines.
  const auto [first_written, end_written] = video_.TakeWritten();
  SDL_Rect rects[kScreenHeight / 2 + 1];
  int count = 0;
  int run_first = -1, run_lo = 0, run_hi = 0;
  auto flush = [&](int end_line) {
    if (run_first < 0) return;
    DrawFrameArea(surface, run_first, end_line, run_lo, run_hi);
    rects[count++] = DrawnArea(run_first, end_line, run_lo, run_hi);
    run_first = -1;
  };
  for (int y = first_written; y < end_written; ++y) {
    const size_t at = ScanLineOffset(y);
    const uint8_t* now = video_.memory + at;
    uint8_t* was = shown_ + at;
    if (std::memcmp(now, was, 80) == 0) {
      flush(y);
      continue;
    }
    int lo = 0, hi = 80;
    while (now[lo] == was[lo]) ++lo;
    while (now[hi - 1] == was[hi - 1]) --hi;
    std::memcpy(was + lo, now + lo, static_cast<size_t>(hi - lo));
    if (run_first < 0) {
      run_first = y, run_lo = lo, run_hi = hi;
    } else {
      run_lo = std::min(run_lo, lo), run_hi = std::max(run_hi, hi);
    }
  }
  flush(end_written);
  if (count == 0) return;
  if (!x11_ || !x11_->Send(surface, rects, count)) SDL_UpdateWindowSurfaceRects(window_, rects, count);
  DumpFrame();
}

// The window pixels that show frame lines [first_line, end_line) and byte
// columns [first_byte, end_byte).
SDL_Rect SdlMachine::DrawnArea(int first_line, int end_line, int first_byte, int end_byte) const {
  const SDL_Rect& r = frame_rect_;
  const int x0 = r.x + first_byte * 8 * r.w / kScreenWidth, x1 = r.x + end_byte * 8 * r.w / kScreenWidth;
  const int y0 = r.y + first_line * r.h / kScreenHeight, y1 = r.y + end_line * r.h / kScreenHeight;
  return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

void SdlMachine::DrawFrameArea(SDL_Surface* surface, int first_line, int end_line, int first_byte, int end_byte) {
  const SDL_Rect area = DrawnArea(first_line, end_line, first_byte, end_byte);
  const Uint32 lit = SDL_MapRGB(surface->format, kLit >> 16 & 0xFF, kLit >> 8 & 0xFF, kLit & 0xFF);
  const Uint32 dark = SDL_MapRGB(surface->format, kDark >> 16 & 0xFF, kDark >> 8 & 0xFF, kDark & 0xFF);
  const int bpp = surface->format->BytesPerPixel;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  for (int wy = std::max(area.y, 0); wy < area.y + area.h && wy < surface->h; ++wy) {
    const int y = std::clamp((wy - frame_rect_.y) * kScreenHeight / std::max(frame_rect_.h, 1), 0, kScreenHeight - 1);
    const uint8_t* line = shown_ + ScanLineOffset(y);
    auto* row = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(wy) * surface->pitch;
    for (int wx = std::max(area.x, 0); wx < area.x + area.w && wx < surface->w; ++wx) {
      const int x = source_x_[static_cast<size_t>(wx)];
      const Uint32 color = (line[x >> 3] & (0x80 >> (x & 7))) ? lit : dark;
      uint8_t* p = row + static_cast<ptrdiff_t>(wx) * bpp;
      std::memcpy(p, &color, static_cast<size_t>(bpp));  // the low bytes: this is a little-endian machine
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

// For tests: the frame last shown and the cells beside it, as the headless
// front end writes its screens.
void SdlMachine::DumpFrame() const {
  if (dump_dir_.empty() || !shown_valid_) return;
  std::string pbm = "P4\n640 200\n";
  for (int y = 0; y < kScreenHeight; ++y)
    pbm.append(reinterpret_cast<const char*>(shown_ + ScanLineOffset(y)), 80);
  std::string text;
  for (int r = 0; r < 11; ++r) {
    std::string line;
    for (int c = 0; c < kCellColumns; ++c) AppendCellUtf8(line, video_.cells.at[r][c]);
    text += line.erase(line.find_last_not_of(' ') + 1) + "\n";
  }
  WriteFileAtomically(dump_dir_ + "/frame.pbm", pbm);
  WriteFileAtomically(dump_dir_ + "/frame.txt", text);
}

// --- speaker -------------------------------------------------------------------

void SdlMachine::OpenAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = AudioCallback;
  want.userdata = this;
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  audio_rate_ = have.freq > 0 ? have.freq : want.freq;
}

void SdlMachine::AudioCallback(void* self, Uint8* stream, int len) {
  auto* m = static_cast<SdlMachine*>(self);
  auto* samples = reinterpret_cast<int16_t*>(stream);
  const int n = len / 2, f = m->frequency_.load();
  for (int i = 0; i < n; ++i) {
    if (f <= 0) {
      samples[i] = 0;
      continue;
    }
    m->audio_phase_ += static_cast<double>(f) / m->audio_rate_;
    if (m->audio_phase_ >= 1.0) m->audio_phase_ -= static_cast<int>(m->audio_phase_);
    samples[i] = static_cast<int16_t>(m->audio_phase_ < 0.5 ? kBeepAmplitude : -kBeepAmplitude);
  }
}

void SdlMachine::PutOnClipboard(std::string_view utf8) { SDL_SetClipboardText(std::string(utf8).c_str()); }

// The sound device is open only while the speaker sounds: SDL feeds an open
// device for ever, paused or not.
void SdlMachine::Speaker(int frequency) {
  frequency_.store(frequency > 0 ? frequency : 0);
  if (frequency > 0 && !audio_ && !audio_failed_) {
    OpenAudio();
    audio_failed_ = audio_ == 0;
  }
  if (audio_) {
    if (frequency > 0) {
      SDL_PauseAudioDevice(audio_, 0);
    } else {
      SDL_CloseAudioDevice(audio_);
      audio_ = 0;
    }
  }
}

// --- the module's entry point ----------------------------------------------------

namespace {

HostMachine* MakeSdlMachine(int scale) { return SdlMachine::Create(scale).release(); }

bool SdlAvailable() {
  if (!HasEnv("DISPLAY") && !HasEnv("WAYLAND_DISPLAY")) return false;
  if (!PrepareSdl() || SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  SDL_Quit();
  return true;
}

constexpr SdlFrontEndApi kSdlFrontEnd{SdlAvailable, MakeSdlMachine};

}  // namespace

}  // namespace kv

extern "C" const kv::SdlFrontEndApi* kv_sdl_front_end() { return &kv::kSdlFrontEnd; }
