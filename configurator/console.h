// The configurator's console: keys one at a time without echo (raw terminal
// when input is a terminal, plain bytes from a pipe), output on the named
// streams, and the few text-screen operations the colour preview needs.
#pragma once

#include <termios.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace kv::cfg {

inline constexpr int kKeyEnd = -1;  // input ended (or Ctrl-C on a terminal)
inline constexpr int kKeyEnter = '\n';
inline constexpr int kKeyBackspace = '\b';

class Console {
 public:
  Console(std::FILE* in, std::FILE* out, std::FILE* err);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The next key: a byte, kKeyEnter for CR, LF or CR LF, kKeyBackspace for
  // BS or DEL, kKeyEnd once the input has ended; never echoed.
  int ReadKey();
  bool ended() const { return ended_; }

  // A line typed up to Enter (echoed on a terminal); empty at the end of input.
  std::string ReadLine();

  // printf to standard output or to the error stream; each flushes the other
  // first so that the two stay in order on one terminal.
  __attribute__((format(printf, 2, 3))) void Out(const char* format, ...);
  __attribute__((format(printf, 2, 3))) void Err(const char* format, ...);
  void Flush();

  // Text screen of 80x25 cells, attribute = background * 16 + foreground.
  // Only drawn when the output is a terminal.
  void ClearScreen();
  void MoveCursor(int row, int col);
  void PutText(int row, int col, const std::string& text, int attribute);
  void PutBlocks(int row, int col, int count, int attribute);  // the full-block character
  // Loads the 16 colours from 6-bit EGA palette values; ResetPalette gives the
  // terminal its own colours back.
  void LoadPalette(const uint8_t palette[16]);
  void ResetPalette();

  std::FILE* out() const { return out_; }
  std::FILE* err() const { return err_; }

 private:
  void SetAttribute(int attribute);
  int RawByte();

  std::FILE* in_;
  std::FILE* out_;
  std::FILE* err_;
  bool raw_ = false;      // input is a terminal put in raw mode
  bool screen_ = false;   // output is a terminal
  bool ended_ = false;
  int pending_ = -2;      // a byte read ahead while looking for CR LF
  termios saved_{};
};

}  // namespace kv::cfg
