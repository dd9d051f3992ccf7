#include "core/blocks.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/commands.h"
#include "core/command_handlers.h"
#include "core/editor.h"
#include "core/key_loop.h"
#include "core/text_entry.h"
#include "core/window.h"
#include "core_texts.h"
#include "display/screen.h"
#include "output/text_charsets.h"
#include "platform/charset.h"

namespace kv {
namespace {

bool High(uint8_t b) { return b > 0xA0; }

bool CursorInWindow(const Editor& ed) {
  const WindowState& w = ed.window;
  return ed.text.Cursor >= w.WindowTop() && ed.text.Cursor < w.RowStart[ed.screen.BottomRow];
}

// LayoutWindow (0); a cursor that a block command took outside the window
// (to a block start above it) brings the window along. Returns whether the
// window moved. Finding the new top says nothing about the command's success.
bool LayOut(Editor& ed) {
  LayoutWindow(ed.window, ed.text, ed.screen.BottomRow, 0);
  if (CursorInWindow(ed)) return false;
  const bool ok = ed.loop.CommandOk;
  ed.window.RowStart[0] = RowStartBefore(ed, ed.text.Cursor, 1);
  ed.loop.CommandOk = ok;
  LayoutWindow(ed.window, ed.text, ed.screen.BottomRow, 0);
  return true;
}

// The end of every block command that does not refresh the window itself.
void RedrawAll(Editor& ed) {
  LayOut(ed);
  RedrawWindow(ed, -1);
}

// RefreshWindow (1) after a paste or deletion; the window top it looks for
// may be the text start, which is no failure of the command.
void Refresh(Editor& ed) {
  const bool ok = ed.loop.CommandOk;
  RefreshWindow(ed, 1);
  ed.loop.CommandOk = ok;
}

// A copy that found no memory leaves the window as it was; only the cursor
// moved to the block start.
void ShowCursorAfterFailedCopy(Editor& ed) {
  if (LayOut(ed))
    RedrawWindow(ed, -1);
  else
    MoveCursor(ed.screen, ed.window.CursorWinRow, ed.window.CursorWinCol);
}

void MarkBlock(Editor& ed) {
  TextBuffer& t = ed.text;
  if (!t.BlockMarked()) {
    // The character under the cursor is the block.
    const bool pair = t.Cursor + 1 < t.TextEnd && High(t.Text[t.Cursor]) && High(t.Text[t.Cursor + 1]);
    t.BlockBegin = t.Cursor;
    t.BlockEnd = std::min(t.Cursor + (pair ? 2 : 1), t.TextEnd);
  } else if (t.Cursor < t.BlockBegin) {
    t.BlockBegin = t.Cursor;
  } else if (t.Cursor > t.BlockBegin) {
    t.BlockEnd = t.Cursor;
  }
  RedrawAll(ed);
}

// Whole window rows: the cursor's row, its LF included.
void MarkLine(Editor& ed) {
  TextBuffer& t = ed.text;
  LayOut(ed);
  const WindowState& w = ed.window;
  const int row_start = w.RowStart[w.CursorWinRow];
  const int next_row = std::min(w.RowStart[w.CursorWinRow + 1], t.TextEnd);
  if (!t.BlockMarked()) {
    t.BlockBegin = row_start;
    t.BlockEnd = next_row;
  } else {
    if (t.Cursor >= t.BlockBegin) t.BlockEnd = next_row;
    if (t.Cursor <= t.BlockBegin) t.BlockBegin = row_start;
  }
  RedrawAll(ed);
}

void Unmark(TextBuffer& t) { t.BlockBegin = t.BlockEnd = -1; }

// True when the block went into the store.
bool Copy(Editor& ed) {
  const bool marked = ed.text.BlockMarked();
  if (marked && CopyToStore(ed) < 0) return false;
  RedrawAll(ed);
  if (marked) ShowPosition(ed, false);  // the cursor went to the block start
  return marked;
}

void DelBlock(Editor& ed) {
  if (!ed.text.BlockMarked()) {
    RedrawAll(ed);
    return;
  }
  if (CopyToStore(ed) < 0) return;
  if (ed.blocks.BlockStoreSize > 0) DeleteAtCursor(ed, ed.blocks.BlockStoreSize, false);
  Refresh(ed);
}

// True when a marked block went into the store (and was pasted).
bool CopyBlock(Editor& ed) {
  TextBuffer& t = ed.text;
  const bool marked = t.BlockMarked();
  if (marked) {
    const int f = t.Cursor;
    if (CopyToStore(ed) < 0) return false;
    t.Cursor = f;
  }
  PasteStore(ed);
  return marked;
}

// The text as other programs read it: UTF-8 with its line ends and tabs,
// each other byte as the window shows it; in a text read from UTF-8 or
// GB18030, the characters kept for GB2312's empty rows as they were.
std::string DesktopText(const uint8_t* bytes, int n, const ForeignChars* foreign) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    if (High(b) && i + 1 < n && High(bytes[i + 1])) {
      std::string c = GbToUtf8(b, bytes[i + 1]);
      if (c.empty() && foreign) c = KeptCharacterUtf8(*foreign, b, bytes[i + 1]);
      out += c.empty() ? "\xEF\xBF\xBD" : c;
      ++i;
    } else if (b == '\n' || b == '\t' || (b >= 0x20 && b < 0x7F)) {
      out += static_cast<char>(b);
    } else {
      AppendUtf8(out, TextByteChar(b));
    }
  }
  return out;
}

