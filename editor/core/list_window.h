// The pop-up list from which the user picks one entry (the directory window,
// the open files): a reverse-video box below a centred title, driven by keys,
// first letters and the mouse.
#pragma once

#include <string>

namespace kv {

struct Editor;

// Where the last list shown with remember set was left.
struct ListWindowState {
  int Selected = 0;  // row of the selection among the rows shown
  int First = 0;     // entry shown in the first row
};

// Shows count entries (each begins with the character that letter search
// finds it by; '\' is typed for a leading blank) in a box width byte columns
// wide under title. With remember the selection comes back on the next call,
// unless the entry chosen began with a blank or '[' (a directory or drive).
// Returns the index of the chosen entry, -1 when cancelled.
int ListChoose(Editor& ed, const char* const* entries, int count, int width, const char* title, bool remember);

// The longest start of text that fits in columns byte columns without
// splitting a GbChar.
std::string FitText(const char* text, int columns);

}  // namespace kv
