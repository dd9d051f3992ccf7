/*
 * Runs a modal pick list on top of the text: ListChoose draws a box, loops over keys and mouse
 * events until an entry is chosen or the list is left, then clears the box and redraws the window.
 * The state of the loop is one ListView, which the key branches, FindByLetter and LeftClick change
 * without drawing. The loop compares it with a copy taken before the event and redraws only the
 * rows that need it. Between calls ed.list_window survives, read and written just for lists shown
 * with remember set.
 */
#include "core/list_window.h"

#include <algorithm>
#include <cstring>

#include "common/ascii_case.h"
#include "common/key_names.h"
#include "core/editor.h"
#include "core/window.h"
#include "display/screen.h"
#include "keys/keyboard.h"

namespace kv {
namespace {

constexpr int kBoxLeft = 10;    // byte column of the box's left edge
constexpr int kEntryColumn = 12;

// The highlighted entry is Entries[First + Selected]. Every change keeps 0 <= First <= Count -
// Rows and 0 <= Selected < Rows, so that no row drawn reaches past the last entry. Entries still
// belongs to the caller.
struct ListView {
  const char* const* Entries;
  int Count;
  int Rows;  // n: entries shown at once
  int Width;
  int First = 0;     // t
  int Selected = 0;  // s
};

// Row r of the list is text row r + 1, as row 0 holds the title. The highlight depends on
// v.Selected alone, so redrawing a row that has lost the selection turns it back into a plain one.
void DrawRow(Editor& ed, const ListView& v, int r) {
  const int row = r + 1;
  const int line = ed.screen.RowHeight * row;
  const std::string text = FitText(v.Entries[v.First + r], v.Width);
  if (r == v.Selected) {
    ClearCells(ed.screen, row, kBoxLeft + 1, kBoxLeft + 1 + v.Width + 1);
    SetColour(ed.screen, ed.Settings().MenuHighlightColor, false);
  } else {
    FillBox(ed.screen, line, kBoxLeft + 1, 16, v.Width + 1, 0xFF);
    SetColour(ed.screen, ed.Settings().MenuColor, true);
  }
  DrawText(ed.screen, text.c_str(), row, kEntryColumn);
}

void DrawRows(Editor& ed, const ListView& v) {
  for (int r = 0; r < v.Rows; ++r) DrawRow(ed, v, r);
}

// Letter search: from the selected entry towards the key (a blank for '\').
void FindByLetter(ListView& v, int key) {
  const char wanted = key == '\\' ? ' ' : static_cast<char>(key);
  auto first_char = [&](int i) { return ToUpperAscii(v.Entries[i][0]); };
  const int e = v.First + v.Selected;
  // Only one direction is searched, without wrapping: backwards for a character below the current
  // one, otherwise forwards from the next entry, so the same letter typed again steps through its
  // entries. With no match v stays as it is.
  if (wanted < first_char(e)) {
    for (int k = e - 1; k >= 0; --k) {
      if (first_char(k) != wanted) continue;
      if (k < v.First) {
        v.First = k;
        v.Selected = 0;
      } else {
        v.Selected = k - v.First;
      }
      return;
    }
    return;
  }
  for (int k = e + 1; k < v.Count; ++k) {
    if (first_char(k) != wanted) continue;
    if (k < v.First + v.Rows) {
      v.Selected = k - v.First;
    } else {
      // The match becomes the bottom row: with 5 rows and k = 7, Selected is 4 and First is 3.
      v.Selected = v.Rows - 1;
      v.First = k - v.Rows + 1;
    }
    return;
  }
}

enum class Click { kNone, kChoose, kOutside };

// A left click (released or held) at pixel x, scan line y.
Click LeftClick(ListView& v, int x, int y, bool released, int row_height) {
  const int col = x / 8;
  const int bottom = row_height * (v.Rows + 3);
  // With width 20 the box takes in columns 10 to 33. A release beyond them closes the list, while
  // a button merely held there does nothing.
  if (released && (y > bottom || col < kBoxLeft || col >= v.Width + 14)) return Click::kOutside;
  if (col < kBoxLeft || col > v.Width + 13) return Click::kNone;
  const int row = y / row_height;
  if (row == 0) {
    if (v.First > 0) --v.First;
    v.Selected = 0;
  } else if (row <= v.Rows) {
    v.Selected = row - 1;
    if (released) return Click::kChoose;
  } else {
    if (v.First < v.Count - v.Rows) ++v.First;
    v.Selected = v.Rows - 1;
  }
  return Click::kNone;
}

}  // namespace

std::string FitText(const char* text, int columns) {
  std::string out;
  const size_t n = std::strlen(text);
  for (size_t i = 0; i < n;) {
    const auto c = static_cast<uint8_t>(text[i]);
    // A byte above 0xA0 with another after it counts as a two-byte character and goes in whole or
    // not at all: with 5 columns, two letters and two such characters are cut to 4 bytes.
    const size_t w = c > 0xA0 && i + 1 < n ? 2 : 1;
    if (static_cast<int>(out.size() + w) > columns) break;
    out.append(text + i, w);
    i += w;
  }
  return out;
}

int ListChoose(Editor& ed, const char* const* entries, int count, int width, const char* title, bool remember) {
  if (count <= 0) return -1;
  const Screen& s = ed.screen;
  // The box ends at column width + 14, which has to stay inside the window.
  width = std::clamp(width, 1, kWindowColumns - 1 - 14);
  ListView v{entries, count, std::min(count, s.BottomRow - 1), width};
  if (remember) {
    // The memory may come from a longer list.
    v.First = std::clamp(ed.list_window.First, 0, count - v.Rows);
    v.Selected = std::clamp(ed.list_window.Selected, 0, v.Rows - 1);
  }

  ClearCells(ed.screen, 0, kBoxLeft, kBoxLeft + 3 + width);
  SolidBox(ed.screen, s.RowHeight - 12, kBoxLeft, 18 * v.Rows + 13, width + 4);
  const std::string shown_title = FitText(title, width + 2);
  DrawText(ed.screen, shown_title.c_str(), 0, (width - static_cast<int>(shown_title.size())) / 2 + 12);
  DrawRows(ed, v);

  int chosen = -1;
  for (;;) {
    MouseShow(ed.keyboard, true);
    MouseKey mk = MouseReadKey(ed.keyboard);
    int key = mk.Key;
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    const ListView before = v;
    bool done = false;
    bool held = false;
    if (key == 0) {
      const MousePress press = MousePressInfo(ed.keyboard, 0);
      held = press.Buttons & 1;
      const int col = mk.X / 8;
      if ((press.Buttons & 1) && col >= kBoxLeft && col <= width + 13 && mk.Y <= 18 * (v.Rows + 2)) {
        LeftClick(v, mk.X, mk.Y, false, s.RowHeight);
      }
    } else if (key == key::Esc || key == key::MouseLR) {
      done = true;
    } else if (key == key::MouseLeft || key == key::MouseLL) {
      const Click c = LeftClick(v, mk.X, mk.Y, true, s.RowHeight);
      if (c == Click::kOutside) done = true;
      if (c == Click::kChoose) chosen = v.First + v.Selected, done = true;
    } else if ((key >= 'A' && key <= 'Z') || key == '[' || key == '\\') {
      FindByLetter(v, key);
    } else if (key == key::PgUp) {
      // From the top row PgUp turns the page and keeps one entry in view: with 10 rows, First 20
      // becomes 11 and entry 20 is now at the bottom. From another row it only goes to the top.
      // PgDn mirrors this.
      if (v.Selected == 0) v.First = std::max(0, v.First - (v.Rows - 1));
      v.Selected = 0;
    } else if (key == key::PgDn) {
      if (v.Selected == v.Rows - 1) v.First = std::min(v.First + v.Rows - 1, count - v.Rows);
      v.Selected = v.Rows - 1;
    } else if (key == key::Home) {
      v.Selected = v.First = 0;
    } else if (key == key::End) {
      v.Selected = v.Rows - 1;
      v.First = count - v.Rows;
    } else if (key == key::Up) {
      if (v.Selected > 0) {
        --v.Selected;
      } else if (v.First > 0) {
        --v.First;
      }
    } else if (key == key::Down) {
      if (v.Selected < v.Rows - 1) {
        ++v.Selected;
      } else if (v.First < count - v.Rows) {
        ++v.First;
      }
    } else if (key == key::Enter) {
      chosen = v.First + v.Selected;
      done = true;
    }
    if (done) break;
    if (v.First != before.First || v.Selected != before.Selected) {
      MouseShow(ed.keyboard, false);
      if (v.First != before.First) {
        DrawRows(ed, v);
      } else {
        DrawRow(ed, v, before.Selected);
        DrawRow(ed, v, v.Selected);
      }
    }
    // A button held on the title or below the list scrolls once a tick.
    if (key == 0) {
      ed.machine.Idle(IdleReason::kKeyLoop,
                      held ? std::optional<uint32_t>(ReadTicks(ed.machine) + 1) : std::nullopt);
    }
  }

  MouseShow(ed.keyboard, false);
  // A release still counted belongs to this window, not to the text below.
  for (int b = 0; b < 3; ++b) ed.machine.MouseReleaseInfo(b);
  SetColour(ed.screen, ed.Settings().TextColor, false);
  // The box reaches one byte right of its width (SolidBox fills width + 1).
  FillBox(ed.screen, 0, kBoxLeft, 18 * (v.Rows + 1), width + 4, 0);
  RedrawWindow(ed, -1);

  if (remember) {
    // A cancel passes here too, so the entry last highlighted is remembered even when nothing was
    // chosen.
    const char lead = entries[v.First + v.Selected][0];
    if (lead == ' ' || lead == '[') {
      ed.list_window = ListWindowState{};
    } else {
      ed.list_window = ListWindowState{v.Selected, v.First};
    }
  }
  return chosen;
}

}  // namespace kv
