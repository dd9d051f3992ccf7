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

// ZwEditFile and HzEditFile: the name asked for, opened in the encoding.
template <TextEncoding Encoding>
int EditEncodedCommand(Editor& ed) {
  OpenFile(ed, nullptr, Encoding);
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

// The commands that write the text (or the block) under a name they ask for.
template <WriteAsKind Kind, const char* Prompt>
int WriteAsCommand(Editor& ed) {
  WriteAs(ed, Kind, Prompt);
  return 0;
}

}  // namespace

void InstallFileCommands(CommandHandlers& h) {
  h.At[cmd::EditFile] = EditFileCommand;
  h.At[cmd::ZwEditFile] = EditEncodedCommand<TextEncoding::kZw>;
  h.At[cmd::HzEditFile] = EditEncodedCommand<TextEncoding::kHz>;
  h.At[cmd::NextFile] = NextFileCommand;
  h.At[cmd::PrevFile] = PrevFileCommand;
  h.At[cmd::FileList] = FileListCommand;
  h.At[cmd::SaveFile] = Handler<SaveCurrent>;
  h.At[cmd::File] = FileCommand;
  h.At[cmd::SaveAll] = SaveAllCommand;
  h.At[cmd::QuitFile] = QuitFileCommand;
  h.At[cmd::QuitAll] = QuitAllCommand;
  h.At[cmd::SaveAs] = WriteAsCommand<WriteAsKind::kSavePlain, gb::FileSaveAsPrompt>;
  h.At[cmd::RenameFile] = WriteAsCommand<WriteAsKind::kRename, gb::FileRenamePrompt>;
  h.At[cmd::ZwSaveFile] = WriteAsCommand<WriteAsKind::kSaveZw, gb::FileZwSavePrompt>;
  h.At[cmd::HzSaveFile] = WriteAsCommand<WriteAsKind::kSaveHz, gb::FileHzSavePrompt>;
  h.At[cmd::SaveBlock] = WriteAsCommand<WriteAsKind::kSaveBlock, gb::FileBlockSavePrompt>;
  h.At[cmd::FileStatus] = Handler<FileStatus>;
  h.At[cmd::ListDir] = ListDir;
  h.At[cmd::ToggleUtf8] = Handler<ToggleUtf8>;
}

}  // namespace kv
