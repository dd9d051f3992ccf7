// The edit window on the screen: drawing its rows, the size and position
// fields of the BottomLine, and the motions that move the window top. The
// layout itself is text/window_layout.h.
#pragma once

#include "text/window_layout.h"

namespace kv {

struct Editor;

void RedrawWindow(Editor& ed, int from);
void RefreshWindow(Editor& ed, int mode);
// Gives the screen back to the edit window after a full-screen display:
// clears the text rows, redraws the input-mode status and the window, and
// shows the cursor again.
void RestoreEditWindow(Editor& ed);
void ShowSize(Editor& ed);
void ShowPosition(Editor& ed, bool force);
// RowStartAbove in the editor's text; the command fails (CommandOk cleared)
// whenever it arrives at the text start.
int RowStartBefore(Editor& ed, int p, int n);

}  // namespace kv
