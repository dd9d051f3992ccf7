/*
 * Takes blocks through the host and records each one, so the destructor or a failing step can
 * return them.
 */
#include "platform/memory_blocks.h"

namespace kv {

MemoryBlocks::~MemoryBlocks() { FreeBlocksAfter(*this, 0); }

void* AllocParagraphs(MemoryBlocks& memory, int paragraphs) {
  void* block = memory.host.AllocateMemory(static_cast<size_t>(paragraphs) * 16);
  if (block) memory.taken.push_back(block);
  return block;
}

void FreeBlocksAfter(MemoryBlocks& memory, size_t keep) {
  auto& blocks = memory.taken;
  for (size_t i = keep; i < blocks.size(); ++i) memory.host.FreeMemory(blocks[i]);
  // Shrinks only; a keep beyond the size would otherwise append nulls.
  if (blocks.size() > keep) blocks.resize(keep);
}

}  // namespace kv
