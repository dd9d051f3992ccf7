/*
 * Supports editing around the text block: maps typed keys to bytes, moves block marks, stores
 * deleted bytes and loads a new text. Only SetText writes to Text; the other functions handle what
 * surrounds an edit made by the caller. KeepDeleted copies from Text, so it has to run before the
 * bytes are removed. SetText resets the state left by the previous text, then lays out the window.
 */
#include "text/text_buffer.h"

#include <algorithm>
#include <cstring>

#include "text/window_layout.h"

namespace kv {

uint8_t LayoutByte(int layout, uint8_t key) {
  if (layout < 1 || layout > 3) return key;
  // Stops at index 14 because the last entry of each row is a 0 filler. Layout 2 with key 0x5B
  // matches index 11 and gives 0x84.
  for (int i = 0; i < 15; ++i)
    if (LayoutTable[0][i] == key) return LayoutTable[layout][i];
  return key;
}

void PureChineseBytes(TextBuffer& t, uint8_t key, uint8_t out[2]) {
  out[0] = 0xA1;
  switch (key) {
    case ' ': out[0] = out[1] = ' '; break;
    case '"':
      out[1] = t.DoubleQuoteOpen ? 0xB1 : 0xB0;
      t.DoubleQuoteOpen = !t.DoubleQuoteOpen;
      break;
    case '\'':
      out[1] = t.SingleQuoteOpen ? 0xAF : 0xAE;
      t.SingleQuoteOpen = !t.SingleQuoteOpen;
      break;
    case '#': out[1] = 0xED; break;
    case '*': out[1] = 0xEF; break;
    case '.': out[1] = 0xA3; break;
    case ';': out[0] = 0xA3, out[1] = 0xAE; break;
    case '_': out[1] = 0xAD; break;
    case '`': out[1] = 0xA2; break;
    case '{': out[1] = 0xBE; break;
    case '}': out[1] = 0xBF; break;
    // Setting the high bit makes the second byte: 'A' (0x41) becomes 0xA3 0xC1.
    default: out[0] = 0xA3, out[1] = static_cast<uint8_t>(key | 0x80); break;
  }
}

void AdjustMarks(TextBuffer& t, int position, int delta) {
  if (!t.BlockMarked() || delta == 0) return;
  if (delta > 0) {
    // An insertion at the block's first byte goes before the block, which
    // keeps exactly its bytes.
    if (t.BlockBegin >= position) {
      t.BlockBegin += delta;
      t.BlockEnd += delta;
    } else if (t.BlockEnd > position) {
      t.BlockEnd += delta;
    }
    return;
  }
  const int n = -delta;
  // Removing 5 bytes at 10 moves a mark at 20 to 15, pulls one at 12 back to 10 and leaves one at
  // 8.
  auto move = [&](int& mark) {
    if (mark >= position + n)
      mark -= n;
    else if (mark >= position)
      mark = position;
  };
  move(t.BlockBegin);
  move(t.BlockEnd);
}

int KeepDeleted(DeletedStore& d, const TextBuffer& t, int position, int count) {
  if (!d.Bytes || !t.Text) return -1;
  int n = count < 0 ? -count : count;
  // Never past the text: a deletion asked to run beyond it keeps what is there.
  if (count < 0)
    n = std::min(n, position);
  else
    n = std::min(n, std::max(t.TextEnd - position, 0));
  if (n == 0) return 0;
  const int held = d.DeletedRun ? d.DeletedLength : 0;
  // Tested before anything changes, so a refused deletion leaves the store and its run intact.
  if (held + n > kDeletedStoreSize) return -1;
  if (!d.DeletedRun) {
    d.DeletedRun = true;
    d.DeletedLength = 0;
  }
  // Bytes deleted backwards go in front, keeping text order: removing 'c' and then 'b' stores
  // "bc".
  if (count < 0) {
    std::memmove(d.Bytes + n, d.Bytes, static_cast<size_t>(d.DeletedLength));
    std::memcpy(d.Bytes, t.Text + position - n, static_cast<size_t>(n));
  } else {
    std::memcpy(d.Bytes + d.DeletedLength, t.Text + position, static_cast<size_t>(n));
  }
  d.DeletedLength += n;
  return n;
}

void EndDeletedRun(DeletedStore& d) { d.DeletedRun = false; }

void SetText(TextBuffer& t, WindowState& w, int rows, const uint8_t* bytes, int length) {
  length = std::clamp(length, 0, kTextCapacity);
  if (length > 0) std::memmove(t.Text, bytes, static_cast<size_t>(length));
  t.TextEnd = length;
  t.Text[length] = 0;
  t.Cursor = 0;
  t.BlockBegin = t.BlockEnd = -1;
  t.Modified = false;
  ResetJournal(t);
  // LayoutWindow with k = 0 starts from RowStart[0], so the old window top must be cleared first.
  w.RowStart[0] = 0;
  InvalidateLineCache(w);
  LayoutWindow(w, t, rows, 0);
}

}  // namespace kv
