/*
 * Connects the decode commands to the text buffer and reports what a zW save lost. Decoding
 * shortens or rewrites the text in place, then resets everything that held positions in the old
 * bytes before the window is drawn again.
 */
#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "common/commands.h"
#include "core/command_handlers.h"
#include "core/conversions.h"
#include "core/editor.h"
#include "core/key_loop.h"
#include "core/print_commands.h"
#include "core/text_entry.h"
#include "core/window.h"
#include "output/hz_codec.h"
#include "output/zw_codec.h"
#include "output_texts.h"

namespace kv {
namespace {

int ZwDecodeCommand(Editor& ed) {
  DecodeText(ed, TextEncoding::kZw);
  return 0;
}

int HzDecodeCommand(Editor& ed) {
  DecodeText(ed, TextEncoding::kHz);
  return 0;
}

}  // namespace

void DecodeText(Editor& ed, TextEncoding encoding) {
  TextBuffer& t = ed.text;
  if (!t.Text) return;
  // The decoder overwrites its input, so this copy is the one source for the comparison and the
  // replacement record below.
  const std::vector<uint8_t> encoded(t.Text, t.Text + t.TextEnd);
  const std::span<uint8_t> text(t.Text, static_cast<size_t>(t.TextEnd));
  t.TextEnd = static_cast<int>(encoding == TextEncoding::kHz ? DecodeHzInPlace(text) : DecodeZwInPlace(text));
  t.Text[t.TextEnd] = 0;
  // A decode that left the bytes as they were makes no record, though the text is still marked as
  // modified further down.
  if (encoded.size() != static_cast<size_t>(t.TextEnd) || !std::equal(encoded.begin(), encoded.end(), t.Text))
    RecordReplacement(t, 0, encoded.data(), static_cast<int>(encoded.size()), t.TextEnd);
  // The marks pointed into the encoded bytes.
  t.BlockBegin = t.BlockEnd = -1;
  t.Cursor = 0;
  t.Modified = true;
  t.RedrawAfterEdit = true;
  // The window top and the line cache describe the old bytes, so both are reset before the layout
  // is computed from them.
  ed.window.RowStart[0] = 0;
  InvalidateLineCache(ed.window);
  LayoutWindow(ed.window, ed.text, ed.screen.BottomRow, 0);
  RedrawWindow(ed, -1);
  if (ed.InputMode() == 0) ShowSize(ed);
}

void ReportZwLoss(Editor& ed, size_t uncarried) {
  if (uncarried == 0) return;
  char line[128];
  std::snprintf(line, sizeof line, gb::ConvZwUncarried, uncarried);
  ShowMessage(ed, line, MessageMode::kError);
}

void InstallOutputCommands(CommandHandlers& h) {
  h.At[cmd::ZwDecode] = ZwDecodeCommand;
  h.At[cmd::HzDecode] = HzDecodeCommand;
  InstallPrintCommands(h);
}

}  // namespace kv
