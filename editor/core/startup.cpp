#include "core/startup.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/editor.h"
#include "core/files.h"
#include "core/key_loop.h"
#include "core/logo.h"
#include "core/macros.h"
#include "core/text_entry.h"
#include "core_texts.h"
#include "display/fonts.h"
#include "display/screen.h"
#include "input/ime_state.h"
#include "keys/keyboard.h"

namespace kv {
namespace {

constexpr int kGraphicsMode = 6;
constexpr const char* kBuildDate = "Jun 10 1992";

// Ctrl-C: redraw the separator (the interrupt may have left marks) and set
// the flag that long operations poll.
void OnInterrupt(void* context) {
  auto& ed = *static_cast<Editor*>(context);
  if (ed.machine.Video().mode == kGraphicsMode) DrawSeparator(ed.screen);
  ed.loop.BreakFlag = 1;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The value of "KEY=value": up to the first blank or control character.
bool IniValue(const std::string& line, const char* key, std::string* value) {
  const size_t n = std::strlen(key);
  if (line.compare(0, n, key) != 0) return false;
  size_t end = n;
  while (end < line.size() && static_cast<unsigned char>(line[end]) > 0x20) ++end;
  *value = line.substr(n, end - n);
  return true;
}

void ReadIniFile(Editor& ed) {
  auto file = ed.machine.Open(ed.start.ProgramDir + "/KAVORI.INI", OpenFor::kRead, FileMode::kText);
  if (!file) return;
  std::string lines[2];
  int line = 0;
  char c;
  while (line < 2 && file->Read(&c, 1) == 1) {
    if (c == '\n') {
      ++line;
      continue;
    }
    if (lines[line].size() < 80) lines[line] += c;
  }
  std::string value;
  if (IniValue(lines[0], "KVZK=", &value)) ed.start.FontDir = value;
  if (IniValue(lines[1], "KVDIC=", &value)) ed.start.DicDir = value;
}

// Reads the options; returns the index of the first file argument.
size_t ReadOptions(Editor& ed, const std::vector<std::string>& args) {
  size_t i = 0;
  for (; i < args.size(); ++i) {
    std::string arg = args[i];
    // On Linux '/' begins a path, so only '-' marks an option.
    if (arg.empty() || arg[0] != '-') break;
    // The macro file's name keeps its case, as every file name here does.
    const std::string name = arg.substr(std::min<size_t>(2, arg.size()));
    for (char& ch : arg) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const char letter = arg.size() > 1 ? arg[1] : 0;
    switch (letter) {
      case '?': ed.loop.PlayPointer = 0; break;
      case 'h':
        if (arg == "-hz") ed.start.FileEncoding = TextEncoding::kHz;
        else ed.loop.PlayPointer = 0;
        break;
      case 'z':
        if (arg == "-zw") ed.start.FileEncoding = TextEncoding::kZw;
        break;
      case 'u':
        if (arg == "-u8") ed.start.FileEncoding = TextEncoding::kUtf8;
        break;
      case 'g':
        if (arg == "-gbk") ed.start.FileEncoding = TextEncoding::kGb18030;
        break;
      case 'd': ed.loop.PlayPointer = 3; break;
      case 'c': ed.Settings().Vga25Lines = 1; break;
      case 'v': ed.ime.NoAssociation = true; break;
      case 'l': ReadMacroFile(ed, name); break;
      case 'x':
        if (ReadMacroFile(ed, name) == 1) ed.loop.PlayPointer = ed.Keys().MacroUsed + 1;
        break;
      default: break;
    }
  }
  return i;
}

void DrawStartScreen(Editor& ed) {
  DrawSeparator(ed.screen);
  DrawPicture(ed.screen, StartPicture(0), 2, 2);
  DrawPicture(ed.screen, StartPicture(ed.Settings().StartFanTi ? 3 : 1), 2, 10);
  DrawPicture(ed.screen, StartPicture(2), 2, 18);
  DrawText(ed.screen, Notice(ed, 0), 2, 27);
  DrawText(ed.screen, kBuildDate, 2, 67);
  DrawText(ed.screen, Notice(ed, 2), 3, 27);
  DrawTitleGlyphs(ed, 3, 41);
}

// Main loop step 5: NextFile / PrevFile go round the ring.
void SwitchFile(Editor& ed, bool next) {
  FileRing& ring = ed.files;
  if (!ring.CurrentSlot || ring.CurrentSlot->Next == ring.CurrentSlot) return;
  ring.LeavingSlot = ring.CurrentSlot;
  ring.CurrentSlot = next ? ring.CurrentSlot->Next : ring.CurrentSlot->Previous;
  const std::string name = ring.CurrentSlot->FileName;
  OpenFile(ed, &name, ring.CurrentSlot->Encoding);
}

}  // namespace

bool HandleTextKey(Editor& ed, int key) {
  if (ed.loop.LiteralFlag || key == key::AltSpace || key == key::AltComma || key == key::AltPeriod) {
    EditAtCursor(ed, nullptr, key);
    return true;
  }
  const bool text_key = (key >= 0x20 && key <= 0x7E) || key == key::Backspace ||
                        (key == cmd::HardReturn && ed.InputMode() > kModeGb);
  if (!text_key) return false;
  int result = key;
  if (ed.InputMode() != kModeAscii) result = InputMethodKey(ed.ime, key, ed.loop.KeypadKey);
  if (result != 0) EditAtCursor(ed, nullptr, result);
  return true;
}

void Shutdown(Editor& ed) {
  // Autosaves go to the directory current at the time: one written after a
  // change of directory must not be left behind to raise a false alarm.
  ed.machine.Remove(kAutoSaveName);
  if (ed.Settings().RestoreStartDir && !ed.start.StartDir.empty()) ed.machine.ChangeDirectory(ed.start.StartDir);
  if (ed.Settings().AutoSaveDictionaries) SaveDictionaries(ed);
  FreeBlocksAfter(ed.memory, 0);
  ed.text.Text = nullptr;
  SetVideoMode(ed.screen, 3);
  ed.machine.Remove(kAutoSaveName);
}

int RunEditor(Editor& ed, const std::vector<std::string>& args) {
  Machine& m = ed.machine;
  // 1. An autosave file left behind means the last run ended abnormally.
  if (m.Open(kAutoSaveName, OpenFor::kRead, FileMode::kBinary)) {
    Beep(ed.keyboard, 1000, 10);
    m.ConsoleWrite("WARNING: KAVORI was stopped abnormally when last time it was used. \n");
    m.ConsoleWrite("\t Please rename autosave.kvx to another name for possible recovery.\n");
    return 0;
  }
  // 2-4.
  if (ed.Settings().EnhancedKeyboard && !m.EnhancedKeyboard()) ed.Settings().EnhancedKeyboard = 0;
  m.SetInterruptHandler(OnInterrupt, &ed);
  ed.start.StartDir = m.CurrentDirectory();
  // 5.
  if (!TakeTextBlock(ed)) {
    m.ConsoleWrite("Not enough memory\n");
    return 1;
  }
  // 6-8.
  ed.start.ProgramDir = DirectoryOf(m.ProgramPath());
  ed.start.FontDir = ed.start.DicDir = ed.start.ProgramDir;
  ReadIniFile(ed);
  if (auto v = m.GetEnv("KVZK")) ed.start.FontDir = *v;
  if (auto v = m.GetEnv("KVDIC")) ed.start.DicDir = *v;
  if (m.GetEnv("NOLOGO")) ed.start.LogoFlag = false;
  // A relative data directory means the start directory: the directory
  // window may change the current one later.
  for (std::string* dir : {&ed.start.FontDir, &ed.start.DicDir})
    if (!dir->empty() && (*dir)[0] != '/') *dir = ed.start.StartDir + "/" + *dir;
  // 9.
  const size_t first_file = ReadOptions(ed, args);
  // 10-12.
  if (!LoadAsciiFont(ed.fonts)) return 0;
  SetVideoMode(ed.screen, kGraphicsMode);
  MouseReset(ed.keyboard);
  // 13-14.
  for (auto& notice : ed.start.Notices)
    for (char& c : notice) c = static_cast<char>(c & 0x7F);
  DrawStartScreen(ed);
  // 15-16.
  TakeDeletedStore(ed);
  if (OpenHanziFont(ed.fonts, ed.memory, true) != 0) {
    DrawText(ed.screen, "Font file not found, Press any key to Exit", 6, 20);
    WaitKey(ed);
    SetVideoMode(ed.screen, 3);
    FreeBlocksAfter(ed.memory, 0);
    return 1;
  }
  DrawText(ed.screen, gb::StartTitle, 2, 40);
  if (ed.fonts.HanziFileSize < kHanziFontSize) {
    char message[160];
    std::snprintf(message, sizeof message, gb::StartFontShort, Fonts::kFontNames[ed.Settings().StartFanTi ? 1 : 0]);
    DrawText(ed.screen, message, 7, 10);
  }
  // 17.
  Delay(ed.keyboard, 30);
  // 18-19.
  LoadDictionaries(ed);
  // 20-22.
  std::vector<std::string> files(args.begin() + static_cast<long>(first_file), args.end());
  ClearRows(ed.screen, 0, ed.screen.BottomRow - 1);
  int key = 0;
  if (OpenStartFiles(ed, files, ed.start.FileEncoding) != 0) {
    do {
      key = GetCommand(ed, GetCommandMode::kMainLoop);
      if (ed.ime.StatusOverwritten) {
        RedrawInputStatus(ed.ime);
        ed.ime.StatusOverwritten = false;
      }
      if (HandleTextKey(ed, key)) continue;
      key = ExecuteCommand(ed, key);
      if (key == cmd::NextFile || key == cmd::PrevFile) SwitchFile(ed, key == cmd::NextFile);
    } while (key != cmd::QuitAll);
  }
  Shutdown(ed);
  return 0;
}

}  // namespace kv
