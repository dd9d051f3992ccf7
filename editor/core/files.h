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

#include "output/text_charsets.h"
#include "platform/safe_write.h"

namespace kv {

struct Editor;

// How a file's text is encoded on disk. A plain file is GB2312, or, when
// its bytes say so as it is read, UTF-8 or GB18030 (see DetectCharset).
enum class TextEncoding : uint8_t { kPlain = 0, kZw = 1, kHz = 2, kUtf8 = 4, kGb18030 = 5 };

// What SaveText writes.
enum class SaveKind {
  kFileEncoding = -1,  // the text, in the encoding the current file's next save writes
  kPlain = 0,          // the text, not zW or HZ: as it is, or in UTF-8 or GB18030 for a file in one
  kZw = 1,             // the text, zW encoded
  kHz = 2,             // the text, HZ encoded
  kAutoSave = 3,       // the text as kPlain, in the character set it was read in, for
                       // recovery: no backup, the text stays modified
  kBlock = 9,          // the marked block as kPlain (the whole text without one)
};
// A save clears Modified when it wrote the file's own encoding: no kind that
// is no such save may equal one.
static_assert(static_cast<int>(SaveKind::kAutoSave) != static_cast<int>(TextEncoding::kUtf8) &&
              static_cast<int>(SaveKind::kBlock) != static_cast<int>(TextEncoding::kGb18030) &&
              static_cast<int>(SaveKind::kAutoSave) != static_cast<int>(TextEncoding::kGb18030) &&
              static_cast<int>(SaveKind::kBlock) != static_cast<int>(TextEncoding::kUtf8));

// What WriteAs does with the name it asks for.
enum class WriteAsKind {
  kRename,       // the current file takes the name; nothing is written
  kNameAndSave,  // the current file takes the name and is saved, plain
  kSavePlain,    // a copy of the text goes under the name, as SaveKind says
  kSaveZw,
  kSaveHz,
  kSaveBlock,
};

inline constexpr const char* kUnNamed = "(UnNamed)";
inline constexpr const char* kAutoSaveName = "autosave.kvx";
inline constexpr int kMaxFileListEntries = 399;
inline constexpr int kLastLine = 32000;  // StartLine of a "+$" argument

struct FileSlot {
  std::string FileName;  // full path, or a name beginning with '(' for none
  int SavedCursor = 0;
  int SavedTop = 0;
  TextEncoding Encoding = TextEncoding::kPlain;      // how the file is read
  TextEncoding SaveEncoding = TextEncoding::kPlain;  // how the next save writes it (ToggleUtf8)
  int StartLine = 1;
  // The last load stopped short of the file's end (too long, unreadable), or
  // put the marker in place of characters: saving the text back under this
  // name would destroy the rest.
  bool Incomplete = false;
  // Of a file in UTF-8 or GB18030: it begins with a byte order mark; its
  // lines end with CR LF.
  bool Bom = false;
  bool CrLf = false;
  // The text was read from UTF-8 or GB18030: codes of the rows GB2312 leaves
  // empty stand for the characters kept in them (ForeignChars).
  bool ForeignCodes = false;
  // The file has been read (or looked at for its encoding).
  bool Loaded = false;
  // What the last load found: characters GB2312 has no code for, those of
  // them the marker stands for, and the line of the first.
  size_t Foreign = 0, Marked = 0, FirstForeignLine = 0;
  FileSlot* Next = this;
  FileSlot* Previous = this;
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
  // The characters of UTF-8 and GB18030 files GB2312 cannot hold, for the run.
  ForeignChars Foreign;

  int Count() const;  // slots in the ring
  bool HasName(const FileSlot* slot) const { return slot && !slot->FileName.empty() && slot->FileName[0] != '('; }
};

// --- the ring ----------------------------------------------------------------
// 0, or -1 when memory is short. An existing slot of that name just becomes current.
int AddSlot(Editor& ed, const std::string& name, TextEncoding encoding);
int RemoveCurrentSlot(Editor& ed);
// One command-line argument or one word typed at the EditFile prompt:
// 1 when it gave a slot (which is then current), 0 when none.
int AddFileArgument(Editor& ed, const std::string& arg, TextEncoding encoding);
// The same, giving the first slot the word added (nullptr for none).
FileSlot* AddFileArgumentSlot(Editor& ed, const std::string& arg, TextEncoding encoding);

// A typed name made a full path. "" for an empty name, nullopt when its
// directory cannot be entered or the directory window was escaped. The
// current directory may change; RestoreDirectory goes back.
std::optional<std::string> ResolvePath(Editor& ed, const std::string& typed);
void RestoreDirectory(Editor& ed);

// --- loading and saving ------------------------------------------------------
// Reads the file into the TextBuffer from position 0; the number of bytes
// loaded (0 for a new file). A save of the file by another editor finishes
// first. Sets CurrentSlot->Incomplete. A zW or HZ file is decoded as it is
// read, so that a text filling the block comes back although its encoded form
// is longer.
int LoadFile(Editor& ed, const std::string& path, TextEncoding encoding = TextEncoding::kPlain);
// When an interrupted save left a copy of the old text beside path, says so
// (naming both) and waits for a key.
void WarnOfLeftOverCopy(Editor& ed, const std::string& path);
// 0, or -1 on failure (the old file stays intact).
int SaveText(Editor& ed, SaveKind kind, const std::string& path);
int SaveCurrent(Editor& ed);
// -1 cancel, 0 kept (or nothing to keep), 1 discard.
int AskKeepChanges(Editor& ed);
// Asks for a name (the current one offered) and whether an existing file
// there is to be overwritten, then does what kind says. 0 done, -1 escaped,
// refused or failed.
int WriteAs(Editor& ed, WriteAsKind kind, const char* prompt);
bool DriveReady(Editor& ed, const std::string& path);
// name nullptr: ask for one. 0 the prompt was escaped, 1 done, -1 cancelled
// at the keep-changes question.
int OpenFile(Editor& ed, const std::string* name, TextEncoding encoding);
void FileStatus(Editor& ed);
// A file not read yet: whether it is in UTF-8 or GB18030 (as its load will
// find), for the file list.
void LookAtEncoding(Editor& ed, FileSlot& slot);
// The name of an encoding as the file list and FileStatus show it.
const char* EncodingName(const FileSlot& slot);
// ToggleUtf8: the current file's next save writes UTF-8, or again the encoding
// it was read in (GB2312 for a UTF-8 file).
void ToggleUtf8(Editor& ed);

// Start-up with the file arguments (none: one "(UnNamed)" slot): fills the
// ring and opens the current file. Returns OpenFile's result (0: escaped).
int OpenStartFiles(Editor& ed, const std::vector<std::string>& args, TextEncoding encoding);

}  // namespace kv
