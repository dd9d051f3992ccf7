#include "platform/term/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/charset.h"

namespace kv {
namespace {

// What the signal handlers need to put the terminal back: plain data only.
struct termios g_saved_termios;
volatile sig_atomic_t g_terminal_raw = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_hangup = 0;  // the terminal went away

constexpr char kLeaveSequence[] =
    "\x1b[?2004l\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[?1l\x1b>\x1b[0m\x1b[?25h\x1b[?1049l";

void RestoreTerminal() {
  if (!g_terminal_raw) return;
  ssize_t ignored = ::write(1, kLeaveSequence, sizeof kLeaveSequence - 1);
  (void)ignored;
  ::tcsetattr(0, TCSAFLUSH, &g_saved_termios);
  g_terminal_raw = 0;
}

void OnCrash(int sig) {
  RestoreTerminal();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void OnResize(int) {
  g_resized = 1;
  WakeOnSignal();
}

void WriteAll(const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = ::write(1, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// OSC 52: the terminal puts the text, in base64, on the desktop's
// clipboard ("c"). Terminals that do not take it skip the sequence.
std::string ClipboardSequence(std::string_view utf8) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "\x1b]52;c;";
  size_t i = 0;
  for (; i + 2 < utf8.size(); i += 3) {
    const unsigned v = static_cast<uint8_t>(utf8[i]) << 16 | static_cast<uint8_t>(utf8[i + 1]) << 8 |
                       static_cast<uint8_t>(utf8[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kDigits[v >> shift & 63];
  }
  if (i < utf8.size()) {
    const bool two = i + 1 < utf8.size();
    const unsigned v = static_cast<uint8_t>(utf8[i]) << 16 | (two ? static_cast<uint8_t>(utf8[i + 1]) << 8 : 0);
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += two ? kDigits[v >> 6 & 63] : '=';
    out += '=';
  }
  return out + "\a";
}

// The locale that names the terminal's character set, as the C library
// would take it from the environment.
std::string LocaleName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return std::string(name) + "=" + v;
  }
  return "";
}

bool NamesUtf8(std::string locale) {
  for (char& c : locale) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return locale.find("utf-8") != std::string::npos || locale.find("utf8") != std::string::npos;
}

// The screen is drawn in UTF-8 and pastes are read as UTF-8: a terminal
// whose locale says otherwise is told so before anything is drawn.
void WarnOfLocale() {
  const std::string locale = LocaleName();
  if (NamesUtf8(locale)) return;
  const std::string message =
      "KVCGA: the locale (" + (locale.empty() ? std::string("none set, so C") : locale) +
      ") does not say the terminal speaks UTF-8.\n"
      "The editor draws its screen and reads pasted text in UTF-8: in a terminal of another character set\n"
      "Chinese shows as garbage. Start it with a UTF-8 locale (for example LANG=C.UTF-8), or use --ui=sdl.\n"
      "Press Enter to go on all the same, Ctrl-C to stop. ";
  WriteAll(message);
  char line[64];
  if (!std::fgets(line, sizeof line, stdin)) std::exit(2);
}

}  // namespace

bool TerminalMachine::Available() { return ::isatty(0) && ::isatty(1); }

TerminalMachine::TerminalMachine() {
  WarnOfLocale();
  ::tcgetattr(0, &g_saved_termios);
  struct sigaction sa {};
  sa.sa_handler = OnResize;
  ::sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = OnCrash;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(sig, &sa, nullptr);
  CatchInterruptSignal();
  CatchEndSignals();
}

TerminalMachine::~TerminalMachine() { LeaveScreen(); }

void TerminalMachine::EnterScreen() {
  if (screen_active_) return;
  struct termios raw = g_saved_termios;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(0, TCSAFLUSH, &raw);
  g_terminal_raw = 1;
  // Bracketed paste: a paste arrives marked, whole, and is not taken for keys.
  WriteAll("\x1b[?1049h\x1b[?1h\x1b=\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[?2004h");
  screen_active_ = true;
  if (!width_probed_) ProbeAmbiguousWidth();
  painter_.Invalidate();
}

void TerminalMachine::ProbeAmbiguousWidth() {
  // A box-drawing line, of ambiguous width, at the start of the second row
  // (the first row's reports look like keys); the cursor report says whether
  // it took one column or two. A terminal that does not answer in time is
  // taken to draw it in one; a late answer still counts.
  width_probed_ = true;
  struct winsize ws {};
  const int row = ::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row < 2 ? 0 : 1;
  parser_.ExpectCursorReport(row);
  WriteAll("\x1b[" + std::to_string(row + 1) + ";1H\xE2\x94\x80\x1b[6n");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (!cursor_reported_ && !g_hangup) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    ReadInput(static_cast<int>(left.count()));
  }
}

void TerminalMachine::LeaveScreen() {
  if (!screen_active_) return;
  RestoreTerminal();
  screen_active_ = false;
}

void TerminalMachine::SetVideoMode(int mode) {
  video_.mode = mode;
  std::memset(video_.memory, 0, sizeof video_.memory);
  video_.cells.Clear();
  if (mode == 3) LeaveScreen();
  else EnterScreen();
}

void TerminalMachine::ConsoleWrite(std::string_view text) {
  std::string out(text);
  if (screen_active_) {
    // Raw output: line ends need their carriage return.
    std::string cooked;
    for (char c : out) {
      if (c == '\n') cooked += '\r';
      cooked += c;
    }
    out = cooked;
  }
  WriteAll(out);
}

void TerminalMachine::EndSession() {
  // Writing the autosave file may poll again and find the same hang-up.
  if (ending_) return;
  ending_ = true;
  if (on_terminate) on_terminate();
  LeaveScreen();
  std::_Exit(1);
}

void TerminalMachine::CheckInterrupt() {
  if (g_hangup) EndSession();
  HostMachine::CheckInterrupt();
}

void TerminalMachine::HandleSignals() {
  if (g_resized) {
    g_resized = 0;
    size_known_ = false;
  }
  CheckInterrupt();
}

void TerminalMachine::ReadInput(int timeout_ms) {
  // What is pending is taken as it is when nothing more comes for a while.
  const auto flush_wait = std::chrono::milliseconds(parser_.InPaste() ? 1000 : 30);
  if (parser_.Pending()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          last_input_ + flush_wait - std::chrono::steady_clock::now())
                          .count();
    const int wait = static_cast<int>(std::max<int64_t>(left, 0));
    if (timeout_ms < 0 || wait < timeout_ms) timeout_ms = wait;
  }
  struct pollfd pfd[2] = {{0, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
  const int ready = ::poll(pfd, pfd[1].fd >= 0 ? 2 : 1, timeout_ms);
  if (ready > 0 && pfd[1].revents) DrainSignalWakes();
  std::vector<TermEvent> events;
  if (ready > 0 && pfd[0].revents) {
    uint8_t buf[256];
    ssize_t n = ::read(0, buf, sizeof buf);
    if (n > 0) {
      parser_.Feed(buf, static_cast<size_t>(n), &events);
      last_input_ = std::chrono::steady_clock::now();
    }
    // With VMIN 0 an empty read is no news; the terminal has gone only when
    // poll says so or the read fails.
    if ((n < 0 && errno == EIO) || (n <= 0 && (pfd[0].revents & (POLLHUP | POLLERR)))) g_hangup = 1;
  } else if (parser_.Pending() && std::chrono::steady_clock::now() - last_input_ >= flush_wait) {
    // A lone ESC that no sequence followed is the Esc key; a paste whose end
    // does not come is taken as far as it came.
    parser_.Flush(&events);
  }
  for (const TermEvent& e : events) {
    switch (e.kind) {
      case TermEvent::kKey: input_.PushKey(e.key); break;
      case TermEvent::kText: input_.PushText(e.text); break;
      case TermEvent::kInterrupt: RaiseInterrupt(); break;
      case TermEvent::kMouse:
        // A terminal larger than the screen reports cells beyond it.
        MouseUpdate(std::min(e.col, kCellColumns - 1) * 8, std::min(e.row, kScreenHeight / 18 - 1) * 18, e.buttons);
        break;
      case TermEvent::kCursorReport:
        cursor_reported_ = true;
        ambiguous_wide_ = e.col >= 2;
        painter_.Invalidate();
        break;
    }
  }
}

bool TerminalMachine::KeyWaiting() {
  if (!input_.KeyWaiting()) ReadInput(0);
  HandleSignals();
  return input_.KeyWaiting();
}

uint16_t TerminalMachine::ReadKey() {
  if (!input_.KeyWaiting()) return 0;
  const BiosKey k = input_.TakeKey();
  shift_ = k.shift;
  return k.word;
}

void TerminalMachine::PutOnClipboard(std::string_view utf8) {
  // The Linux console takes ESC ] for its palette commands.
  const char* term = std::getenv("TERM");
  if (term && std::strcmp(term, "linux") == 0) return;
  WriteAll(ClipboardSequence(utf8));
}

bool TerminalMachine::TextWaiting() {
  if (input_.Empty()) ReadInput(0);
  return input_.TextWaiting();
}

std::string TerminalMachine::ReadText() { return input_.TakeText(); }

void TerminalMachine::Speaker(int frequency) {
  if (frequency && !beeping_) WriteAll("\a");
  beeping_ = frequency != 0;
}

void TerminalMachine::Idle(IdleReason, std::optional<uint32_t> wake_tick) {
  Render();
  if (input_.Empty()) ReadInput(MillisecondsUntil(wake_tick));
  HandleSignals();
}

void TerminalMachine::Render() {
  if (!screen_active_) return;
  if (!size_known_) {
    // Asked again only after SIGWINCH said it changed.
    struct winsize ws {};
    if (::ioctl(1, TIOCGWINSZ, &ws) == 0) {
      rows_ = ws.ws_row;
      cols_ = ws.ws_col;
    }
    size_known_ = true;
    too_small_shown_ = false;
    painter_.Invalidate();
  }
  const int screen_rows = 11;
  if (rows_ < screen_rows || cols_ < kCellColumns) {
    if (!too_small_shown_) ShowTooSmall();
    return;
  }
  if (too_small_shown_) {
    too_small_shown_ = false;
    painter_.Invalidate();
  }
  output_.clear();
  painter_.SetAmbiguousWide(ambiguous_wide_);
  painter_.Paint(video_.cells, video_.memory, screen_rows, video_.cursor_row, video_.cursor_col, output_);
  if (!output_.empty()) WriteAll(output_);
}

void TerminalMachine::ShowTooSmall() {
  std::string out = "\x1b[0m\x1b[2J\x1b[H\x1b[?25l";
  // Wrapped at blanks to the width, so that even a narrow terminal shows it whole.
  const std::string message = "The editor needs a terminal of at least 80x11 (this one is " + std::to_string(cols_) +
                              "x" + std::to_string(rows_) + "); please enlarge it.";
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < message.size();) {
    const size_t end = std::min(message.find(' ', i), message.size());
    const std::string word = message.substr(i, std::min<size_t>(end - i, std::max(cols_, 1)));
    i = end + 1;
    if (!lines.back().empty() && static_cast<int>(lines.back().size() + 1 + word.size()) > cols_) lines.emplace_back();
    lines.back() += (lines.back().empty() ? "" : " ") + word;
  }
  for (int r = 0; r < static_cast<int>(lines.size()) && r < std::max(rows_, 1); ++r) out += (r ? "\r\n" : "") + lines[r];
  WriteAll(out);
  too_small_shown_ = true;
}

}  // namespace kv
