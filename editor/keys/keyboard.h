// Keys, mouse, ticks and speaker: every input reaches the editor as a KeyCode
// made here from the BIOS key word and shift state or from a mouse button
// event; time is the BIOS tick count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/devices.h"
#include "platform/host.h"

namespace kv {

// Double clicks: the second release of the same button within this many ticks.
inline constexpr uint32_t kDoubleClickTicks = 8;

struct KeyboardState {
  explicit KeyboardState(Devices& device) : Device(device) {}
  KeyboardState(const KeyboardState&) = delete;
  KeyboardState& operator=(const KeyboardState&) = delete;

  // The BIOS keyboard, the mouse driver, the tick count and the speaker.
  Devices& Device;

  // Flags of the KeyCode PollKey returned last.
  bool KeypadKey = false;  // a digit or '.' of the numeric pad
  bool Literal = false;    // typed with scan code 0 or above 0x7F: text as it is

  bool MousePresent = true;  // until MouseReset finds no driver
  int MouseButtons = 2;
  int ReleaseX = 0, ReleaseY = 0;  // where the last event's button came up
  int LastEvent = 0;               // last single-button event, for double clicks
  uint32_t LastEventTicks = 0;
  int PressX[3] = {}, PressY[3] = {};
  // Buttons still held when a both-buttons event ended: their release belongs
  // to that event and gives no click of its own.
  int SwallowRelease = 0;
};

struct MouseKey {
  int Key = 0;
  int X = 0, Y = 0;  // pixels: the release of a mouse event, else the pointer
};

struct MousePress {
  int Buttons = 0;   // held now: bit 0 left, 1 right, 2 middle
  int X = 0, Y = 0;  // where the button was last pressed
};

// The next KeyCode from the keyboard, else the next mouse event, else 0;
// never waits.
int PollKey(KeyboardState& k);
MouseKey MouseReadKey(KeyboardState& k);
// Text from outside (a paste, the desktop's input method) that is next, as
// UTF-8; "" when none is.
std::string PollText(KeyboardState& k);
MousePress MousePressInfo(KeyboardState& k, int button);
void MouseShow(KeyboardState& k, bool on);
void MouseReset(KeyboardState& k);

uint32_t ReadTicks(Devices& m);
// Waits ticks ticks; a key or mouse event ends the wait early and is consumed.
void Delay(KeyboardState& k, int ticks);
// The tone ends early, and the key is lost, when a key is pressed.
void Beep(KeyboardState& k, int frequency, int ticks);

// The date and time as TimeDate inserts it (GB2312); returns its length.
int FormatDateTime(Devices& m, char* buffer, size_t size);
// False when the diskette drive (0 = A) does not answer.
bool DiskProbe(Host& m, int drive);
// Free space of the disk holding path, in thousands of bytes.
uint64_t DiskFreeKB(Host& m, const std::string& path);

}  // namespace kv
