/*
 * Builds the editor's state on a machine and frees its memory blocks at the end. Construction
 * fills the command table and the notices, while the text block and the store for deleted text
 * have to be taken by separate calls, the first of which can fail.
 */
#include "core/editor.h"

#include "common/config_image.h"

namespace kv {
namespace {

constexpr const char* kNoticeTexts[5] = {
    // The start screen leaves 13 columns for the first and the third.
    "KAVORI CGA",
    "KAVORI Chinese Writer",
    "(C) KAVORI",
    "Press any key",
    "Free to copy",
};

}  // namespace

Editor::Editor(Machine& m) : Editor(m, LoadEmbeddedConfigAreas()) {}

Editor::Editor(Machine& m, const ConfigAreas& areas) : machine(m), memory(m), config(areas) {
  InstallAllCommandHandlers(handlers);
  // Stopping at 47 characters leaves the last of the 48 zeroed bytes as terminator.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; kNoticeTexts[i][j] && j < 47; ++j) start.Notices[i][j] = static_cast<char>(kNoticeTexts[i][j] | 0x80);
}

const char* Notice(const Editor& ed, int index) { return ed.start.Notices[index]; }

Editor::~Editor() { FreeBlocksAfter(memory, 0); }

bool TakeTextBlock(Editor& ed) {
  auto* block = static_cast<uint8_t*>(AllocParagraphs(ed.memory, 0x1000));
  if (!block) return false;
  ed.text.Text = block;
  ed.text.Text[0] = 0;
  ed.text.TextEnd = ed.text.Cursor = 0;
  return true;
}

void TakeDeletedStore(Editor& ed) {
  ed.deleted_storage.assign(kDeletedStoreSize, 0);
  ed.deleted.Bytes = ed.deleted_storage.data();
  ed.deleted.DeletedLength = 0;
}

}  // namespace kv
