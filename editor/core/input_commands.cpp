// The input methods' side of the editor: what they ask of it (EditorImeHost),
// the dictionaries at start-up and exit, and the input commands.
#include "core/input_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/commands.h"
#include "common/key_names.h"
#include "core/command_handlers.h"
#include "core/editor.h"
#include "core/files.h"
#include "core/key_loop.h"
#include "core/prompt_line.h"
#include "core/text_entry.h"
#include "core/window.h"
#include "display/screen.h"
#include "input/assoc.h"
#include "input/code_input.h"
#include "input/ime_state.h"
#include "input/pinyin.h"
#include "input/table_engine.h"
#include "input_texts.h"
#include "platform/safe_write.h"
#include "platform/user_files.h"

namespace kv {
namespace {

// The name fills columns 8 to 41 at most (8 + 34 = 42), which leaves one blank column before the
// size field.
constexpr int kFileNameColumn = 8;
constexpr int kFileNameWidth = 34;  // up to the size field at 43

// Callers of ShowNotice subtract this from kScreenCells when they build its lines, so a path is
// shortened to what is left of the row.
constexpr int kNoticeColumn = 4;

// format with up to two "%s": path and rest.
std::string Format(const char* format, const std::string& path, const std::string& rest = "") {
  // A result over 511 bytes is cut off, and a format with a single "%s" ignores rest.
  char text[512];
  std::snprintf(text, sizeof text, format, path.c_str(), rest.c_str());
  return text;
}

// A message naming path in at most width columns: the path loses its
// beginning ("...") when the whole would not fit.
std::string PathLine(const char* format, const std::string& path, const std::string& rest, int width) {
  const std::string whole = Format(format, path, rest);
  // The 3 pays for the dots: a whole of 90 bytes in a width of 76 gives a cut of 17, and 90 - 17 +
  // 3 is 76 again.
  const size_t cut = whole.size() > static_cast<size_t>(width) ? whole.size() - width + 3 : 0;
  // When the fixed text alone takes too much room, dropping the whole path would not help, so the
  // line is returned at its full length.
  if (cut == 0 || cut >= path.size()) return whole;
  return Format(format, "..." + path.substr(cut), rest);
}

// Uses rows 8 and 9 and does not wait; LoadDictionaries calls WaitKey itself once it has set its
// flags.
void ShowLoadFailure(Editor& ed, const char* message, int column, const std::string& path, const std::string& reason) {
  DrawText(ed.screen, message, 8, column);
  DrawText(ed.screen, PathLine(gb::ImeDictDamaged, path, reason, kScreenCells - column).c_str(), 9, column);
}

// One row for each line, from row 7 down, each cleared first so that no older text shows beside
// it. Returns only after a key.
void ShowNotice(Editor& ed, const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    ClearRows(ed.screen, 7 + static_cast<int>(i), 7 + static_cast<int>(i));
    DrawText(ed.screen, lines[i].c_str(), 7 + static_cast<int>(i), kNoticeColumn);
  }
  WaitKey(ed);
}

// A user's copy that cannot be used is put aside and the shipped file read
// instead, with a notice; the result of the load that counts.
int LoadOrShipped(Editor& ed, const char* name, int (*load_from)(ImeState&, const std::string&, std::string*),
                  std::string* reason) {
  const std::string path = DictionaryToRead(ed.data, name);
  if (load_from(ed.ime, path, reason) == 0) return 0;
  // Only a failed user's copy has something to fall back on. For any other file the caller gets -1
  // with the reason as load_from left it.
  if (path != UserCopy(ed.data, name)) return -1;
  std::string why;
  // An empty result means the copy could not be moved; the second line of the notice then gives
  // why instead of the new name. The shipped file is tried either way.
  const std::string aside = PutAside(ed.machine, path, &why);
  const std::string shipped = ShippedFile(ed.data, name);
  const int width = kScreenCells - kNoticeColumn;
  ShowNotice(ed, {PathLine(gb::ImeUserDictRefused, path, *reason, width),
                  aside.empty() ? Format(gb::ImeUserDictNotAside, why)
                                : PathLine(gb::ImeUserDictAside, LastPathPart(aside), "", width),
                  PathLine(gb::ImeUsingShipped, shipped, "", width)});
  // The notice has used the first load's reason by now. Emptying it keeps that text from being
  // taken for a failure of the shipped file.
  reason->clear();
  return load_from(ed.ime, shipped, reason);
}

// The user's copy is kept when a newer dictionary is installed: say so once.
void TellOfNewerShipped(Editor& ed, const char* name, const std::string& read_from) {
  // Silent unless the dictionary really in use is the user's copy, so nothing is said when
  // LoadOrShipped ended up with the shipped file.
  if (read_from != UserCopy(ed.data, name) || !ShippedIsNewer(ed.data, name)) return;
  const int width = kScreenCells - kNoticeColumn;
  ShowNotice(ed, {PathLine(gb::ImeShippedNewer, ShippedFile(ed.data, name), "", width),
                  PathLine(gb::ImeKeepingUserDict, read_from, "", width), gb::ImeTakeShipped});
}


using table::Fault;

// LoadTableMethod puts this text into its messages for a damaged table or phrase file; kNone gives
// an empty one.
const char* FaultReason(Fault f) {
  switch (f) {
    case Fault::kShort: return gb::ImeBadShort;
    case Fault::kRows: return gb::TableBadRows;
    case Fault::kLength: return gb::TableBadLength;
    case Fault::kKeys: return gb::TableBadKeys;
    case Fault::kWeights: return gb::TableBadWeights;
    case Fault::kIndexOrder: return gb::ImeBadOrder;
    case Fault::kIndexOutside: return gb::ImeBadIndex;
    case Fault::kBucketSize: return gb::TableBadBucket;
    case Fault::kRecordEnd: return gb::TableBadRecord;
    case Fault::kNone: break;
  }
  return "";
}

// The methods that read DictBuffer.
template <InputModeValue kMode>
int DictionaryModeCommand(Editor& ed) {
  // NoPinYin also blocks the table method, since both need DictBuffer. The mode then stays as it
  // was, without a message.
  if (!ed.ime.NoPinYin) SetInputMode(ed.ime, kMode);
  return 0;
}
// This mode, QuWei and ASCII are set without a look at NoPinYin, so they can still be chosen when
// no dictionary was loaded.
int GBinputCommand(Editor& ed) {
  SetInputMode(ed.ime, kModeGb);
  return 0;
}
int QWinputCommand(Editor& ed) {
  SetInputMode(ed.ime, kModeQuWei);
  return 0;
}
int ASCinputCommand(Editor& ed) {
  SetInputMode(ed.ime, kModeAscii);
  return 0;
}
int PureChineseCommand(Editor& ed) {
  TogglePureChinese(ed.ime);
  return 0;
}
int EscapeCommand(Editor& ed) {
  ImeState& ime = ed.ime;
  if (ed.InputMode() != kModeAscii) {
    ResetInput(ime);
  } else {
    // In ASCII mode the typed code and the candidates are cleared by hand instead of through
    // ResetInput. Associations are dropped in both cases.
    ime.InputState = InputStateValue::Idle;
    ime.TypedCode[0] = 0;
    ime.TypedLen = 0;
    ime.CandidateList.Length = 0;
  }
  DropAssociations(ime);
  return 0;
}
// A positive direction adds and a negative one deletes. Without a marked block EditAssoc passes
// the direction on to EditPinYinChar, so this command serves both dictionaries.
int AddLXCommand(Editor& ed) {
  EditAssoc(ed, 1);
  return 0;
}
int DelLXCommand(Editor& ed) {
  EditAssoc(ed, -1);
  return 0;
}
int SaveDicCommand(Editor& ed) {
  std::string pinyin_reason, assoc_reason;
  // Both saves are run before either result is looked at, so a failure of the first does not keep
  // the second from being tried.
  const int pinyin = SavePinYin(ed.ime, &pinyin_reason);
  const int assoc = SaveAssoc(ed.ime, &assoc_reason);
  const std::string& reason = pinyin != 0 && !pinyin_reason.empty() ? pinyin_reason : assoc_reason;
  // A nonzero result counts as an error only when it comes with a reason. If both have one, the
  // pinyin reason is shown.
  if ((pinyin != 0 && !pinyin_reason.empty()) || (assoc != 0 && !assoc_reason.empty())) {
    ShowMessage(ed, PathLine(gb::ImeDictSaveError, reason, "", kScreenCells).c_str(), MessageMode::kError);
  } else if (assoc == 0) {
    ShowMessage(ed, gb::ImeDictSaved, MessageMode::kShow);
  }
  return 0;
}
int GetCodeCommand(Editor& ed) {
  const TextBuffer& t = ed.text;
  if (!t.Text || t.Cursor >= t.TextEnd) return 0;
  // On the last byte of the text there is no second byte to read, so 0 is passed for it.
  ShowCode(ed.ime, t.Text[t.Cursor], t.Cursor + 1 < t.TextEnd ? t.Text[t.Cursor + 1] : 0);
  return 0;
}

}  // namespace

