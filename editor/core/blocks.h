// The marked block and the block store. The block is the bytes BlockBegin ..
// BlockEnd-1 of the text (TextBuffer); the store keeps a copy of the last
// block copied, and outlives file switches so that a block copied in one file
// can be pasted into the next.
#pragma once

#include <cstdint>

namespace kv {

struct Editor;
class Machine;

// Taken from the machine's memory with exactly the block's size for each
// copy, so that a copy fails when memory is short as any other block would.
struct BlockStore {
  BlockStore() = default;
  BlockStore(const BlockStore&) = delete;
  BlockStore& operator=(const BlockStore&) = delete;
  ~BlockStore();

  uint8_t* Bytes = nullptr;  // nullptr: empty
  int BlockStoreSize = 0;
  Machine* From = nullptr;   // where Bytes came from, to give them back
  bool Empty() const { return Bytes == nullptr; }
  void Free();
};

// Cursor to the block start, and the block into the store (the old store is
// given back first). 1 copied and the block unmarked; -1 no memory for it:
// the message is shown, the store is empty and the block stays marked.
int CopyToStore(Editor& ed);
// Inserts the store at the cursor and marks the inserted text as the block.
// 1 pasted; 0 the store was empty (FailCommand); -1 the text would grow too
// long (the text buffer's message was shown).
int PasteStore(Editor& ed);

// Every block command: MarkBlock, MarkLine, UnMarkBlock, Copy, DelBlock,
// CopyBlock, MoveBlock, Paste and UnDelBlock. Other codes do nothing.
void BlockCommand(Editor& ed, int code);

}  // namespace kv
