// The one TextBuffer: the text of the file being edited in a 64 KB block,
// and the store of the last run of deleted bytes.
#pragma once

#include <cstdint>

namespace kv {

struct Editor;

inline constexpr int kTextCapacity = 65530;
inline constexpr int kDeletedStoreSize = 7168;
inline constexpr int kPromptCapacity = 80;

struct TextBuffer {
  uint8_t* Text = nullptr;  // the 64 KB block; Text[TextEnd] is always 0
  int Cursor = 0;
  int TextEnd = 0;
  bool Modified = false;
  int BlockBegin = -1;  // -1: no block marked
  int BlockEnd = -1;
  bool RedrawAfterEdit = true;
  bool DoubleQuoteOpen = false;
  bool SingleQuoteOpen = false;
  bool BlockMarked() const { return BlockBegin >= 0 && BlockEnd >= 0; }
};

struct DeletedStore {
  uint8_t* Bytes = nullptr;  // kDeletedStoreSize bytes
  int DeletedLength = 0;
  bool DeletedRun = false;
};

// The line being edited by PromptLine; EditAtCursor works on it while active.
struct PromptEdit {
  bool PromptActive = false;
  uint8_t PromptBuffer[kPromptCapacity + 2] = {};
  int Position = 0;
  int End = 0;
};

// The keyboard layouts: a typed byte found at index i of row 0 becomes byte i
// of the row of Settings().KeyboardLayout (0 English, 1 French, 2 German,
// 3 Swedish).
inline constexpr uint8_t LayoutTable[4][16] = {
    {0x60, 0x7E, 0x21, 0x40, 0x23, 0x24, 0x25, 0x5E, 0x26, 0x5C, 0x7C, 0x5B, 0x7B, 0x5D, 0x7D, 0},
    {0x93, 0x96, 0x21, 0x85, 0x83, 0x88, 0x25, 0x8C, 0x80, 0x97, 0x87, 0x82, 0x16, 0x8A, 0x15, 0},
    {0x60, 0x9E, 0x21, 0x15, 0x23, 0x24, 0x25, 0x5E, 0x26, 0x94, 0x99, 0x84, 0x8E, 0x81, 0x9A, 0},
    {0x91, 0x92, 0x21, 0x15, 0x23, 0x24, 0x25, 0x5E, 0x26, 0x94, 0x99, 0x84, 0x8E, 0x86, 0x8F, 0},
};

// The byte a typed character becomes under the keyboard layout.
uint8_t LayoutByte(int layout, uint8_t key);
// The two bytes a printable ASCII key becomes in pure-Chinese mode; toggles
// the quote flags of ed.text for '"' and '\''.
void PureChineseBytes(Editor& ed, uint8_t key, uint8_t out[2]);

// The primitive of every insertion and deletion, on the buffer start with
// the offsets *pos and *end. source == nullptr: key is a KeyCode (0x88
// Backspace, 0xD3 Del, else a character); otherwise count bytes are inserted
// (a negative count inserts -count bytes unchanged, a positive one sets bit 7
// of each). Returns -1 (full), 0 (nothing done) or 1.
int EditBytes(Editor& ed, const uint8_t* source, int count_or_key, uint8_t* start, int* pos, int* end, int capacity);
// EditBytes at the cursor (or in the prompt answer while a prompt is active),
// then marks, layout, the redraw of the rows that changed and the size.
int EditAtCursor(Editor& ed, const uint8_t* source, int count_or_key);
// Removes count bytes at the cursor; the caller lays out and draws.
void DeleteAtCursor(Editor& ed, int count, bool redraw);
void AdjustMarks(Editor& ed, int position, int delta);
// Keeps the bytes about to be deleted (count > 0: from position on; count < 0:
// the -count bytes before position). Returns the number kept, or -1 when the
// store would overflow.
int KeepDeleted(Editor& ed, int position, int count);
void EndDeletedRun(Editor& ed);
// Sets the text to these bytes (a file load): cursor 0 at the window top, no
// block, not modified, the window laid out.
void SetText(Editor& ed, const uint8_t* bytes, int length);

}  // namespace kv