EditorImeHost::EditorImeHost(Editor& ed) : ed_(ed) {}

int EditorImeHost::EnterText(const uint8_t* bytes, int count) { return EditAtCursor(ed_, bytes, count); }

// The kv:: is needed: inside the class the plain name would find this member and hide the free
// function.
void EditorImeHost::FailCommand() { kv::FailCommand(ed_); }

void EditorImeHost::ShowError(const char* message) { ShowMessage(ed_, message, MessageMode::kError); }

bool EditorImeHost::Recording() { return ed_.loop.Recording; }

int EditorImeHost::ChooseTableMethod() { return kv::ChooseTableMethod(ed_); }

int EditorImeHost::Ask(const char* question) { return ShowMessage(ed_, question, MessageMode::kAsk); }

void EditorImeHost::DrawFileStatus() {
  const int row = ed_.screen.BottomRow;
  SetColour(ed_.screen, ed_.Settings().BottomLineColor, false, row);
  // Without a current slot only the size is drawn.
  if (const FileSlot* slot = ed_.files.CurrentSlot) {
    std::string name = LastPathPart(slot->FileName);
    if (name.size() > kFileNameWidth) name.resize(kFileNameWidth);
    DrawText(ed_.screen, name.c_str(), row, kFileNameColumn);
  }
  ShowSize(ed_);
}

