#include "core/files.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/conversions.h"
#include "core/directory.h"
#include "core/editing.h"
#include "core/editor.h"
#include "core/key_loop.h"
#include "core/list_window.h"
#include "core/prompt_line.h"
#include "core/window.h"
#include "core_texts.h"
#include "display/screen.h"
#include "input/ime_state.h"
#include "keys/keyboard.h"
#include "output/hz_codec.h"
#include "output/zw_codec.h"

namespace kv {

FileRing::~FileRing() {
  if (!Head) return;
  FileSlot* s = Head->Next;
  while (s != Head) {
    FileSlot* next = s->Next;
    delete s;
    s = next;
  }
  delete Head;
}

int FileRing::Count() const {
  if (!Head) return 0;
  int n = 1;
  for (const FileSlot* s = Head->Next; s != Head; s = s->Next) ++n;
  return n;
}

std::string FormatText(const char* format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

namespace {

void CannotOpen(Editor& ed, const std::string& name) {
  ShowMessage(ed, FormatText(gb::FileCannotOpen, name.c_str()).c_str(), MessageMode::kError);
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// The same file on disk (links resolved); a name that does not exist yet is
// only compared as written.
bool SameFile(Machine& m, const std::string& a, const std::string& b) { return m.RealPath(a) == m.RealPath(b); }

// A 0x1A ends a file read in text mode; true when bytes follow it, which the
// load did not take in.
bool DataAfterEof(Machine& m, const std::string& path) {
  auto f = m.Open(path, OpenFor::kRead, FileMode::kBinary);
  if (!f) return false;
  uint8_t buf[4096];
  bool seen = false;
  for (;;) {
    long got = f->Read(buf, sizeof buf);
    if (got <= 0) return false;
    if (seen) return true;
    const void* eof = std::memchr(buf, 0x1A, static_cast<size_t>(got));
    if (!eof) continue;
    if (static_cast<const uint8_t*>(eof) + 1 < buf + got) return true;
    seen = true;
  }
}

// zW or HZ; *uncarried counts the characters zW cannot carry.
std::string EncodeForSave(TextEncoding encoding, std::string_view text, size_t* uncarried) {
  if (encoding == TextEncoding::kHz) return EncodeHz(text);
  ZwEncoded zw = EncodeZw(text);
  *uncarried = zw.Uncarried;
  return std::move(zw.Text);
}

// What the encoded form of a full text block can take: HZ and zW spend at
// most five bytes (CR LF counted) on one text byte.
constexpr size_t kMaxEncodedFile = 8 * static_cast<size_t>(kTextCapacity);

// FileStatus's room for the name (and the encoding after it) in 80 columns.
constexpr int kStatusNameColumns = 19;

void RedrawStatus(Editor& ed) { RedrawInputStatus(ed.ime); }

// The name a prompt offers for a slot: relative to the current directory
// when the file lies below it, so that it fits the prompt's columns.
std::string OfferedName(Editor& ed, const FileSlot* slot) {
  if (!ed.files.HasName(slot)) return std::string();
  std::string cwd = ed.machine.CurrentDirectory();
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  const std::string& name = slot->FileName;
  return name.compare(0, cwd.size(), cwd) == 0 ? name.substr(cwd.size()) : name;
}

// After a load: how many characters GB2312 has no code for, where the first
// is, and whether the file can still be saved under its name. It stands
// until the next key.
void ReportForeign(Editor& ed, const FileSlot* slot) {
  if (!slot || slot->Foreign == 0) return;
  const std::string text =
      slot->Marked > 0 ? FormatText(gb::FileForeignMarked, slot->Foreign, slot->FirstForeignLine, slot->Marked)
                       : FormatText(gb::FileForeignKept, slot->Foreign, slot->FirstForeignLine);
  ShowMessage(ed, text.c_str(), MessageMode::kShow);
}

// What WriteAs saves for its kind.
SaveKind SaveKindOf(WriteAsKind kind) {
  switch (kind) {
    case WriteAsKind::kSaveZw: return SaveKind::kZw;
    case WriteAsKind::kSaveHz: return SaveKind::kHz;
    case WriteAsKind::kSaveBlock: return SaveKind::kBlock;
    default: return SaveKind::kPlain;
  }
}

bool IsUnicode(TextEncoding e) { return e == TextEncoding::kUtf8 || e == TextEncoding::kGb18030; }

// What a save of the kind writes for the current file: zW and HZ as asked;
// the file's own save in the encoding of its next save; a copy of the text or
// the block in the file's character set (GB2312, UTF-8 or GB18030, never zW or
// HZ); the autosave in the character set the text was read in, so that it
// loses nothing.
TextEncoding WrittenEncoding(const FileSlot* slot, SaveKind kind) {
  switch (kind) {
    case SaveKind::kZw: return TextEncoding::kZw;
    case SaveKind::kHz: return TextEncoding::kHz;
    case SaveKind::kFileEncoding: return slot ? slot->SaveEncoding : TextEncoding::kPlain;
    case SaveKind::kAutoSave:
      if (slot && IsUnicode(slot->Encoding)) return slot->Encoding;
      return slot && slot->ForeignCodes ? TextEncoding::kUtf8 : TextEncoding::kPlain;
    default: return slot && IsUnicode(slot->SaveEncoding) ? slot->SaveEncoding : TextEncoding::kPlain;
  }
}

}  // namespace

// --- the ring --------------------------------------------------------------------

int AddSlot(Editor& ed, const std::string& name, TextEncoding encoding) {
  FileRing& r = ed.files;
  if (r.Head) {
    FileSlot* s = r.Head;
    do {
      if (s->FileName == name) {
        r.CurrentSlot = s;
        return 0;
      }
      s = s->Next;
    } while (s != r.Head);
  }
  FileSlot* slot = r.RefuseSlots ? nullptr : new (std::nothrow) FileSlot;
  if (!slot) return -1;
  slot->FileName = name;
  slot->Encoding = slot->SaveEncoding = encoding;
  if (!r.Head) {
    r.Head = slot;
  } else {
    FileSlot* after = r.CurrentSlot ? r.CurrentSlot : r.Head;
    slot->Previous = after;
    slot->Next = after->Next;
    after->Next->Previous = slot;
    after->Next = slot;
  }
  r.CurrentSlot = slot;
  return 0;
}

int RemoveCurrentSlot(Editor& ed) {
  FileRing& r = ed.files;
  FileSlot* s = r.CurrentSlot;
  if (!s || s->Next == s) return -1;
  s->Previous->Next = s->Next;
  s->Next->Previous = s->Previous;
  r.CurrentSlot = s->Next;
  if (r.Head == s) r.Head = s->Next;
  if (r.LeavingSlot == s) r.LeavingSlot = nullptr;
  delete s;
  return 0;
}

void RestoreDirectory(Editor& ed) {
  if (!ed.files.RememberedDir.empty()) ed.machine.ChangeDirectory(ed.files.RememberedDir);
}

std::optional<std::string> ResolvePath(Editor& ed, const std::string& typed) {
  Machine& m = ed.machine;
  FileRing& r = ed.files;
  r.RememberedDir = m.CurrentDirectory();
  if (typed.empty()) return std::string();
  std::string file = typed;
  size_t slash = typed.rfind('/');
  if (slash != std::string::npos) {
    std::string dir = slash == 0 ? "/" : typed.substr(0, slash);
    file = typed.substr(slash + 1);
    if (!m.ChangeDirectory(dir)) {
      CannotOpen(ed, typed);
      return std::nullopt;
    }
  }
  if (file.empty() || (!HasWildcard(file) && m.Stat(file).is_directory)) {
    if (!file.empty() && !m.ChangeDirectory(file)) {
      CannotOpen(ed, typed);
      return std::nullopt;
    }
    if (r.DirectoryWindowAllowed) return DirectoryWindow(ed);
    file = "*";
  }
  std::string cwd = m.CurrentDirectory();
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  return cwd + file;
}

FileSlot* AddFileArgumentSlot(Editor& ed, const std::string& word, TextEncoding encoding) {
  FileRing& r = ed.files;
  Machine& m = ed.machine;
  if (r.CurrentSlot && !word.empty() && word[0] == '+') {
    if (word.size() > 1 && word[1] == '$') r.CurrentSlot->StartLine = kLastLine;
    else r.CurrentSlot->StartLine = std::clamp(std::atoi(word.c_str() + 1), 1, kLastLine);
    return r.CurrentSlot;
  }
  FileSlot* first = nullptr;
  std::optional<std::string> path = ResolvePath(ed, word);
  if (path && !path->empty()) {
    const size_t slash = path->rfind('/');
    const std::string dir = path->substr(0, slash + 1);
    const std::string part = path->substr(slash + 1);
    for (const DirEntry& e : m.FindFiles(*path, kAttrReadOnly | kAttrHidden)) {
      if (AddSlot(ed, dir + e.name, encoding) == 0 && !first) first = r.CurrentSlot;
    }
    if (!first) {
      // A new file: it must be possible to create it. Whatever already
      // stands under the name (a link to nowhere, a file in a directory we
      // cannot list) is left alone.
      bool ok = !HasWildcard(part);
      if (ok && !m.LinkStat(*path).exists) {
        ok = m.Open(*path, OpenFor::kWrite, FileMode::kBinary) != nullptr;
        if (ok) m.Remove(*path);
      }
      if (!ok) CannotOpen(ed, word);
      else if (AddSlot(ed, *path, encoding) == 0) first = r.CurrentSlot;
    }
  }
  RestoreDirectory(ed);
  return first;
}

int AddFileArgument(Editor& ed, const std::string& arg, TextEncoding encoding) {
  return AddFileArgumentSlot(ed, arg, encoding) ? 1 : 0;
}

// --- loading -------------------------------------------------------------------------

namespace {

// What the editor reads of a file in UTF-8 or GB18030: a character takes at
// most two of its bytes per byte of text, and a byte order mark comes first.
constexpr size_t kMaxUnicodeFile = 2 * static_cast<size_t>(kTextCapacity) + 8;

// The bytes of the file as far as a text can come from them, read whole
// (waiting for a save by another editor); whole: to its end.
enum class RawRead { kDone, kCannotOpen, kFailed };
RawRead ReadRaw(Machine& m, const std::string& path, std::string* raw, bool* whole) {
  *whole = false;
  auto f = m.OpenLocked(path, FileMode::kBinary, false);
  if (!f) return RawRead::kCannotOpen;
  char chunk[16384];
  while (raw->size() <= kMaxUnicodeFile) {
    const long got = f->Read(chunk, sizeof chunk);
    if (got < 0) return RawRead::kFailed;
    if (got == 0) {
      *whole = true;
      break;
    }
    raw->append(chunk, static_cast<size_t>(got));
  }
  return RawRead::kDone;
}

TextEncoding EncodingOf(Charset c) {
  switch (c) {
    case Charset::kUtf8: return TextEncoding::kUtf8;
    case Charset::kGb18030: return TextEncoding::kGb18030;
    default: return TextEncoding::kPlain;
  }
}

// Reads a file in UTF-8 or GB18030, or, for a plain one, first looks whether
// it is one (DetectCharset). The text's length; nullopt when the file is
// GB2312 after all, or cannot be read so (the caller reads it as GB2312 and
// says why it cannot).
std::optional<int> ReadUnicodeFile(Editor& ed, const std::string& path, TextEncoding encoding) {
  Machine& m = ed.machine;
  FileSlot* slot = ed.files.CurrentSlot;
  std::string raw;
  bool whole = false;
  switch (ReadRaw(m, path, &raw, &whole)) {
    case RawRead::kCannotOpen: return std::nullopt;
    case RawRead::kFailed:
      if (encoding == TextEncoding::kPlain) return std::nullopt;
      ShowMessage(ed, FormatText(gb::FileReadError, (path + ": " + m.LastError()).c_str()).c_str(),
                  MessageMode::kError);
      if (slot) slot->Incomplete = true;
      return 0;
    case RawRead::kDone: break;
  }
  if (encoding == TextEncoding::kPlain) {
    encoding = EncodingOf(DetectCharset(raw, whole));
    if (encoding == TextEncoding::kPlain) return std::nullopt;
  }
  const Charset charset = encoding == TextEncoding::kGb18030 ? Charset::kGb18030 : Charset::kUtf8;
  const FileDecoding d =
      DecodeFileText(charset, raw, std::span<uint8_t>(ed.text.Text, kTextCapacity), ed.files.Foreign);
  const bool cut = !d.Fits || !whole;
  if (slot) {
    slot->Encoding = encoding;
    slot->Bom = d.Bom;
    slot->CrLf = d.CrLf;
    slot->ForeignCodes = true;
    slot->Foreign = d.Foreign;
    slot->Marked = d.Marked;
    slot->FirstForeignLine = d.FirstLine;
    slot->Incomplete = cut || d.Marked > 0;
  }
  if (cut || d.Length == static_cast<size_t>(kTextCapacity)) {
    ShowMessage(ed, gb::FileTooLong, MessageMode::kError);
    Delay(ed.keyboard, 30);
  }
  return static_cast<int>(d.Length);
}

int ReadFileText(Editor& ed, const std::string& path, TextEncoding encoding) {
  Machine& m = ed.machine;
  FileSlot* slot = ed.files.CurrentSlot;
  if (slot) {
    slot->Incomplete = false;
    slot->Loaded = true;
    slot->ForeignCodes = IsUnicode(encoding);
    slot->Bom = slot->CrLf = false;
    slot->Foreign = slot->Marked = slot->FirstForeignLine = 0;
  }
  auto incomplete = [&] {
    if (slot) slot->Incomplete = true;
  };
  ShowMessage(ed, FormatText(gb::FileReading, path.c_str()).c_str(), MessageMode::kShow);
  if (encoding == TextEncoding::kPlain || IsUnicode(encoding)) {
    if (const std::optional<int> n = ReadUnicodeFile(ed, path, encoding)) return *n;
  }
  auto f = m.OpenLocked(path, FileMode::kText, false);
  if (!f) {
    std::string why = m.LastError();
    FileInfo info = m.Stat(path);
    if (!info.exists) {
      ShowMessage(ed, gb::FileNew, MessageMode::kShow);
      Delay(ed.keyboard, 15);
      return 0;
    }
    if (info.is_directory) why = "Is a directory";
    ShowMessage(ed, FormatText(gb::FileCannotRead, (path + ": " + why).c_str()).c_str(), MessageMode::kError);
    incomplete();
    return 0;
  }
  uint8_t* text = ed.text.Text;
  int n = 0;
  bool failed = false;
  bool cut = false;  // the encoded file holds more than the block takes
  long read = 0;     // bytes read from the file
  if (encoding != TextEncoding::kPlain) {
    std::string raw;
    char chunk[16384];
    while (raw.size() < kMaxEncodedFile) {
      long got = f->Read(chunk, std::min(sizeof chunk, kMaxEncodedFile - raw.size()));
      if (got < 0) failed = true;
      if (got <= 0) break;
      raw.append(chunk, static_cast<size_t>(got));
    }
    uint8_t extra;
    if (!failed && raw.size() == kMaxEncodedFile && f->Read(&extra, 1) > 0) cut = true;
    const std::span<uint8_t> block(text, static_cast<size_t>(kTextCapacity));
    const DecodeResult d = encoding == TextEncoding::kHz ? DecodeHzInto(raw, block) : DecodeZwInto(raw, block);
    n = static_cast<int>(d.Length);
    cut = cut || !d.Fits;
    read = static_cast<long>(raw.size());
  } else {
    while (n < kTextCapacity) {
      long got = f->Read(text + n, static_cast<size_t>(kTextCapacity - n));
      if (got < 0) {
        failed = true;
        break;
      }
      if (got == 0) break;
      n += static_cast<int>(got);
    }
    uint8_t extra;
    if (!failed && n == kTextCapacity && f->Read(&extra, 1) > 0) cut = true;
    read = n;
  }
  // Saves by other editors wait no longer than the reading.
  const int64_t size = f->Size();
  const std::string why = failed ? m.LastError() : std::string();
  f.reset();
  if (failed) {
    ShowMessage(ed, FormatText(gb::FileReadError, (path + ": " + why).c_str()).c_str(), MessageMode::kError);
    incomplete();
  } else if (n == kTextCapacity || cut) {
    if (cut) incomplete();
    ShowMessage(ed, gb::FileTooLong, MessageMode::kError);
    Delay(ed.keyboard, 30);
  } else if (size > read && DataAfterEof(m, path)) {
    ShowMessage(ed, gb::FileCutAtEof, MessageMode::kError);
    Delay(ed.keyboard, 30);
    incomplete();
  }
  return n;
}

}  // namespace

int LoadFile(Editor& ed, const std::string& path, TextEncoding encoding) {
  const int n = ReadFileText(ed, path, encoding);
  if (FileSlot* slot = ed.files.CurrentSlot) slot->SaveEncoding = slot->Encoding;
  WarnOfLeftOverCopy(ed, path);
  return n;
}

void WarnOfLeftOverCopy(Editor& ed, const std::string& path) {
  const std::string copy = LeftOverSafetyCopy(ed.machine, path);
  if (copy.empty()) return;
  ShowMessage(ed, FormatText(gb::FileLeftOver, NameBeside(copy, path).c_str(), LastPathPart(path).c_str()).c_str(), MessageMode::kAsk);
}

// --- saving ---------------------------------------------------------------------------

bool DriveReady(Editor&, const std::string&) { return true; }

int SaveText(Editor& ed, SaveKind kind, const std::string& path) {
  Machine& m = ed.machine;
  TextBuffer& t = ed.text;
  FileSlot* slot = ed.files.CurrentSlot;
  ed.loop.LastSaveTicks = m.Ticks();
  if (!DriveReady(ed, path)) return -1;
  ShowMessage(ed, FormatText(gb::FileSaving, path.c_str()).c_str(), MessageMode::kShow);
  if (slot && slot->Incomplete && SameFile(m, path, slot->FileName)) {
    ShowMessage(ed, FormatText(gb::FileIncomplete, path.c_str()).c_str(), MessageMode::kError);
    return -1;
  }
  // A save of the text in an encoding, which keeps a backup and may leave
  // the text unmodified; an autosave and a block are written as they are.
  const bool text_save = kind != SaveKind::kAutoSave && kind != SaveKind::kBlock;
  const TextEncoding written = WrittenEncoding(slot, kind);
  const bool backup = text_save && t.Modified && ed.Settings().MakeBackup;
  const bool binary =
      IsUnicode(written) || (text_save && written == TextEncoding::kPlain && ed.Settings().SaveBinary);
  const FileMode mode = binary ? FileMode::kBinary : FileMode::kText;

  std::string_view text(reinterpret_cast<const char*>(t.Text), t.Text ? static_cast<size_t>(t.TextEnd) : 0);
  // An empty block is still the block: it writes an empty file.
  if (kind == SaveKind::kBlock && t.BlockMarked()) {
    text = text.substr(static_cast<size_t>(t.BlockBegin),
                       static_cast<size_t>(std::max(t.BlockEnd - t.BlockBegin, 0)));
  }
  // Characters kept from a UTF-8 or GB18030 file have no GB2312 code: the
  // file itself is not written without them, a copy has the marker instead.
  std::string marked;
  size_t marked_now = 0;
  const ForeignChars* foreign = slot && slot->ForeignCodes ? &ed.files.Foreign : nullptr;
  if (foreign && !IsUnicode(written)) {
    const ForeignCount kept = CountForeign(text, *foreign);
    if (kept.Count > 0 && SameFile(m, path, slot->FileName)) {
      ShowMessage(ed, FormatText(gb::FileForeignNotGb, kept.Count, kept.FirstLine).c_str(), MessageMode::kError);
      return -1;
    }
    if (kept.Count > 0) {
      marked = MarkForeign(text, *foreign);
      text = marked;
      marked_now = kept.Count;
    }
  }
  std::string encoded;
  size_t uncarried = 0;
  if (IsUnicode(written)) {
    const Charset charset = written == TextEncoding::kUtf8 ? Charset::kUtf8 : Charset::kGb18030;
    encoded = EncodeFileText(charset, text, slot && slot->Bom, slot && slot->CrLf, foreign);
    text = encoded;
  } else if (written != TextEncoding::kPlain) {
    encoded = EncodeForSave(written, text, &uncarried);
    text = encoded;
  }
  SafeWriteResult r = SafeWriteFile(m, path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), mode, backup);
  if (!r.ok) {
    ShowMessage(ed, FormatText(gb::FileSaveError, (path + ": " + r.error).c_str()).c_str(), MessageMode::kError);
    return -1;
  }
  ShowMessage(ed, FormatText(gb::FileSaved, path.c_str()).c_str(), MessageMode::kShow);
  if (slot && text_save && written == slot->SaveEncoding) TextSaved(t);
  // The block written over the file itself: the rest of the text is in no
  // file now, and leaving the file must ask about it.
  if (slot && kind == SaveKind::kBlock && t.BlockMarked() && t.BlockEnd - t.BlockBegin != t.TextEnd &&
      SameFile(m, path, slot->FileName)) {
    t.Modified = true;
    ForgetSavedText(t);
  }
  // The file is now in the encoding its own save wrote.
  if (slot && kind == SaveKind::kFileEncoding) slot->Encoding = written;
  Delay(ed.keyboard, 10);
  RedrawStatus(ed);
  ReportZwLoss(ed, uncarried);
  const size_t marked_total = marked_now + (slot && kind != SaveKind::kBlock ? slot->Marked : 0);
  if (marked_total > 0 && kind != SaveKind::kAutoSave)
    ShowMessage(ed, FormatText(gb::FileForeignMarkedOnSave, marked_total).c_str(), MessageMode::kError);
  return 0;
}

// SaveText redraws the status itself after a save and leaves an error
// message standing until the next key.
int SaveCurrent(Editor& ed) {
  FileRing& r = ed.files;
  if (r.HasName(r.CurrentSlot)) return SaveText(ed, SaveKind::kFileEncoding, r.CurrentSlot->FileName);
  int result = WriteAs(ed, WriteAsKind::kNameAndSave, gb::FileNamePrompt);
  if (result == 0) TextSaved(ed.text);
  RedrawStatus(ed);
  return result;
}

int AskKeepChanges(Editor& ed) {
  if (!ed.text.Modified) return 0;
  for (;;) {
    int key = ShowMessage(ed, gb::FileKeepChanges, MessageMode::kAsk);
    if (IsEscape(key) || key == 'C') return -1;
    if (IsEnter(key) || key == 'Y') return SaveCurrent(ed) < 0 ? -1 : 0;
    if (key == 'N') return 1;
  }
}

int WriteAs(Editor& ed, WriteAsKind kind, const char* prompt) {
  FileRing& r = ed.files;
  Machine& m = ed.machine;
  char answer[kPromptCapacity + 2] = {};
  std::snprintf(answer, kPromptCapacity + 1, "%s", OfferedName(ed, r.CurrentSlot).c_str());
  if (PromptLine(ed, answer, prompt, ed.screen.BottomRow, false, 50) < 0) {
    RedrawStatus(ed);
    return -1;
  }
  const std::string typed = answer;
  if (m.LinkStat(typed).exists) {
    if (ShowMessage(ed, gb::FileExists, MessageMode::kAsk) != 'O') return -1;
  }
  if (kind == WriteAsKind::kRename || kind == WriteAsKind::kNameAndSave) {
    std::optional<std::string> path = ResolvePath(ed, typed);
    RestoreDirectory(ed);
    if (!path || path->empty() || !r.CurrentSlot) return -1;
    r.CurrentSlot->FileName = *path;
    r.CurrentSlot->Incomplete = false;
    RedrawStatus(ed);
    ed.text.Modified = true;
    ForgetSavedText(ed.text);
    if (kind == WriteAsKind::kRename) return 0;
  }
  return SaveText(ed, SaveKindOf(kind), typed);
}

// --- opening --------------------------------------------------------------------------

int OpenFile(Editor& ed, const std::string* name, TextEncoding encoding) {
  FileRing& r = ed.files;
  TextBuffer& t = ed.text;
  InvalidateLineCache(ed.window);
  ed.loop.LastSaveTicks = ed.machine.Ticks();
  FileSlot* target = r.CurrentSlot;
  if (!name) {
    r.LeavingSlot = r.CurrentSlot;
    std::string prompt = gb::FileEditPrompt;
    if (encoding == TextEncoding::kZw) prompt += gb::FileZwTag;
    if (encoding == TextEncoding::kHz) prompt += gb::FileHzTag;
    prompt += gb::FileDirHint;
    char answer[kPromptCapacity + 2] = {};
    // Start-up offers its first file argument once, as it was typed.
    std::string offered = std::exchange(r.OfferedName, std::string());
    if (offered.empty()) offered = OfferedName(ed, r.CurrentSlot);
    std::snprintf(answer, kPromptCapacity + 1, "%s", offered.c_str());
    target = nullptr;
    while (!target) {
      if (PromptLine(ed, answer, prompt.c_str(), ed.screen.BottomRow, false, 75) < 0) {
        r.CurrentSlot = r.LeavingSlot;
        RedrawStatus(ed);
        return 0;
      }
      std::string words = answer;
      size_t pos = 0;
      while (pos < words.size()) {
        size_t start = words.find_first_not_of(' ', pos);
        if (start == std::string::npos) break;
        size_t end = words.find(' ', start);
        if (end == std::string::npos) end = words.size();
        FileSlot* s = AddFileArgumentSlot(ed, words.substr(start, end - start), encoding);
        if (!s) break;
        if (!target) target = s;
        pos = end;
      }
    }
  }

  FileSlot* leaving = r.LeavingSlot;
  r.CurrentSlot = leaving;
  int keep = AskKeepChanges(ed);
  if (keep < 0) {
    if (!r.CurrentSlot) r.CurrentSlot = target;
    return -1;
  }
  if (keep == 1 && leaving) leaving->SavedTop = leaving->SavedCursor = 0;

  r.CurrentSlot = target;
  t.BlockBegin = t.BlockEnd = -1;
  t.Modified = false;
  int n = r.HasName(target) ? LoadFile(ed, target->FileName, target->Encoding) : 0;
  if (target && !r.HasName(target)) {
    target->Incomplete = false;
    target->SaveEncoding = target->Encoding;
    target->ForeignCodes = IsUnicode(target->Encoding);
    target->Foreign = target->Marked = 0;
  }
  t.TextEnd = n;
  t.Text[n] = 0;
  t.Cursor = target ? std::clamp(target->SavedCursor, 0, t.TextEnd) : 0;
  ResetJournal(t);
  ClearRows(ed.screen, 0, ed.screen.BottomRow - 1);
  RedrawStatus(ed);
  if (t.Cursor == 0) {
    GotoLine(ed, target ? target->StartLine : 1);
  } else {
    // The positions may be older than the file's text (FileList saves none
    // first): the top goes to the start of its row, the window to the cursor.
    ed.window.RowStart[0] = std::clamp(target->SavedTop, 0, t.Cursor);
    ed.window.TopEdited = true;
    LayoutWindow(ed.window, ed.text, ed.screen.BottomRow, 0);
    ScrollToCursor(ed.window, ed.text, ed.screen.BottomRow);
    RedrawWindow(ed, -1);
  }
  ReportForeign(ed, target);
  ed.loop.CommandOk = true;
  return 1;
}

int OpenStartFiles(Editor& ed, const std::vector<std::string>& args, TextEncoding encoding) {
  FileRing& r = ed.files;
  if (args.empty()) {
    AddSlot(ed, kUnNamed, encoding);
  } else {
    int last = 0;
    for (const std::string& a : args) last = AddFileArgument(ed, a, encoding);
    r.CurrentSlot = r.Head;
    if (!last) {
      r.OfferedName = args.front();
      r.LeavingSlot = r.CurrentSlot;
      return OpenFile(ed, nullptr, encoding);
    }
  }
  r.LeavingSlot = r.CurrentSlot;
  const std::string name = r.CurrentSlot->FileName;
  return OpenFile(ed, &name, r.CurrentSlot->Encoding);
}

void FileStatus(Editor& ed) {
  const TextBuffer& t = ed.text;
  unsigned lines = 1, hanzi = 0, cursor_line = 1;
  int line_start = 0;
  for (int i = 0; i < t.TextEnd; ++i) {
    uint8_t b = t.Text[i];
    if (b == '\n') {
      ++lines;
      if (i < t.Cursor) {
        ++cursor_line;
        line_start = i + 1;
      }
    } else if (b > 0xA0) {
      ++hanzi;
      ++i;
    }
  }
  const FileSlot* s = ed.files.CurrentSlot;
  // Longer names than DOS had would push the line past the screen's edge;
  // the encoding takes its room from the name's.
  const std::string encoding = s ? EncodingName(*s) : "GB2312";
  std::string name = FitText(s ? LastPathPart(s->FileName).c_str() : kUnNamed,
                             kStatusNameColumns - 1 - static_cast<int>(encoding.size())) +
                     " " + encoding;
  ShowMessage(ed,
              FormatText(gb::FileStatusLine, name.c_str(), static_cast<unsigned>(t.TextEnd), hanzi, lines,
                         cursor_line, t.Cursor - line_start + 1)
                  .c_str(),
              MessageMode::kShow);
}

void LookAtEncoding(Editor& ed, FileSlot& slot) {
  if (slot.Loaded || slot.Encoding != TextEncoding::kPlain || !ed.files.HasName(&slot)) return;
  slot.Loaded = true;
  std::string raw;
  bool whole = false;
  if (ReadRaw(ed.machine, slot.FileName, &raw, &whole) != RawRead::kDone) return;
  const Charset c = DetectCharset(raw, whole);
  slot.Encoding = slot.SaveEncoding = EncodingOf(c);
  slot.Bom = StartsWithBom(c, raw);
}

const char* EncodingName(const FileSlot& slot) {
  switch (slot.SaveEncoding) {
    case TextEncoding::kZw: return "zW";
    case TextEncoding::kHz: return "HZ";
    case TextEncoding::kUtf8: return slot.Bom ? "UTF-8 BOM" : "UTF-8";
    case TextEncoding::kGb18030: return "GB18030";
    default: return "GB2312";
  }
}

void ToggleUtf8(Editor& ed) {
  FileSlot* s = ed.files.CurrentSlot;
  if (!s) return FailCommand(ed);
  if (s->SaveEncoding == TextEncoding::kUtf8) {
    // Back to the encoding the file was read in, GB2312 for a UTF-8 one.
    const TextEncoding back = s->Encoding == TextEncoding::kUtf8 ? TextEncoding::kPlain : s->Encoding;
    const std::string_view text(reinterpret_cast<const char*>(ed.text.Text), static_cast<size_t>(ed.text.TextEnd));
    const ForeignCount kept = s->ForeignCodes && !IsUnicode(back) ? CountForeign(text, ed.files.Foreign) : ForeignCount{};
    if (kept.Count > 0) {
      ShowMessage(ed, FormatText(gb::FileForeignNotGb, kept.Count, kept.FirstLine).c_str(), MessageMode::kError);
      return;
    }
    s->SaveEncoding = back;
  } else {
    // A file not read in UTF-8 or GB18030 gets the line ends its GB2312
    // save would write.
    if (!IsUnicode(s->SaveEncoding) && !IsUnicode(s->Encoding)) {
      s->Bom = false;
      s->CrLf = !ed.Settings().SaveBinary;
    }
    s->SaveEncoding = TextEncoding::kUtf8;
  }
  // Until it is saved, the file differs from what its save would write, and
  // no Undo brings the text back to what the file holds.
  ed.text.Modified = true;
  ForgetSavedText(ed.text);
  const std::string name = ed.files.HasName(s) ? LastPathPart(s->FileName) : std::string(kUnNamed);
  ShowMessage(ed, FormatText(gb::FileNextSave, EncodingName(*s), name.c_str()).c_str(), MessageMode::kShow);
}

}  // namespace kv
