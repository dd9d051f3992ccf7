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

// The primitive of every insertion and deletion. source == nullptr: key is a
// KeyCode (0x88 Backspace, 0xD3 Del, else a character); otherwise count bytes
// are inserted (a negative count inserts -count bytes unchanged, a positive
// one sets bit 7 of each). Returns -1 (full), 0 (nothing done) or 1.
int EditBytes(Editor& ed, const uint8_t* source, int count_or_key, uint8_t* start, int* pos, int* end, int capacity);
int EditAtCursor(Editor& ed, const uint8_t* source, int count_or_key);
void DeleteAtCursor(Editor& ed, int count, bool redraw);
void AdjustMarks(Editor& ed, int position, int delta);
int KeepDeleted(Editor& ed, int position, int count);
void EndDeletedRun(Editor& ed);
// Sets the text to these bytes (a file load): cursor 0, no block, not modified.
void SetText(Editor& ed, const uint8_t* bytes, int length);

}  // namespace kv
