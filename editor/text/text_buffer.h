// The one TextBuffer: the text of the file being edited in a 64 KB block,
// the marked block in it, and the store of the last run of deleted bytes.
// What enters the text through the keys is core/text_entry.h.
#pragma once

#include <cstdint>

#include "text/edit_journal.h"

namespace kv {

struct WindowState;

inline constexpr int kTextCapacity = 65530;
inline constexpr int kDeletedStoreSize = 7168;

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
  EditJournal Journal;  // every change to Text, for Undo and Redo
  bool BlockMarked() const { return BlockBegin >= 0 && BlockEnd >= 0; }
};

struct DeletedStore {
  uint8_t* Bytes = nullptr;  // kDeletedStoreSize bytes
  int DeletedLength = 0;
  bool DeletedRun = false;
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
// the quote flags of the text for '"' and '\''.
void PureChineseBytes(TextBuffer& t, uint8_t key, uint8_t out[2]);

// Moves the block marks for delta bytes inserted (delta > 0) or removed at
// position.
void AdjustMarks(TextBuffer& t, int position, int delta);
// Keeps the bytes about to be deleted (count > 0: from position on; count < 0:
// the -count bytes before position). Returns the number kept, or -1 when the
// store would overflow.
int KeepDeleted(DeletedStore& d, const TextBuffer& t, int position, int count);
void EndDeletedRun(DeletedStore& d);
// Sets the text to these bytes (a file load): cursor 0 at the window top, no
// block, not modified, an empty journal, the window of rows rows laid out.
void SetText(TextBuffer& t, WindowState& w, int rows, const uint8_t* bytes, int length);

}  // namespace kv