// Overwrites DictBuffer, so pinyin changes must be saved before the call, as ChooseTableMethod
// does. Returns 0 when the table is usable, even if its phrases are not.
int LoadTableMethod(Editor& ed, int letter) {
  ImeState& ime = ed.ime;
  char message[160];
  std::snprintf(message, sizeof message, gb::TableMissing, letter);
  if (!ime.DictBuffer) {
    ShowMessage(ed, message, MessageMode::kError);
    return -1;
  }
  // Only the file name part of TablePath is wanted here, to find which directory holds that table.
  const std::string dir = TableDirectory(ed.data, LastPathPart(TablePath("", letter)));
  const TableLoadResult r = LoadTableFiles(ime.Table, ed.machine, dir, letter, ime.DictBuffer, kDictBufferSize);
  // A file of the user's own is named in full.
  auto shown = [&](const std::string& path) { return dir == ed.start.DicDir ? LastPathPart(path) : path; };
  if (r.Status != TableLoadStatus::kLoaded) {
    ShowMessage(ed, message, MessageMode::kError);
    // A damaged file gets a second message with its name and fault; other failures end with the
    // general one.
    if (r.Status == TableLoadStatus::kDamaged) {
      std::snprintf(message, sizeof message, gb::ImeDictDamaged, shown(r.TablePath).c_str(), FaultReason(r.TableFault));
      ShowMessage(ed, message, MessageMode::kAsk);
    }
    return -1;
  }
  // Phrase trouble is reported but does not fail the load: the table works without them.
  if (r.Phrases == PhraseStatus::kNoMemory) {
    ShowMessage(ed, gb::TableNoPhraseMemory, MessageMode::kAsk);
  } else if (r.Phrases == PhraseStatus::kDamaged) {
    std::snprintf(message, sizeof message, gb::TablePhrasesOff, shown(r.PhrasePath).c_str(),
                  FaultReason(r.PhraseFault));
    ShowMessage(ed, message, MessageMode::kAsk);
  }
  return 0;
}

