#include "configurator/console.h"

#include <unistd.h>

#include <cstdarg>

namespace kv::cfg {

namespace {

// PC colour number to the terminal's ANSI colour number.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// 6-bit EGA value (bits 0-2 primary blue, green, red; bits 3-5 secondary) to
// one 8-bit channel.
int EgaChannel(uint8_t v, int bit) { return ((v >> bit) & 1) * 0xAA + ((v >> (bit + 3)) & 1) * 0x55; }

}  // namespace

Console::Console(std::FILE* in, std::FILE* out, std::FILE* err) : in_(in), out_(out), err_(err) {
  int fd = fileno(in_);
  if (fd >= 0 && isatty(fd) && tcgetattr(fd, &saved_) == 0) {
    termios raw = saved_;
    // No echo, no line buffering; Ctrl-C arrives as a byte and ends the input.
    raw.c_lflag &= ~(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_ = tcsetattr(fd, TCSADRAIN, &raw) == 0;
  }
  int ofd = fileno(out_);
  screen_ = ofd >= 0 && isatty(ofd);
}

Console::~Console() {
  Flush();
  if (raw_) tcsetattr(fileno(in_), TCSADRAIN, &saved_);
}

int Console::RawByte() {
  if (pending_ != -2) {
    int b = pending_;
    pending_ = -2;
    return b;
  }
  int b = std::fgetc(in_);
  return b == EOF ? kKeyEnd : b;
}

int Console::ReadKey() {
  if (ended_) return kKeyEnd;
  Flush();
  int b = RawByte();
  if (b == kKeyEnd || (raw_ && b == 0x03)) {
    ended_ = true;
    return kKeyEnd;
  }
  if (b == '\r') {
    // From a pipe CR LF is one Enter; a terminal's CR arrives alone.
    if (!raw_) {
      int next = RawByte();
      if (next != '\n') pending_ = next;
    }
    return kKeyEnter;
  }
  if (b == 0x7F) return kKeyBackspace;
  return b;
}

std::string Console::ReadLine() {
  std::string line;
  for (;;) {
    int k = ReadKey();
    if (k == kKeyEnd || k == kKeyEnter) break;
    if (k == kKeyBackspace) {
      if (!line.empty()) {
        line.pop_back();
        if (raw_) Out("\b \b");
      }
      continue;
    }
    line += static_cast<char>(k);
    if (raw_) Out("%c", k);
  }
  // A terminal has seen each character; a piped line is shown once it is read.
  if (!raw_) Out("%s", line.c_str());
  Out("\n");
  return line;
}

void Console::Out(const char* format, ...) {
  std::fflush(err_);
  va_list ap;
  va_start(ap, format);
  std::vfprintf(out_, format, ap);
  va_end(ap);
}

void Console::Err(const char* format, ...) {
  std::fflush(out_);
  va_list ap;
  va_start(ap, format);
  std::vfprintf(err_, format, ap);
  va_end(ap);
  std::fflush(err_);
}

void Console::Flush() {
  std::fflush(out_);
  std::fflush(err_);
}

void Console::ClearScreen() {
  if (screen_) Out("\x1b[0m\x1b[2J\x1b[H");
}

void Console::MoveCursor(int row, int col) {
  if (screen_) Out("\x1b[0m\x1b[%d;%dH", row + 1, col + 1);
}

void Console::SetAttribute(int attribute) {
  int fg = attribute & 15, bg = (attribute >> 4) & 7;
  Out("\x1b[%d;%dm", fg < 8 ? 30 + kAnsiColour[fg] : 90 + kAnsiColour[fg - 8], 40 + kAnsiColour[bg]);
}

void Console::PutText(int row, int col, const std::string& text, int attribute) {
  if (!screen_) return;
  Out("\x1b[%d;%dH", row + 1, col + 1);
  SetAttribute(attribute);
  Out("%s\x1b[0m", text.c_str());
}

void Console::PutBlocks(int row, int col, int count, int attribute) {
  if (!screen_) return;
  Out("\x1b[%d;%dH", row + 1, col + 1);
  SetAttribute(attribute);
  for (int i = 0; i < count; ++i) Out("\xe2\x96\x88");  // U+2588, the PC's character 219
  Out("\x1b[0m");
}

void Console::LoadPalette(const uint8_t palette[16]) {
  if (!screen_) return;
  for (int i = 0; i < 16; ++i) {
    uint8_t v = palette[i] & 0x3F;
    int ansi = i < 8 ? kAnsiColour[i] : 8 + kAnsiColour[i - 8];
    Out("\x1b]4;%d;rgb:%02x/%02x/%02x\x1b\\", ansi, EgaChannel(v, 2), EgaChannel(v, 1), EgaChannel(v, 0));
  }
}

void Console::ResetPalette() {
  if (screen_) Out("\x1b]104\x1b\\");
}

}  // namespace kv::cfg
