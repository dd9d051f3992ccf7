// Where keys, candidates and inserted strings enter the text: EditBytes, the
// primitive of every insertion and deletion at the cursor, and EditAtCursor,
// which also lays out and redraws. While a prompt is active they edit its
// answer instead of the text.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/text_buffer.h"

namespace kv {

struct Editor;

inline constexpr int kPromptCapacity = 80;

// The line being edited by PromptLine; EditAtCursor works on it while active.
struct PromptEdit {
  bool PromptActive = false;
  uint8_t PromptBuffer[kPromptCapacity + 2] = {};
  int Position = 0;
  int End = 0;
  int MaxLength = kPromptCapacity;  // what the prompt's columns let the answer grow to
};

// The primitive of every insertion and deletion, on the buffer start with
// the offsets *pos and *end. source == nullptr: key is a KeyCode (0x88
// Backspace, 0xD3 Del, else a character); otherwise count bytes are inserted
// (a negative count inserts -count bytes unchanged, a positive one sets bit 7
// of each). Returns -1 (full), 0 (nothing done) or 1.
int EditBytes(Editor& ed, const uint8_t* source, int count_or_key, uint8_t* start, int* pos, int* end, int capacity);
// EditBytes at the cursor (or in the prompt answer while a prompt is active),
// then marks, layout, the redraw of the rows that changed and the size.
int EditAtCursor(Editor& ed, const uint8_t* source, int count_or_key);
// Text from outside (a paste, the desktop's input method), as UTF-8, entered
// at the cursor as one edit, as EditAtCursor enters a block: its line ends as
// Enter makes them; in a prompt's answer without line ends and no more than
// the answer has room for (a beep says the rest did not go in). Characters
// GB2312 cannot hold are left out, and a message says how many. In the text
// it is one step for Undo. Returns EditAtCursor's result, 0 when nothing was
// left to insert.
int InsertExternalText(Editor& ed, std::string_view utf8);
// Removes count bytes at the cursor; the caller lays out and draws.
void DeleteAtCursor(Editor& ed, int count, bool redraw);

}  // namespace kv