int ChooseTableMethod(Editor& ed) {
  bool second_page = false;
  int key = 0;
  for (;;) {
    ShowMessage(ed, second_page ? gb::TableChoosePage2 : gb::TableChoosePage1, MessageMode::kShow);
    key = WaitKey(ed);
    // Letters are folded to upper case, so 'q' (113) becomes 113 - 97 + 65 = 81, 'Q'.
    // LoadTableMethod and LoadedTable thus see capitals only.
    if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
    if ((key >= 'A' && key <= 'Z') || key == cmd::Escape || key == key::Esc) break;
    // Any key that is neither a letter nor an escape turns to the other page. A letter is accepted
    // on either page.
    second_page = !second_page;
  }
  // DictBuffer is about to be overwritten.
  SavePinYin(ed.ime);
  if (key < 'A' || key > 'Z') return -1;
  if (LoadTableMethod(ed, key) != 0) return -1;
  // Set only after a successful load. While it is nonzero, EditPinYinChar refuses to work, because
  // DictBuffer holds a table and not the pinyin groups.
  ed.ime.LoadedTable = key;
  return 0;
}

void LoadDictionaries(Editor& ed) {
  ImeState& ime = ed.ime;
  std::string reason;
  // Copies left by an interrupted save are reported before any dictionary is read.
  for (const char* name : {kPinYinFileName, kAssocFileName}) WarnOfLeftOverCopy(ed, DictionaryToSave(ed.data, name));
  // The size is passed in paragraphs of 16 bytes.
  ime.DictBuffer = static_cast<uint8_t*>(AllocParagraphs(ed.memory, kDictBufferSize / 16));
  if (!ime.DictBuffer) reason = gb::ImeBadMemory;
  // The null test comes first, so no load is tried without a buffer; the reason is then the memory
  // message set just above.
  if (!ime.DictBuffer || LoadOrShipped(ed, kPinYinFileName, LoadPinYinFrom, &reason) != 0) {
    ShowLoadFailure(ed, gb::ImePinYinMissing, 10, ime.DictBuffer ? ime.PinYinFile : PinYinPath(ime), reason);
    // Losing the pinyin dictionary also turns associations off and makes the editor start in ASCII
    // mode. A failed association file, below, costs only the associations.
    ime.NoPinYin = true;
    ime.NoAssociation = true;
    ed.Settings().StartInputMode = kModeAscii;
    WaitKey(ed);
  }
  if (!ime.NoAssociation && LoadOrShipped(ed, kAssocFileName, LoadAssocFrom, &reason) != 0) {
    ShowLoadFailure(ed, gb::ImeAssocMissing, 14, ime.AssocFile, reason);
    ime.NoAssociation = true;
    WaitKey(ed);
  }
  if (!ime.NoPinYin) TellOfNewerShipped(ed, kPinYinFileName, ime.PinYinFile);
  if (!ime.NoAssociation) TellOfNewerShipped(ed, kAssocFileName, ime.AssocFile);
}

