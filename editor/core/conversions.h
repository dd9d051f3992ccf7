// The conversion commands: decoding the text in memory from HZ or zW, and
// what a zW save tells the user about characters the format cannot carry.
#pragma once

#include <cstddef>

#include "core/files.h"

namespace kv {

struct Editor;
struct CommandHandlers;

// Decodes the whole TextBuffer in place from zW or HZ whatever the file's
// own encoding; the cursor and the window go to the text start, and the text
// counts as changed.
void DecodeText(Editor& ed, TextEncoding encoding);

// After a zW save that wrote `uncarried` characters of rows 8 and 9 whose
// pairs read back as escapes: says how many, as an error message.
void ReportZwLoss(Editor& ed, size_t uncarried);

}  // namespace kv
