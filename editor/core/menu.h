// The pull-down menu behind Menu and Escape: eight titles across row 0, the
// items of the open title in a reverse-video box below it.
#pragma once

#include <cstdint>

namespace kv {

struct Editor;

struct MenuItem {
  const char* Text;  // GB2312
  uint8_t Code;      // CommandCode; Nothing for a separator
};

struct MenuTitle {
  const char* Text;
  const MenuItem* Items;
  int Count;
};

// Where the menu was left, restored on the next call.
struct MenuState {
  int Title = 0;
  int Item[8] = {};
};

inline constexpr int kMenuTitles = 8;
inline constexpr int kMenuTitleStep = 10;  // byte columns from one title to the next

// The eight titles with their items.
const MenuTitle* MenuTable();

// Shows the menu and returns the chosen CommandCode, or Nothing when
// escaped. The logo item shows the logo and returns Nothing.
int RunMenu(Editor& ed);

}  // namespace kv