// Failures go to the console, not to a message on the editor's screen. Each save is tried whatever
// the other gave, and reason is emptied between them so that one's text is not printed for the
// other.
void SaveDictionaries(Editor& ed) {
  std::string reason;
  if (SaveAssoc(ed.ime, &reason) != 0 && !reason.empty()) ed.machine.ConsoleWrite("Cannot save " + reason + "\n");
  reason.clear();
  if (SavePinYin(ed.ime, &reason) != 0 && !reason.empty()) ed.machine.ConsoleWrite("Cannot save " + reason + "\n");
}

int EditPinYinChar(Editor& ed, int direction) {
  ImeState& ime = ed.ime;
  if (ime.NoPinYin || ime.LoadedTable != 0 || !ime.DictBuffer) return -1;
  const TextBuffer& t = ed.text;
  const int row = ed.screen.BottomRow;
  char answer[kPromptCapacity + 2];
  unsigned b1 = 0, b2 = 0;
  // A two-byte character under the cursor is taken without asking; otherwise its code is prompted
  // for.
  if (t.Text && t.Cursor + 1 < t.TextEnd && t.Text[t.Cursor] > 0xA0 && t.Text[t.Cursor + 1] > 0xA0) {
    b1 = t.Text[t.Cursor];
    b2 = t.Text[t.Cursor + 1];
  } else {
    const int limit = static_cast<int>(std::strlen(gb::PinYinAskGb)) + 30;
    for (;;) {
      answer[0] = 0;
      if (PromptLine(ed, answer, gb::PinYinAskGb, row, false, limit) != 0) {
        RedrawInputStatus(ime);
        return 0;
      }
      // Typing "B0A1" gives b1 = 0xB0 and b2 = 0xA1. Both bytes must lie in 0xA1 to 0xFE, so
      // "B0A0" brings the prompt back.
      if (std::sscanf(answer, "%2x%2x", &b1, &b2) == 2 && b1 > 0xA0 && b2 > 0xA0 && b1 < 0xFF && b2 < 0xFF) break;
    }
  }
  char prompt[80];
  std::snprintf(prompt, sizeof prompt, gb::PinYinAskSyllable, direction > 0 ? gb::PinYinAdd : gb::PinYinDelete, b1, b2);
  Syllable s;
  int tone = 0;
  for (;;) {
    answer[0] = 0;
    if (PromptLine(ed, answer, prompt, row, false, kScreenCells) != 0) {
      RedrawInputStatus(ime);
      return 0;
    }
    if (ParseToned(answer, &s, &tone)) break;
  }
  // Each final takes five places in a row, one for each tone value: FinalIndex 3 with tone 2 is
  // place 3 * 5 + 2 = 17.
  if (EditPinYinGroup(ime, s.Initial, s.FinalIndex * 5 + tone, static_cast<uint8_t>(b1), static_cast<uint8_t>(b2),
                      direction) == 1) {
    // The lists held were slices of the bytes that just moved.
    if (ed.InputMode() != kModeAscii) ResetInput(ime);
    // Cleared in ASCII mode too, where ResetInput is not called.
    ime.SavedList = ByteList{};
  }
  RedrawInputStatus(ime);
  return 0;
}

