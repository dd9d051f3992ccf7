// The editor's whole state: one record per subsystem, each with the one
// instance the program has. Tests build an Editor afresh on any Machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/config_areas.h"
#include "core/blocks.h"
#include "core/command_handlers.h"
#include "core/files.h"
#include "core/input_commands.h"
#include "core/key_loop.h"
#include "core/list_window.h"
#include "core/menu.h"
#include "core/search.h"
#include "core/text_entry.h"
#include "core/window.h"
#include "display/fonts.h"
#include "display/screen.h"
#include "input/ime_state.h"
#include "keys/keyboard.h"
#include "platform/machine.h"
#include "platform/memory_blocks.h"
#include "platform/user_files.h"

namespace kv {

struct StartupState {
  std::string ProgramDir, FontDir, DicDir;
  // The user's own data directory while the user may not write ProgramDir,
  // else "" (platform/user_files.h).
  std::string UserDir;
  std::string StartDir;
  TextEncoding FileEncoding = TextEncoding::kPlain;  // -zw, -hz, -u8, -gbk
  // Where LPT1..LPT4 send their bytes ("" the default), from KAVORI.INI and
  // the KVLPT1..KVLPT4 variables.
  std::string PrinterDestinations[4];
  bool LogoFlag = true;
  // The five notices, stored with bit 7 of every byte set until start-up
  // clears it; the start screen, quick help and logo show some of them.
  char Notices[5][48] = {};
};

struct Editor {
  explicit Editor(Machine& m);
  Editor(Machine& m, const ConfigAreas& areas);
  ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  Machine& machine;
  MemoryBlocks memory;  // the blocks taken from the machine (AllocParagraphs)
  ConfigAreas config;   // the live copy of the configuration areas
  OptionsArea& Settings() { return config.Options; }
  const OptionsArea& Settings() const { return config.Options; }
  KeysArea& Keys() { return config.Keys; }
  HelpArea& Help() { return config.Help; }
  int InputMode() const { return config.Options.StartInputMode; }

  StartupState start;
  DataDirs data{machine, start.ProgramDir, start.UserDir, start.DicDir};  // the data files' directories
  TextBuffer text;
  DeletedStore deleted;
  BlockStore blocks;
  PromptEdit prompt;
  Fonts fonts{machine, config.Options, start.FontDir};
  Screen screen{machine, fonts, config.Options};
  WindowState window;
  KeyboardState keyboard{machine};  // the keyboard and mouse as PollKey left them
  KeyLoopState loop;
  EditorImeHost ime_host{*this};
  ImeState ime{screen, keyboard, config.Options, machine, memory, data, ime_host};
  CommandHandlers handlers;
  FileRing files;
  MenuState menu;
  ListWindowState list_window;
  SearchRecord search;
  std::vector<uint8_t> deleted_storage;  // DeletedStore's block, from the program's heap
};

// Start-up's memory steps: the 64 KB TextBuffer block from the machine
// (false when refused) and the DeletedStore from the heap.
bool TakeTextBlock(Editor& ed);
void TakeDeletedStore(Editor& ed);

// Notice 0..4 (as stored: readable once start-up has cleared bit 7).
const char* Notice(const Editor& ed, int index);

}  // namespace kv
