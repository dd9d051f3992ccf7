// The file commands of the command set: opening, switching, saving and
// closing files, the list of open files and the directory list.
#include <algorithm>
#include <vector>

#include "core/blocks.h"
#include "core/command_handlers.h"
#include "core/directory.h"
#include "core/editor.h"
#include "core/files.h"
#include "core/key_loop.h"
#include "core_texts.h"
#include "core/list_window.h"

namespace kv {
namespace {

// EditFile, NextFile and PrevFile remember where the user was and take the
// marked block along to paste into the next file.
void LeaveWithBlock(Editor& ed) {
  if (FileSlot* s = ed.files.CurrentSlot) {
    s->SavedCursor = ed.text.Cursor;
    s->SavedTop = ed.window.WindowTop();
  }
  // Not the Copy command: the desktop's clipboard keeps what the user copied.
  if (ed.text.BlockMarked()) BlockCommand(ed, cmd::Copy);
}

int EditFileCommand(Editor& ed) {
  LeaveWithBlock(ed);
  OpenFile(ed, nullptr, TextEncoding::kPlain);
  return 0;
}

int ZwEditFileCommand(Editor& ed) {
  OpenFile(ed, nullptr, TextEncoding::kZw);
  return 0;
}

int HzEditFileCommand(Editor& ed) {
  OpenFile(ed, nullptr, TextEncoding::kHz);
  return 0;
}

int NextFileCommand(Editor& ed) {
  LeaveWithBlock(ed);
  return cmd::NextFile;
}

int PrevFileCommand(Editor& ed) {
  LeaveWithBlock(ed);
  return cmd::PrevFile;
}

// Opens the slot that is now current, leaving the one that was.
void SwitchTo(Editor& ed, FileSlot* slot) {
  FileRing& r = ed.files;
  r.LeavingSlot = r.CurrentSlot;
  r.CurrentSlot = slot;
  const std::string name = slot->FileName;
  OpenFile(ed, &name, slot->Encoding);
}

int FileListCommand(Editor& ed) {
  FileRing& r = ed.files;
  if (!r.CurrentSlot) return 0;
  // The list window has 66 columns inside its frame; long paths show their
  // end. Each name has its file's encoding beside it.
  constexpr int kMaxWidth = 66;
  constexpr int kEncodingColumns = 11;  // two blanks and "UTF-8 BOM"
  std::vector<FileSlot*> slots;
  std::vector<std::string> names;
  int name_width = 0;
  FileSlot* s = r.CurrentSlot;
  do {
    slots.push_back(s);
    LookAtEncoding(ed, *s);
    std::string name = s->FileName;
    if (static_cast<int>(name.size()) > kMaxWidth - kEncodingColumns)
      name = "..." + name.substr(name.size() - (kMaxWidth - kEncodingColumns - 3));
    name_width = std::max(name_width, static_cast<int>(name.size()));
    names.push_back(std::move(name));
    s = s->Next;
  } while (s != r.CurrentSlot && static_cast<int>(slots.size()) < kMaxFileListEntries);
  int width = 13;
  for (size_t i = 0; i < names.size(); ++i) {
    names[i].resize(static_cast<size_t>(name_width), ' ');
    names[i] += std::string("  ") + EncodingName(*slots[i]);
    width = std::max(width, static_cast<int>(names[i].size()));
  }
  std::vector<const char*> pointers;
  for (const std::string& n : names) pointers.push_back(n.c_str());
  int chosen = ListChoose(ed, pointers.data(), static_cast<int>(pointers.size()), width, gb::FileListTitle, false);
  if (chosen >= 0) SwitchTo(ed, slots[static_cast<size_t>(chosen)]);
  return 0;
}

int QuitFileCommand(Editor& ed) {
  FileRing& r = ed.files;
  if (AskKeepChanges(ed) < 0) return 0;
  ed.text.Modified = false;
  if (RemoveCurrentSlot(ed) < 0) return cmd::QuitAll;
  r.LeavingSlot = r.CurrentSlot;
  const std::string name = r.CurrentSlot->FileName;
  OpenFile(ed, &name, r.CurrentSlot->Encoding);
  return 0;
}

int QuitAllCommand(Editor& ed) {
  if (AskKeepChanges(ed) < 0) return 0;
  ed.text.Modified = false;
  return cmd::QuitAll;
}

int FileCommand(Editor& ed) { return SaveCurrent(ed) < 0 ? 0 : QuitFileCommand(ed); }
int SaveAllCommand(Editor& ed) { return SaveCurrent(ed) < 0 ? 0 : QuitAllCommand(ed); }

int SaveAsCommand(Editor& ed) {
  WriteAs(ed, WriteAsKind::kSavePlain, gb::FileSaveAsPrompt);
  return 0;
}

int RenameFileCommand(Editor& ed) {
  WriteAs(ed, WriteAsKind::kRename, gb::FileRenamePrompt);
  return 0;
}

int ZwSaveFileCommand(Editor& ed) {
  WriteAs(ed, WriteAsKind::kSaveZw, gb::FileZwSavePrompt);
  return 0;
}

int HzSaveFileCommand(Editor& ed) {
  WriteAs(ed, WriteAsKind::kSaveHz, gb::FileHzSavePrompt);
  return 0;
}

int SaveBlockCommand(Editor& ed) {
  WriteAs(ed, WriteAsKind::kSaveBlock, gb::FileBlockSavePrompt);
  return 0;
}

int ListDirCommand(Editor& ed) { return ListDir(ed); }

int ToggleUtf8Command(Editor& ed) {
  ToggleUtf8(ed);
  return 0;
}

}  // namespace

void InstallFileCommands(CommandHandlers& h) {
  h.At[cmd::EditFile] = EditFileCommand;
  h.At[cmd::ZwEditFile] = ZwEditFileCommand;
  h.At[cmd::HzEditFile] = HzEditFileCommand;
  h.At[cmd::NextFile] = NextFileCommand;
  h.At[cmd::PrevFile] = PrevFileCommand;
  h.At[cmd::FileList] = FileListCommand;
  h.At[cmd::SaveFile] = Handler<SaveCurrent>;
  h.At[cmd::File] = FileCommand;
  h.At[cmd::SaveAll] = SaveAllCommand;
  h.At[cmd::QuitFile] = QuitFileCommand;
  h.At[cmd::QuitAll] = QuitAllCommand;
  h.At[cmd::SaveAs] = SaveAsCommand;
  h.At[cmd::RenameFile] = RenameFileCommand;
  h.At[cmd::ZwSaveFile] = ZwSaveFileCommand;
  h.At[cmd::HzSaveFile] = HzSaveFileCommand;
  h.At[cmd::SaveBlock] = SaveBlockCommand;
  h.At[cmd::FileStatus] = Handler<FileStatus>;
  h.At[cmd::ListDir] = ListDirCommand;
  h.At[cmd::ToggleUtf8] = ToggleUtf8Command;
}

}  // namespace kv
