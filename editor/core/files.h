// The ring of open files, loading and saving the one text in memory, and the
// file commands. Only the current file's text is in the TextBuffer; every
// other open file is a FileSlot holding its name and where the user left it.
//
// On Linux names are paths with '/' separators that keep their case and
// length; there are no drive letters, so DriveReady has nothing to test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/safe_write.h"

namespace kv {

struct Editor;

inline constexpr const char* kUnNamed = "(UnNamed)";
inline constexpr const char* kAutoSaveName = "autosave.kvx";
inline constexpr int kMaxFileListEntries = 399;
inline constexpr int kLastLine = 32000;  // StartLine of a "+$" argument

struct FileSlot {
  std::string FileName;  // full path, or a name beginning with '(' for none
  int SavedCursor = 0;
  int SavedTop = 0;
  int Encoding = 0;      // 0 plain GB2312, 1 zW, 2 HZ
  int StartLine = 1;
  // The last load stopped short of the file's end (too long, unreadable):
  // saving the text back under this name would destroy the rest.
  bool Incomplete = false;
  FileSlot* next = this;
  FileSlot* previous = this;
};

// Owns its slots; empty at start.
struct FileRing {
  FileRing() = default;
  FileRing(const FileRing&) = delete;
  FileRing& operator=(const FileRing&) = delete;
  ~FileRing();

  FileSlot* Head = nullptr;
  FileSlot* CurrentSlot = nullptr;
  FileSlot* LeavingSlot = nullptr;
  // The directory that ResolvePath left; RestoreDirectory goes back to it.
  std::string RememberedDir;
  // ListDir's last pattern.
  std::string ListPattern = "*";
  // Offered once at the EditFile prompt: start-up's first file argument when
  // its last one gave no file.
  std::string OfferedName;
  // Cleared while ListDir resolves its pattern.
  bool DirectoryWindowAllowed = true;
  // For tests: AddSlot fails as when memory is short.
  bool RefuseSlots = false;

  int Count() const;  // slots in the ring
  bool HasName(const FileSlot* slot) const { return slot && !slot->FileName.empty() && slot->FileName[0] != '('; }
};

// --- the ring ----------------------------------------------------------------
// 0, or -1 when memory is short. An existing slot of that name just becomes current.
int AddSlot(Editor& ed, const std::string& name, int encoding);
int RemoveCurrentSlot(Editor& ed);
// One command-line argument or one word typed at the EditFile prompt:
// 1 when it gave a slot (which is then current), 0 when none.
int AddFileArgument(Editor& ed, const std::string& arg, int encoding);
// The same, giving the first slot the word added (nullptr for none).
FileSlot* AddFileArgumentSlot(Editor& ed, const std::string& arg, int encoding);

// A typed name made a full path. "" for an empty name, nullopt when its
// directory cannot be entered or the directory window was escaped. The
// current directory may change; RestoreDirectory goes back.
std::optional<std::string> ResolvePath(Editor& ed, const std::string& typed);
void RestoreDirectory(Editor& ed);

// --- loading and saving ------------------------------------------------------
// Reads the file into the TextBuffer from position 0; the number of bytes
// loaded (0 for a new file). A save of the file by another editor finishes
// first. Sets CurrentSlot->Incomplete. An encoding of 1
// (zW) or 2 (HZ) decodes the file as it is read, so that a text filling the
// block comes back although its encoded form is longer.
int LoadFile(Editor& ed, const std::string& path, int encoding = 0);
// When an interrupted save left a copy of the old text beside path, says so
// (naming both) and waits for a key.
void WarnOfLeftOverCopy(Editor& ed, const std::string& path);
// kind: -1 the current slot's encoding, 0 plain, 1 zW, 2 HZ, 3 autosave,
// 9 the marked block. 0, or -1 on failure (the old file stays intact).
int SaveText(Editor& ed, int kind, const std::string& path);
int SaveCurrent(Editor& ed);
// -1 cancel, 0 kept (or nothing to keep), 1 discard.
int AskKeepChanges(Editor& ed);
// kind 0 rename, -1 name an unnamed file and save, k >= 1 SaveText(k - 1).
int WriteAs(Editor& ed, int kind, const char* prompt);
bool DriveReady(Editor& ed, const std::string& path);
// name nullptr: ask for one. 0 the prompt was escaped, 1 done, -1 cancelled
// at the keep-changes question.
int OpenFile(Editor& ed, const std::string* name, int encoding);
void FileStatus(Editor& ed);

// Start-up with the file arguments (none: one "(UnNamed)" slot): fills the
// ring and opens the current file. Returns OpenFile's result (0: escaped).
int OpenStartFiles(Editor& ed, const std::vector<std::string>& args, int encoding);

}  // namespace kv
