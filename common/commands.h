// CommandCodes and their names: the one table that the editor's dispatch and
// the configurator's key file compiler share.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/ascii_case.h"

namespace kv {

namespace cmd {
// Gives each editor command a one-byte code and translates between codes and names in both
// directions. The enum is unscoped over uint8_t, so a code goes into a KeyMap byte or a constexpr
// table without a cast. kCommandTable pairs names with codes, and both lookups scan it from the
// top, so its order decides which of two names sharing a code is reported. The numbers are part of
// the stored data: the configuration areas keep them in key maps and macros, so renumbering a
// command changes what existing areas mean.
enum : uint8_t {
  Nothing = 0x00, Replace = 0x8F, BegLine = 0x90, BegScreen = 0x91,
  CopyBlock = 0x92, CursorDown = 0x93, CursorLeft = 0x94, CursorRight = 0x95,
  CursorUp = 0x96, DelChar = 0x97, DelBlock = 0x98, DelLine = 0x99,
  DelToBegLine = 0x9A, DelToEndLine = 0x9B, DupLine = 0x9C, EndFile = 0x9D,
  EndLine = 0x9E, EndScreen = 0x9F, Enter = 0xA0, Escape = 0xA1,
  MarkBlock = 0xA2, MarkLine = 0xA3, MoveBlock = 0xA4, PageDown = 0xA5,
  PageUp = 0xA6, ScrollDown = 0xA7, Paste = 0xA8, ScrollUp = 0xA9,
  SearchForward = 0xAA, SearchBackward = 0xAB, MacroRec = 0xAC, MacroExec = 0xAD,
  JTrue = 0xAE, JFalse = 0xAF, Jump = 0xB0, WordCount = 0xB1,
  RepeatCmd = 0xB2, FileStatus = 0xB5, MetaKey = 0xB6, SaveAs = 0xB7,
  GotoBlock = 0xB8, ToggleEOL = 0xB9, GotoLine = 0xBA, QuickHelp = 0xBB,
  SaveFile = 0xBC, QuitFile = 0xBD, File = 0xBE, Search = 0xBF,
  SearchReplace = 0xC0, RenameFile = 0xC1, EditFile = 0xC2, Undo = 0xC3, NextFile = 0xC4, Redo = 0xC5,
  TabRight = 0xC6, TimeDate = 0xC7, UnDelBlock = 0xC9, UnDelLine = 0xCA,
  UnMarkBlock = 0xCB, WordLeft = 0xCD, WordRight = 0xCE, BackSpace = 0xCF,
  BegFile = 0xD0, Copy = 0xD1, PYinput = 0xD2, GBinput = 0xD3,
  QWinput = 0xD4, ASCinput = 0xD5, ToggleUtf8 = 0xD6, SaveDic = 0xD7, SaveAll = 0xD8,
  AddLX = 0xD9, AddPinYin = 0xD9, SwitchCCLIB = 0xDA, PureChinese = 0xDB,
  LianXiang = 0xDC, Pause = 0xDD, ZwSaveFile = 0xDE, ZwEditFile = 0xDF,
  ZwDecode = 0xE0, HzSaveFile = 0xE1, HzEditFile = 0xE2, HzDecode = 0xE3,
  PcxSaveFile = 0xE4, PrevFile = 0xE5, QuitAll = 0xE6, EXinput = 0xE7,
  ListDir = 0xE8, Print = 0xE9, DelLX = 0xEA, DelPinYin = 0xEA,
  HardReturn = 0xEB, ScreenOn = 0xEC, ScreenOff = 0xED, Menu = 0xEE,
  SaveMacro = 0xEF, ReadMacro = 0xF0, SaveBlock = 0xF1, FileList = 0xF2,
  GetCode = 0xF3, ZYinput = 0xF4, Keyboard = 0xF5, OutCode = 0xF6,
  // Not a command: the KeyMap value of a key without a binding.
  Unbound = 0x80,
  // Text codes a KeyMap entry may hold: typed as Backspace, space, comma and
  // period without passing through the input method.
  TextBackspace = 0x88, TextSpace = 0x8B, TextComma = 0xB3, TextPeriod = 0xB4,
};
}  // namespace cmd

// One name and code pair. The table fills Name from string literals, which live as long as the
// program, so nobody owns or frees it.
struct CommandInfo {
  const char* Name;
  uint8_t Code;
};

// A command needs an entry here as well as in the enum, or key files cannot name it. Unbound and
// the four Text codes are left out, so neither lookup knows them. AddLX and AddPinYin share 0xD9,
// DelLX and DelPinYin share 0xEA; in each pair the entry that stands first is the name CommandName
// gives back. Apart from those pairs the order is free, as Undo and Redo at the end show.
inline constexpr CommandInfo kCommandTable[] = {
    {"Nothing", cmd::Nothing}, {"Replace", cmd::Replace}, {"BegLine", cmd::BegLine}, {"BegScreen", cmd::BegScreen},
    {"CopyBlock", cmd::CopyBlock}, {"CursorDown", cmd::CursorDown}, {"CursorLeft", cmd::CursorLeft}, {"CursorRight", cmd::CursorRight},
    {"CursorUp", cmd::CursorUp}, {"DelChar", cmd::DelChar}, {"DelBlock", cmd::DelBlock}, {"DelLine", cmd::DelLine},
    {"DelToBegLine", cmd::DelToBegLine}, {"DelToEndLine", cmd::DelToEndLine}, {"DupLine", cmd::DupLine}, {"EndFile", cmd::EndFile},
    {"EndLine", cmd::EndLine}, {"EndScreen", cmd::EndScreen}, {"Enter", cmd::Enter}, {"Escape", cmd::Escape},
    {"MarkBlock", cmd::MarkBlock}, {"MarkLine", cmd::MarkLine}, {"MoveBlock", cmd::MoveBlock}, {"PageDown", cmd::PageDown},
    {"PageUp", cmd::PageUp}, {"ScrollDown", cmd::ScrollDown}, {"Paste", cmd::Paste}, {"ScrollUp", cmd::ScrollUp},
    {"SearchForward", cmd::SearchForward}, {"SearchBackward", cmd::SearchBackward}, {"MacroRec", cmd::MacroRec}, {"MacroExec", cmd::MacroExec},
    {"JTrue", cmd::JTrue}, {"JFalse", cmd::JFalse}, {"Jump", cmd::Jump}, {"WordCount", cmd::WordCount},
    {"RepeatCmd", cmd::RepeatCmd}, {"FileStatus", cmd::FileStatus}, {"MetaKey", cmd::MetaKey}, {"SaveAs", cmd::SaveAs},
    {"GotoBlock", cmd::GotoBlock}, {"ToggleEOL", cmd::ToggleEOL}, {"GotoLine", cmd::GotoLine}, {"QuickHelp", cmd::QuickHelp},
    {"SaveFile", cmd::SaveFile}, {"QuitFile", cmd::QuitFile}, {"File", cmd::File}, {"Search", cmd::Search},
    {"SearchReplace", cmd::SearchReplace}, {"RenameFile", cmd::RenameFile}, {"EditFile", cmd::EditFile}, {"NextFile", cmd::NextFile},
    {"TabRight", cmd::TabRight}, {"TimeDate", cmd::TimeDate}, {"UnDelBlock", cmd::UnDelBlock}, {"UnDelLine", cmd::UnDelLine},
    {"UnMarkBlock", cmd::UnMarkBlock}, {"WordLeft", cmd::WordLeft}, {"WordRight", cmd::WordRight}, {"BackSpace", cmd::BackSpace},
    {"BegFile", cmd::BegFile}, {"Copy", cmd::Copy}, {"PYinput", cmd::PYinput}, {"GBinput", cmd::GBinput},
    {"QWinput", cmd::QWinput}, {"ASCinput", cmd::ASCinput}, {"ToggleUtf8", cmd::ToggleUtf8}, {"SaveDic", cmd::SaveDic}, {"SaveAll", cmd::SaveAll},
    {"AddLX", cmd::AddLX}, {"AddPinYin", cmd::AddPinYin}, {"SwitchCCLIB", cmd::SwitchCCLIB}, {"PureChinese", cmd::PureChinese},
    {"LianXiang", cmd::LianXiang}, {"Pause", cmd::Pause}, {"ZwSaveFile", cmd::ZwSaveFile}, {"ZwEditFile", cmd::ZwEditFile},
    {"ZwDecode", cmd::ZwDecode}, {"HzSaveFile", cmd::HzSaveFile}, {"HzEditFile", cmd::HzEditFile}, {"HzDecode", cmd::HzDecode},
    {"PcxSaveFile", cmd::PcxSaveFile}, {"PrevFile", cmd::PrevFile}, {"QuitAll", cmd::QuitAll}, {"EXinput", cmd::EXinput},
    {"ListDir", cmd::ListDir}, {"Print", cmd::Print}, {"DelLX", cmd::DelLX}, {"DelPinYin", cmd::DelPinYin},
    {"HardReturn", cmd::HardReturn}, {"ScreenOn", cmd::ScreenOn}, {"ScreenOff", cmd::ScreenOff}, {"Menu", cmd::Menu},
    {"SaveMacro", cmd::SaveMacro}, {"ReadMacro", cmd::ReadMacro}, {"SaveBlock", cmd::SaveBlock}, {"FileList", cmd::FileList},
    {"GetCode", cmd::GetCode}, {"ZYinput", cmd::ZYinput}, {"Keyboard", cmd::Keyboard}, {"OutCode", cmd::OutCode},
    {"Undo", cmd::Undo}, {"Redo", cmd::Redo},
};

// A view of the static table, valid for the whole run, for callers that list the commands rather
// than look one up.
constexpr std::span<const CommandInfo> CommandTable() { return kCommandTable; }

// The CommandCode named (ASCII case ignored), or -1.
constexpr int CommandByName(std::string_view name) {
  // A linear scan over the table; aliases need no special case, since "AddPinYin" and "addlx" each
  // match their own entry and both yield 0xD9.
  for (const CommandInfo& c : kCommandTable) {
    // The byte widens to an int from 0 to 255, so it cannot collide with the -1 for failure.
    // Nothing has code 0, hence callers must compare with -1 and not treat 0 as "not found".
    if (EqualsIgnoreAsciiCase(name, c.Name)) return c.Code;
  }
  // Also reached for an empty name, because no entry has one and the comparison rejects differing
  // lengths at once.
  return -1;
}

// The first name of a CommandCode, or nullptr when the code has none.
constexpr const char* CommandName(int code) {
  // Stops at the first entry with the code, so 0xEA gives "DelLX" and never "DelPinYin".
  for (const CommandInfo& c : kCommandTable) {
    // Code is widened to int for the comparison, so an argument outside a byte, such as 0x1D9,
    // matches nothing instead of being cut down to 0xD9.
    if (c.Code == code) return c.Name;
  }
  // Reached for Unbound, the Text codes and macro numbers such as 5 as well, so a caller printing
  // a KeyMap entry has to handle nullptr.
  return nullptr;
}

}  // namespace kv
