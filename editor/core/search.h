// The search and replace commands: the search-string prompt on the last
// text row, finding forwards and backwards from the cursor, replacing with
// or without confirmation, and counting. The matching itself is
// search_engine.h.
#pragma once

#include <string>

#include "text/search_engine.h"

namespace kv {

struct Editor;
struct CommandHandlers;

// Kept for the whole run: every prompt for a string starts from it, and the
// commands that do not ask reuse it.
struct SearchRecord {
  std::string SearchPattern;
  std::string ReplaceText;
  SearchState Tables;
};

// Asks for the search string with prompt on the last text row (an empty
// answer counts as Escape); the answer becomes SearchPattern and its tables
// are built. 0, or -1 when escaped.
int AskSearchString(Editor& ed, const char* prompt);

// The search the commands use: the match at or after from (direction +1) or
// at or before it (-1) that does not start inside a GbChar; -1 for none (and
// for a Ctrl-Break during the search), with CommandOk cleared. known_stop, when
// not -1, is a position at or before from that starts a character, with the
// text before it unchanged since (the previous match of a count or replace).
int FindMatch(Editor& ed, int from, int direction, int known_stop = -1);

// SearchPattern in reverse video over the match at the cursor's window
// position; the next redraw removes it.
void HighlightMatch(Editor& ed);

// Search (ask = true), SearchForward (+1) and SearchBackward (-1).
void SearchAgain(Editor& ed, int direction, bool ask);

// The procedure of SearchReplace (count_mode false, automatic false),
// Replace (false, true) and WordCount (true, false).
void SearchAndReplace(Editor& ed, bool count_mode, bool automatic);

}  // namespace kv
