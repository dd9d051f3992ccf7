/*
 * Carries out the font switch command: the setting and the open font file change together, or both
 * go back to what they were.
 */
#include "core/display_commands.h"

#include <cstdio>
#include <memory>

#include "common/commands.h"
#include "core/command_handlers.h"
#include "core/editor.h"
#include "core/key_loop.h"
#include "core/window.h"
#include "core_texts.h"
#include "display/fonts.h"
#include "input/ime_state.h"

namespace kv {

void SwitchCCLIB(Editor& ed) {
  auto& fanti = ed.Settings().StartFanTi;
  fanti = !fanti;
  // The old file is set aside, not closed, so that a failed open can put it back.
  auto old = std::move(ed.fonts.HanziFile);
  if (OpenHanziFont(ed.fonts, ed.memory, false) != 0) {
    char message[80];
    // Built before the setting is turned back, so it names the font that failed to open.
    std::snprintf(message, sizeof message, gb::FontMissing, Fonts::kFontNames[fanti ? 1 : 0]);
    fanti = !fanti;
    ed.fonts.HanziFile = std::move(old);
    // The RAM copy was not touched by the failed open.
    ShowMessage(ed, message, MessageMode::kError);
    return;
  }
  old.reset();
  RedrawWindow(ed, -1);
  RedrawInputStatus(ed.ime);
}

void InstallDisplayCommands(CommandHandlers& handlers) { handlers.At[cmd::SwitchCCLIB] = Handler<SwitchCCLIB>; }

}  // namespace kv
