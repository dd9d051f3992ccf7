/*
 * Shows the help lines over the text rows, with notices and the title glyphs on the bottom row,
 * and waits for a key after each page. There are two pages at most, and the edit window is
 * restored at the end.
 */
#include "core/quick_help.h"

#include <algorithm>

#include "core/editor.h"
#include "core/key_loop.h"
#include "core/window.h"
#include "core/list_window.h"
#include "core/logo.h"
#include "display/screen.h"

namespace kv {
namespace {

void DrawHelpLines(Editor& ed, int first, int last) {
  for (int line = first; line <= last; ++line) {
    DrawText(ed.screen, FitText(ed.Help().Lines[line], kHelpLineWidth).c_str(), line - first, 0);
  }
}

}  // namespace

int QuickHelp(Editor& ed) {
  const int bottom = ed.screen.BottomRow;
  ShowCursor(ed.screen, false);
  ClearRows(ed.screen, 0, bottom - 1);
  ClearRows(ed.screen, bottom, bottom);
  SetColour(ed.screen, ed.Settings().QuickHelpColor, false);
  DrawText(ed.screen, Notice(ed, 1), bottom, 0);
  DrawText(ed.screen, Notice(ed, 2), bottom, 25);
  DrawTitleGlyphs(ed, bottom, 39);

  // A window taller than the help text shows it all on one page.
  const int page = std::min(bottom, kHelpLines);
  DrawHelpLines(ed, 0, page - 1);
  WaitKey(ed);
  if (bottom < kHelpLines) {
    // The second page stops where a third would begin; the last lines of a
    // short window are never shown.
    ClearRows(ed.screen, 0, bottom - 1);
    DrawHelpLines(ed, bottom, std::min(2 * bottom, kHelpLines) - 1);
    WaitKey(ed);
  }

  RestoreEditWindow(ed);
  return 0;
}

}  // namespace kv
