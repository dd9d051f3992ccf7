#include "platform/term/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/charset.h"

namespace kv {
namespace {

// What the signal handlers need to put the terminal back: plain data only.
struct termios g_saved_termios;
volatile sig_atomic_t g_terminal_raw = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_hangup = 0;  // the terminal went away

constexpr char kLeaveSequence[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[?1l\x1b>\x1b[0m\x1b[?25h\x1b[?1049l";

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

}  // namespace

bool TerminalMachine::Available() { return ::isatty(0) && ::isatty(1); }

TerminalMachine::TerminalMachine() {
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
  WriteAll("\x1b[?1049h\x1b[?1h\x1b=\x1b[?1000h\x1b[?1002h\x1b[?1006h");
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
  // A lone ESC that no sequence follows soon is the Esc key.
  constexpr auto kEscWait = std::chrono::milliseconds(30);
  if (parser_.Pending()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          last_input_ + kEscWait - std::chrono::steady_clock::now())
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
  } else if (parser_.Pending() && std::chrono::steady_clock::now() - last_input_ >= kEscWait) {
    parser_.Flush(&events);
  }
  for (const TermEvent& e : events) {
    switch (e.kind) {
      case TermEvent::kKey: keys_.push_back(e.key); break;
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
  if (keys_.empty()) ReadInput(0);
  HandleSignals();
  return !keys_.empty();
}

uint16_t TerminalMachine::ReadKey() {
  if (keys_.empty()) return 0;
  BiosKey k = keys_.front();
  keys_.pop_front();
  shift_ = k.shift;
  return k.word;
}

void TerminalMachine::Speaker(int frequency) {
  if (frequency && !beeping_) WriteAll("\a");
  beeping_ = frequency != 0;
}

void TerminalMachine::Idle(IdleReason, std::optional<uint32_t> wake_tick) {
  Render();
  if (keys_.empty()) ReadInput(MillisecondsUntil(wake_tick));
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
