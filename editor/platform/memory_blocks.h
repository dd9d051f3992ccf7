// The memory blocks taken from the machine, recorded in the order they were
// taken so that every one is given back: all of them at shutdown, or the last
// ones when the step that took them fails.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/host.h"

namespace kv {

struct MemoryBlocks {
  explicit MemoryBlocks(Host& h) : host(h) {}
  ~MemoryBlocks();
  MemoryBlocks(const MemoryBlocks&) = delete;
  MemoryBlocks& operator=(const MemoryBlocks&) = delete;

  Host& host;
  std::vector<void*> taken;  // in the order taken
};

// Takes paragraphs (16-byte units) from the machine and records the block;
// nullptr when refused.
void* AllocParagraphs(MemoryBlocks& memory, int paragraphs);
// Gives back every block after the first keep blocks of the table.
void FreeBlocksAfter(MemoryBlocks& memory, size_t keep);

}  // namespace kv