int EditAssoc(Editor& ed, int direction) {
  ImeState& ime = ed.ime;
  TextBuffer& t = ed.text;
  if (!t.BlockMarked()) return EditPinYinChar(ed, direction);
  if (ime.NoAssociation || !ime.AssocData) return 0;
  // The block may reach past the text, so its end is held to TextEnd. It must then still contain
  // the two bytes of the key character.
  const int begin = t.BlockBegin, end = std::min(t.BlockEnd, t.TextEnd);
  if (begin + 2 > end) return 0;
  const uint8_t k1 = t.Text[begin], k2 = t.Text[begin + 1];
  const int k = AssocKey(k1, k2);
  if (k < 0) return 0;
  uint8_t unit[kMaxAssocUnit];
  int n = 0;
  // The characters after the key are stored with the high bit off, up to the first byte that is
  // not above 0xA0 or to the size limit. An odd byte left at the end is dropped next.
  for (int i = begin + 2; i < end && t.Text[i] > 0xA0 && n < kMaxAssocUnit; ++i) unit[n++] = t.Text[i] & 0x7F;
  n &= ~1;
  if (n < 2) return 0;
  // The high bit of the first byte marks a unit of more than one character. With B0A1 B0A2 B0A3
  // marked, the key is B0A1 and the unit 30 22 30 23 becomes B0 22 30 23.
  if (n > 2) unit[0] |= 0x80;
  // Room matters only when adding; a deletion goes ahead even in full data.
  if (direction > 0 && ime.AssocDataLen + n >= kAssocFullData) {
    ShowMessage(ed, gb::AssocNoRoom, MessageMode::kError);
    return 0;
  }
  if (EditAssocUnit(ime, k, unit, n, direction) != 1) return 0;
  // Lists made before the edit may no longer match the data, so they are dropped before anything
  // can show them.
  ForgetAssocLists(ime);

  char shown[kMaxAssocUnit + 1];
  // The high bits go back on so that the unit reads as text again in the message.
  for (int i = 0; i < n; ++i) shown[i] = static_cast<char>(unit[i] | 0x80);
  shown[n] = 0;
  char message[kMaxAssocUnit + 40];
  std::snprintf(message, sizeof message, gb::AssocEdited, direction > 0 ? gb::PinYinAdd : gb::PinYinDelete, k1, k2,
                shown);
  // At most 80 bytes, whole characters only.
  int cut = 0;
  while (message[cut] && cut < kMaxAssocUnit) cut += static_cast<uint8_t>(message[cut]) > 0xA0 ? 2 : 1;
  // A two-byte character starting at 79 takes cut to 81; stepping back to 79 leaves it out whole
  // instead of keeping half.
  if (cut > kMaxAssocUnit) cut -= 2;
  message[cut] = 0;
  ShowMessage(ed, message, MessageMode::kShow);
  // The mark is dropped only after a successful edit, and the window is redrawn so that it
  // disappears. The early returns above leave the block marked.
  t.BlockBegin = t.BlockEnd = -1;
  RedrawWindow(ed, -1);
  return 1;
}

int LianXiang(Editor& ed) {
  const TextBuffer& t = ed.text;
  // Looks at the character just before the cursor, so two bytes must precede it; ASCII mode has no
  // associations.
  if (ed.InputMode() == kModeAscii || !t.Text || t.Cursor < 2) return 0;
  const uint8_t b1 = t.Text[t.Cursor - 2], b2 = t.Text[t.Cursor - 1];
  if (b1 <= 0xA0 || b2 <= 0xA0) return 0;
  // ShowAssociation reports success as 0, while this function returns 1 when a list was shown.
  return ShowAssociation(ed.ime, b1, b2) == 0 ? 1 : 0;
}

void InstallInputCommands(CommandHandlers& h) {
  h.At[cmd::PYinput] = DictionaryModeCommand<kModePinYin>;
  h.At[cmd::GBinput] = GBinputCommand;
  h.At[cmd::QWinput] = QWinputCommand;
  h.At[cmd::ASCinput] = ASCinputCommand;
  h.At[cmd::EXinput] = DictionaryModeCommand<kModeTable>;
  h.At[cmd::ZYinput] = DictionaryModeCommand<kModeZhuYin>;
  h.At[cmd::PureChinese] = PureChineseCommand;
  h.At[cmd::Escape] = EscapeCommand;
  h.At[cmd::LianXiang] = Handler<LianXiang>;
  h.At[cmd::AddLX] = AddLXCommand;
  h.At[cmd::DelLX] = DelLXCommand;
  h.At[cmd::SaveDic] = SaveDicCommand;
  h.At[cmd::GetCode] = GetCodeCommand;
}

}  // namespace kv
