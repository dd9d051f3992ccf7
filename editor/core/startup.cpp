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
#include "core/undo_commands.h"
#include "core_texts.h"
#include "display/fonts.h"
#include "display/screen.h"
#include "input/ime_state.h"
#include "keys/keyboard.h"
#include "platform/user_files.h"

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

// KVZK= on the first line, KVDIC= on the second, and after them lines
// LPT1= to LPT4= naming where each printer port sends its bytes: of the
// program's KAVORI.INI and then of the user's, whose lines win.
void ReadIniFile(Editor& ed) {
  std::string value;
  for (const IniFile& ini : KavoriIniFiles(ed.data)) {
    const std::vector<std::string>& lines = ini.lines;
    if (lines.size() > 0 && IniValue(lines[0].substr(0, 80), "KVZK=", &value)) ed.start.FontDir = value;
    if (lines.size() > 1 && IniValue(lines[1].substr(0, 80), "KVDIC=", &value)) ed.start.DicDir = value;
    for (size_t i = 2; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (line.size() < 5 || line.compare(0, 3, "LPT") != 0 || line[3] < '1' || line[3] > '4' || line[4] != '=')
        continue;
      // A path may hold blanks: the value is the rest of the line.
      std::string dest = line.substr(5);
      while (!dest.empty() && static_cast<unsigned char>(dest.back()) <= 0x20) dest.pop_back();
      ed.start.PrinterDestinations[line[3] - '1'] = dest;
    }
  }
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

// NextFile / PrevFile go round the ring of open files and load the file reached.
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

int MainLoopValue(Editor& ed, int value) {
  if (ed.ime.StatusOverwritten) {
    RedrawInputStatus(ed.ime);
    ed.ime.StatusOverwritten = false;
  }
  // Each command is one step of the journal; a run of typing is one step.
  const bool typing = ContinuesTyping(ed, value);
  if (!typing) CloseStep(ed.text);
  const int result = HandleTextKey(ed, value) ? 0 : ExecuteCommand(ed, value);
  if (typing)
    KeepStepOpen(ed.text);
  else
    CloseStep(ed.text);
  return result;
}

int MainLoopPass(Editor& ed) {
  const int result = MainLoopValue(ed, GetCommand(ed, GetCommandMode::kMainLoop));
  if (result == cmd::NextFile || result == cmd::PrevFile) SwitchFile(ed, result == cmd::NextFile);
  return result;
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
  // An autosave file left behind means the last run ended abnormally.
  if (m.Open(kAutoSaveName, OpenFor::kRead, FileMode::kBinary)) {
    Beep(ed.keyboard, 1000, 10);
    m.ConsoleWrite("WARNING: KAVORI was stopped abnormally when last time it was used. \n");
    m.ConsoleWrite("\t Please rename autosave.kvx to another name for possible recovery.\n");
    std::string dir = m.CurrentDirectory();
    if (dir.empty() || dir.back() != '/') dir += '/';
    m.ConsoleWrite("\t The text that run had not saved is in " + dir + kAutoSaveName +
                   ": rename it (e.g. mv autosave.kvx recovered.txt) and open the new name to get it back.\n");
    return 0;
  }
  // The keyboard, the Ctrl-C handler, the start directory.
  if (ed.Settings().EnhancedKeyboard && !m.EnhancedKeyboard()) ed.Settings().EnhancedKeyboard = 0;
  m.SetInterruptHandler(OnInterrupt, &ed);
  ed.start.StartDir = m.CurrentDirectory();
  // The TextBuffer's block.
  if (!TakeTextBlock(ed)) {
    m.ConsoleWrite("Not enough memory\n");
    return 1;
  }
  // The data directories: beside the program, then KAVORI.INI, then the environment.
  ed.start.ProgramDir = DirectoryOf(m.ProgramPath());
  ed.start.FontDir = ed.start.DicDir = ed.start.ProgramDir;
  ed.start.UserDir = ChooseUserDirectory(m, ed.start.ProgramDir);
  ReadIniFile(ed);
  if (auto v = m.GetEnv("KVZK")) ed.start.FontDir = *v;
  if (auto v = m.GetEnv("KVDIC")) ed.start.DicDir = *v;
  if (m.GetEnv("NOLOGO")) ed.start.LogoFlag = false;
  for (int port = 0; port < 4; ++port) {
    if (auto v = m.GetEnv("KVLPT" + std::to_string(port + 1))) ed.start.PrinterDestinations[port] = *v;
    m.SetPrinterDestination(port, ed.start.PrinterDestinations[port]);
  }
  // A relative data directory means the start directory: the directory
  // window may change the current one later.
  for (std::string* dir : {&ed.start.FontDir, &ed.start.DicDir})
    if (!dir->empty() && (*dir)[0] != '/') *dir = ed.start.StartDir + "/" + *dir;
  // The options; the first argument that is not one begins the file names.
  const size_t first_file = ReadOptions(ed, args);
  // The ASCII font, the graphics screen and the mouse.
  std::string font_problem;
  const bool ascii_font = LoadAsciiFont(ed.fonts, &font_problem);
  if (!font_problem.empty()) m.ConsoleWrite(font_problem);
  if (!ascii_font) return 0;
  SetVideoMode(ed.screen, kGraphicsMode);
  MouseReset(ed.keyboard);
  // The notices become readable; the start screen.
  for (auto& notice : ed.start.Notices)
    for (char& c : notice) c = static_cast<char>(c & 0x7F);
  DrawStartScreen(ed);
  // The DeletedStore and the Chinese font.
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
  // The start screen stays a moment; a key ends the pause.
  Delay(ed.keyboard, 30);
  // The PinYin and association dictionaries.
  LoadDictionaries(ed);
  // The files of the command line, the first of them loaded; then the main loop.
  std::vector<std::string> files(args.begin() + static_cast<long>(first_file), args.end());
  ClearRows(ed.screen, 0, ed.screen.BottomRow - 1);
  if (OpenStartFiles(ed, files, ed.start.FileEncoding) != 0) {
    while (MainLoopPass(ed) != cmd::QuitAll) {
    }
  }
  Shutdown(ed);
  return 0;
}

}  // namespace kv