// Copy and CopyBlock also give the block to the desktop.
void PutStoreOnClipboard(Editor& ed) {
  const BlockStore& s = ed.blocks;
  const FileSlot* slot = ed.files.CurrentSlot;
  const ForeignChars* foreign = slot && slot->ForeignCodes ? &ed.files.Foreign : nullptr;
  if (!s.Empty()) ed.machine.PutOnClipboard(DesktopText(s.Bytes, s.BlockStoreSize, foreign));
}

int CopyCommand(Editor& ed) {
  if (Copy(ed)) PutStoreOnClipboard(ed);
  return 0;
}

int CopyBlockCommand(Editor& ed) {
  if (CopyBlock(ed)) PutStoreOnClipboard(ed);
  return 0;
}

void MoveBlock(Editor& ed) {
  TextBuffer& t = ed.text;
  if (!t.BlockMarked()) {
    FailCommand(ed);
    RedrawAll(ed);
    return;
  }
  // A text at its capacity takes no insertion, not even the block that was
  // just taken out of it: refuse before anything is removed.
  if (t.TextEnd >= kTextCapacity) {
    ShowMessage(ed, gb::TextMemoryFull, MessageMode::kError);
    return;
  }
  int f = t.Cursor;
  if (CopyToStore(ed) < 0) return;
  const int b = t.Cursor;
  const int size = ed.blocks.BlockStoreSize;
  if (size > 0) DeleteAtCursor(ed, size, false);
  if (f >= b + size)
    f -= size;
  else if (f >= b)
    f = b;
  t.Cursor = f;
  PasteStore(ed);
}


}  // namespace

BlockStore::~BlockStore() { Free(); }

void BlockStore::Free() {
  if (Bytes && From) From->FreeMemory(Bytes);
  Bytes = nullptr;
  BlockStoreSize = 0;
  From = nullptr;
}

int CopyToStore(Editor& ed) {
  TextBuffer& t = ed.text;
  BlockStore& s = ed.blocks;
  const int begin = std::clamp(t.BlockBegin, 0, t.TextEnd);
  const int end = std::clamp(t.BlockEnd, begin, t.TextEnd);
  t.Cursor = begin;
  s.Free();
  const int size = end - begin;
  // An empty block leaves an empty store: there is nothing to paste.
  if (size > 0) {
    auto* bytes = static_cast<uint8_t*>(ed.machine.AllocateMemory(static_cast<size_t>(size)));
    if (!bytes) {
      ShowMessage(ed, gb::BlockTooBig, MessageMode::kError);
      ShowCursorAfterFailedCopy(ed);
      return -1;
    }
    std::memcpy(bytes, t.Text + begin, static_cast<size_t>(size));
    s.Bytes = bytes;
    s.From = &ed.machine;
    s.BlockStoreSize = size;
  }
  Unmark(t);
  return 1;
}

int PasteStore(Editor& ed) {
  TextBuffer& t = ed.text;
  const BlockStore& s = ed.blocks;
  if (s.Empty()) {
    FailCommand(ed);
    RedrawAll(ed);
    return 0;
  }
  const int p = t.Cursor;
  t.RedrawAfterEdit = false;
  if (EditAtCursor(ed, s.Bytes, -s.BlockStoreSize) < 0) {
    t.RedrawAfterEdit = true;
    RedrawAll(ed);
    return -1;
  }
  t.BlockBegin = p;
  t.BlockEnd = p + s.BlockStoreSize;
  Refresh(ed);
  return 1;
}

void BlockCommand(Editor& ed, int code) {
  switch (code) {
    case cmd::MarkBlock: MarkBlock(ed); break;
    case cmd::MarkLine: MarkLine(ed); break;
    case cmd::UnMarkBlock:
      Unmark(ed.text);
      RedrawAll(ed);
      break;
    case cmd::Copy: Copy(ed); break;
    case cmd::DelBlock: DelBlock(ed); break;
    case cmd::CopyBlock: CopyBlock(ed); break;
    case cmd::MoveBlock: MoveBlock(ed); break;
    case cmd::Paste:
    case cmd::UnDelBlock: PasteStore(ed); break;
    default: break;
  }
}

void InstallBlockCommands(CommandHandlers& h) {
  InstallCodeHandlers<BlockCommand, cmd::MarkBlock, cmd::MarkLine, cmd::UnMarkBlock, cmd::DelBlock, cmd::MoveBlock,
                      cmd::Paste, cmd::UnDelBlock>(h);
  h.At[cmd::Copy] = CopyCommand;
  h.At[cmd::CopyBlock] = CopyBlockCommand;
}

}  // namespace kv
