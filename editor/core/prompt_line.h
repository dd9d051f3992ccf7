// The one line editor for every typed answer: file names, line numbers,
// search strings, counts. It edits through EditAtCursor, so the input
// methods work inside answers as they do in the text.
#pragma once

namespace kv {

struct Editor;

// Asks prompt (GB2312, one column per byte) on row (the BottomLine, or a text
// row for search strings) and edits the answer in buffer, which holds the
// offered answer on entry (NUL-terminated, at most 80 bytes) and must have
// room for 81 bytes. limit caps prompt width plus answer length in columns.
// Returns 0 when accepted (buffer holds the answer), -1 when escaped or when
// the answer is empty and empty_allowed is false.
int PromptLine(Editor& ed, char* buffer, const char* prompt, int row, bool empty_allowed, int limit);

}  // namespace kv
