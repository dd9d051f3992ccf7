// The input-method frame: modes and the status line, the candidate list and
// its pages, committing a candidate, the association hooks, the commands.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/commands.h"
#include "core/command_handlers.h"
#include "core/editor.h"
#include "core/files.h"
#include "core/key_loop.h"
#include "core/safe_write.h"
#include "core/text_buffer.h"
#include "core/user_files.h"
#include "core/window.h"
#include "display/screen.h"
#include "input/assoc.h"
#include "input/code_input.h"
#include "input/ime_state.h"
#include "input/pinyin.h"
#include "input/table_method.h"
#include "input_texts.h"

namespace kv {
namespace {

using State = InputStateValue;

constexpr int kLastCandidateColumn = kScreenCells - 11;  // W-11
constexpr int kRecordColumn = kScreenCells - 10;
constexpr int kPureChineseColumn = kScreenCells - 6;
constexpr int kFileNameColumn = 8;
constexpr int kFileNameWidth = 34;  // up to the size field at 43

int Row(const Editor& ed) { return ed.screen.BottomRow; }
int CodeColumn(const Editor& ed) { return ed.InputMode() == kModeZhuYin ? 6 : 5; }

// Where the candidate starting at a ends: behind its two bytes, or at the
// next phrase start.
int CandidateEnd(const ByteList& l, int a) {
  if (l.data[a] < 0x80) return std::min(a + 2, l.length);
  int e = a + 1;
  while (e < l.length && l.data[e] < 0x80) ++e;
  return e;
}

bool Inside(const uint8_t* p, const uint8_t* begin, size_t size) { return p >= begin && p < begin + size; }

void DrawStatus(Editor& ed, int mode) {
  const int row = Row(ed);
  const OptionsArea& s = ed.Settings();
  SetColour(ed, s.BottomLineColor, true, row);
  switch (mode) {
    case kModePinYin: DrawText(ed, gb::ImeLabelPinYin, row, 0); break;
    case kModeGb: DrawText(ed, gb::ImeLabelGb, row, 0); break;
    case kModeQuWei: DrawText(ed, gb::ImeLabelQuWei, row, 0); break;
    case kModeTable: DrawText(ed, TableLabel(ed), row, 0); break;
    default: DrawText(ed, "ASCII", row, 0); break;
  }
  if (mode == kModeAscii) {
    SetColour(ed, s.BottomLineColor, false, row);
    if (const FileSlot* slot = ed.files.CurrentSlot) {
      std::string name = LastPathPart(slot->FileName);
      if (name.size() > kFileNameWidth) name.resize(kFileNameWidth);
      DrawText(ed, name.c_str(), row, kFileNameColumn);
    }
    ShowSize(ed);
  }
  SetColour(ed, s.BottomLineColor, true, row);
  if (s.StartPureChinese) DrawText(ed, gb::ImePureChinese, row, kPureChineseColumn);
  else ClearCells(ed, row, kPureChineseColumn, kScreenCells - 1);
  SetColour(ed, s.MessageColor, true, row);
  if (ed.loop.Recording) DrawText(ed, gb::ImeRecording, row, kRecordColumn);
  else ClearCells(ed, row, kRecordColumn, kRecordColumn + 3);
  SetColour(ed, s.BottomLineColor, false, row);
}

// Moves the two bytes at unit to the front of list (the bytes before them
// shift up by two).
void MoveToFront(uint8_t* list, uint8_t* unit) {
  if (unit > list) std::rotate(list, unit, unit + 2);
}

}  // namespace

// --- typed code -------------------------------------------------------------------

void ResetInput(Editor& ed) {
  ImeState& ime = ed.ime;
  ime.InputState = State::Idle;
  ClearCells(ed, Row(ed), 5, kLastCandidateColumn);
  ime.TypedCode[0] = 0;
  ime.TypedLen = 0;
  ime.CandidateList.length = 0;
}

void AppendCode(Editor& ed, char byte) {
  ImeState& ime = ed.ime;
  if (ime.TypedLen >= kTypedCodeSize - 1) return;
  ime.TypedCode[ime.TypedLen++] = byte;
  ime.TypedCode[ime.TypedLen] = 0;
  SetColour(ed, ed.Settings().BottomLineColor, false, Row(ed));
  if (ed.InputMode() == kModeZhuYin) DrawText(ed, ime.TypedCode, Row(ed), 6);
  else DrawAscii(ed, static_cast<uint8_t>(byte), Row(ed), ime.TypedLen + 4);
}

void RemoveCode(Editor& ed) {
  ImeState& ime = ed.ime;
  if (ime.TypedLen <= 0) return;
  ime.TypedCode[--ime.TypedLen] = 0;
  SetColour(ed, ed.Settings().BottomLineColor, false, Row(ed));
  DrawAscii(ed, ' ', Row(ed), ime.TypedLen + 5 + (ed.InputMode() == kModeZhuYin ? 1 : 0));
}

// --- modes and the status line ------------------------------------------------------

int ChooseMethod(Editor& ed, int mode) {
  ImeState& ime = ed.ime;
  if (ime.NoPinYin) return -1;
  if (mode == kModeTable) return ChooseTableMethod(ed);
  if (mode == kModeZhuYin) return -1;
  if (ime.LoadedTable != 0) {
    std::string reason;
    ForgetCodeTable(ime.Table);
    ime.LoadedTable = 0;
    // The buffer held a table: without a sound pinyin.dic it must not be
    // read as one, and the table it held is gone too.
    if (LoadPinYin(ed, &reason) != 0) {
      ime.NoPinYin = true;
      ed.Settings().StartInputMode = kModeAscii;
      char message[200];
      std::snprintf(message, sizeof message, gb::ImeDictDamaged, LastPathPart(PinYinPath(ed)).c_str(), reason.c_str());
      ShowMessage(ed, message, 0);
      return -1;
    }
  }
  ime.LoadedTable = 0;
  return 0;
}

void SetInputMode(Editor& ed, int mode) {
  ImeState& ime = ed.ime;
  const int row = Row(ed);
  if (mode < 0) {
    mode = -mode;
    ClearRows(ed, row, row);
    if (ime.InputState != State::Idle) {
      ShowCandidates(ed, ime.PageStart);
    } else {
      SetColour(ed, ed.Settings().BottomLineColor, false, row);
      DrawText(ed, ime.TypedCode, row, mode == kModeZhuYin ? 6 : 5);
    }
  } else {
    if (mode > kModeZhuYin) mode = ed.InputMode();
    if ((mode == kModePinYin || mode == kModeTable || mode == kModeZhuYin) && ChooseMethod(ed, mode) == -1)
      mode = ed.InputMode();
    ResetInput(ed);
    ClearRows(ed, row, row);
  }
  ed.Settings().StartInputMode = static_cast<uint8_t>(mode);
  ime.StatusOverwritten = false;
  DrawStatus(ed, mode);
}

void TogglePureChinese(Editor& ed) {
  ed.Settings().StartPureChinese = ed.Settings().StartPureChinese ? 0 : 1;
  SetInputMode(ed, -ed.InputMode());
}

int InputMethodKey(Editor& ed, int key) {
  switch (ed.InputMode()) {
    case kModePinYin: return ed.ime.NoPinYin ? key : PinYinKey(ed, key);
    case kModeGb: return GbKey(ed, key);
    case kModeQuWei: return QuWeiKey(ed, key);
    case kModeTable: return ed.ime.NoPinYin ? key : TableKey(ed, key);
    default: return key;
  }
}

// --- the candidate list -----------------------------------------------------------------

int CandidateColumn(const Editor& ed) {
  const ImeState& ime = ed.ime;
  int x0 = 16;
  if (ime.InputState == State::Choosing || ime.InputState == State::Compound)
    x0 = std::max(x0, ime.TypedLen + (ed.InputMode() == kModeZhuYin ? 10 : 9));
  return x0;
}

void ShowCandidates(Editor& ed, int start) {
  ImeState& ime = ed.ime;
  const int row = Row(ed);
  ClearCells(ed, row, 5, kLastCandidateColumn);
  SetColour(ed, ed.Settings().BottomLineColor, false, row);
  if (ime.InputState == State::Association) DrawText(ed, gb::ImeAssocMark, row, 5);
  else DrawText(ed, ime.TypedCode, row, CodeColumn(ed));
  const int x0 = CandidateColumn(ed);
  int x = x0;
  const ByteList& l = ime.CandidateList;
  if (start < 0 || l.length < 2 || !l.data) return;
  if (start >= l.length) start = 0;
  ime.PageStart = start;
  const char suffix = static_cast<char>(ed.Settings().NumberSuffixChar);
  const bool fanti = ed.Settings().StartFanTi != 0;
  int i = 1, a = start;
  bool single_shown = false;
  while (i <= 10 && a < l.length) {
    char label[4];
    std::snprintf(label, sizeof label, "%d%c", i % 10, suffix);
    if (l.data[a] < 0x80) {
      if (a + 1 >= l.length) break;
      ime.LabelColumns[i] = x;
      DrawText(ed, label, row, x);
      uint8_t b1 = l.data[a], b2 = l.data[a + 1];
      if (!fanti && (b1 | 0x80) == 0xAF) b1 = 0xA1, b2 = 0xF5;
      DrawHanzi(ed, b1, b2, row, x + 2);
      x += 5;
      a += 2;
      single_shown = true;
    } else {
      const int end = CandidateEnd(l, a);
      if (single_shown || (i > 1 && (end - a) + x + 3 >= kRecordColumn)) break;
      ime.LabelColumns[i] = x;
      DrawText(ed, label, row, x);
      for (int c = a, col = x + 2; c + 1 < end && col + 2 <= kRecordColumn; c += 2, col += 2)
        DrawHanzi(ed, l.data[c], l.data[c + 1], row, col);
      x += (end - a) + 3;
      a = end;
    }
    ++i;
  }
  ime.PageEnd = a;
  for (int j = i; j <= 11; ++j) ime.LabelColumns[j] = x;
  if (ime.PageStart > 0) DrawAscii(ed, '<', row, x0 - 3);
  if (ime.PageEnd < l.length) DrawAscii(ed, '>', row, x0 - 2);
}

bool PreferAssociated(Editor& ed, const uint8_t* list, int length) {
  ImeState& ime = ed.ime;
  ByteList& cl = ime.CandidateList;
  bool phrases = false;
  for (int u = 0; u + 1 < length; u += 2) {
    const uint8_t b = list[u];
    if (b >= 0x80) phrases = true;
    else if (phrases) continue;
    const uint8_t c1 = b & 0x7F, c2 = list[u + 1];
    for (int j = 0; j + 1 < cl.length; j += 2) {
      if (cl.data[j] != c1 || cl.data[j + 1] != c2) continue;
      if (b >= 0x80) {
        cl.data = const_cast<uint8_t*>(list + u);
        cl.length = length - u;
      } else {
        MoveToFront(cl.data, cl.data + j);
        ime.PreferredUnit = const_cast<uint8_t*>(list + u);
      }
      return true;
    }
  }
  return false;
}

void ShowList(Editor& ed, uint8_t* list, int length, int kind) {
  ImeState& ime = ed.ime;
  ime.CandidateList = ByteList{list, length};
  ime.PreferredUnit = nullptr;
  if (kind > 0) {
    ime.AssocList = ByteList{list, length};
  } else if (kind < 0) {
    ime.SavedList = ByteList{list, length};
    bool found = false;
    if (!ime.AssocList.empty()) found = PreferAssociated(ed, ime.AssocList.data, ime.AssocList.length);
    if (!found && ime.FollowUpLen > 0 && PreferAssociated(ed, ime.FollowUpList, ime.FollowUpLen))
      ime.PreferredUnit = nullptr;
  }
  ime.PageDepth = 0;
  ime.PageStack[0] = 0;
  ShowCandidates(ed, 0);
}

void TurnPage(Editor& ed, int key) {
  ImeState& ime = ed.ime;
  int start = 0;
  if (key == ',') {
    if (ime.PageStart >= 1 && ime.PageDepth > 0) start = ime.PageStack[--ime.PageDepth];
    else ime.PageDepth = 0;
  } else if (ime.PageEnd < ime.CandidateList.length && ime.PageDepth != kPageStackSize - 1) {
    ime.PageStack[++ime.PageDepth] = ime.PageEnd;
    start = ime.PageEnd;
  } else {
    ime.PageDepth = 0;
  }
  ShowCandidates(ed, start);
}

bool PageOrSelectKey(Editor& ed, int key) {
  if (key == ',' || key == '.') {
    TurnPage(ed, key);
  } else if (key == cmd::HardReturn) {
    CommitCandidate(ed, ' ', 1);
  } else if (key == ' ' || ed.ime.DirectSelect) {
    ed.ime.DirectSelect = false;
    CommitCandidate(ed, key, 1);
  } else {
    return false;
  }
  return true;
}

int CandidateIndex(Editor& ed, int key) {
  ImeState& ime = ed.ime;
  const ByteList& l = ime.CandidateList;
  int n = 0;
  if (key == ' ') n = 1;
  else if (key == '0') n = 10;
  else if (key >= '1' && key <= '9') n = key - '0';
  int offset = -1;
  if (n > 0 && l.data && ime.PageStart >= 0 && ime.PageStart < l.length) {
    if (l.data[ime.PageStart] < 0x80) {
      offset = ime.PageStart + 2 * (n - 1);
    } else {
      for (int a = ime.PageStart, count = 0; a < l.length; ++a) {
        if (l.data[a] >= 0x80 && ++count == n) {
          offset = a;
          break;
        }
      }
    }
  }
  // Whole characters only: a candidate is at least one of them.
  const int length = offset >= 0 && offset < l.length ? (CandidateEnd(l, offset) - offset) & ~1 : 0;
  if (length < 2 || offset >= ime.PageEnd) {
    FailCommand(ed);
    return -1;
  }
  ime.ChosenLen = std::min(length, static_cast<int>(sizeof ime.Chosen));
  std::memcpy(ime.Chosen, l.data + offset, static_cast<size_t>(ime.ChosenLen));

  if (ime.InputState == State::Compound) {
    ime.InputState = State::Settled;
    ime.AssocList = ByteList{};
    ime.FollowUpLen = 0;
  } else {
    int copied = 0;
    const ByteList& al = ime.AssocList;
    const uint8_t f1 = ime.Chosen[0] | 0x80, f2 = ime.Chosen[1] | 0x80;
    for (int u = 0; u + 1 < al.length && copied < kFollowUpSize; u += 2) {
      if (al.data[u] < 0x80 || al.data[u] != f1 || (al.data[u + 1] | 0x80) != f2) continue;
      const int first = copied;
      for (int c = u + 2; c < al.length && al.data[c] < 0x80 && copied < kFollowUpSize; ++c)
        ime.FollowUpList[copied++] = al.data[c];
      if (copied - first > 2) ime.FollowUpList[first] |= 0x80;
    }
    ime.FollowUpLen = copied;
    if (ime.PreferredUnit && !al.empty() && Inside(ime.PreferredUnit, al.data, static_cast<size_t>(al.length - 1))) {
      MoveToFront(al.data, ime.PreferredUnit);
      ime.AssocList = ByteList{};
    }
  }
  ime.PreferredUnit = nullptr;
  ime.JustCommitted = true;
  ime.SylStart = 0;
  ime.SavedList = ByteList{};
  return offset;
}

int CommitCandidate(Editor& ed, int key, int reorder) {
  ImeState& ime = ed.ime;
  const State before = ime.InputState;
  const int offset = CandidateIndex(ed, key);
  if (offset < 0) return 0;
  const int n = ime.ChosenLen;
  EditAtCursor(ed, ime.Chosen, n);
  const uint8_t last1 = ime.Chosen[n - 2] | 0x80, last2 = ime.Chosen[n - 1] | 0x80;

  ByteList& l = ime.CandidateList;
  // A list inside FollowUpList was rebuilt by CandidateIndex: nothing of it
  // is kept, so there is nothing to reorder.
  const bool rebuilt = Inside(l.data, ime.FollowUpList, sizeof ime.FollowUpList);
  if (ed.Settings().DynamicPinYinOrder && reorder == 1 && offset != 0 && !ime.DirectSelect && last1 >= 0xB0 &&
      last1 <= 0xD7 && !rebuilt && offset + n <= l.length) {
    int p = 0;
    while (p < l.length && l.data[p] < 0x80) ++p;
    if (l.data[offset] >= 0x80) {
      // The whole phrase, even one longer than the copy committed.
      if (offset > p) std::rotate(l.data + p, l.data + offset, l.data + CandidateEnd(l, offset));
    } else if (offset < p) {
      MoveToFront(l.data, l.data + offset);
    }
    ShowCandidates(ed, ime.PageStart);
  }
  if (before < State::Compound && !ime.NoAssociation) ShowAssociation(ed, last1, last2);
  else if (!ime.DirectSelect) ResetInput(ed);
  if (before == State::Compound || ime.DirectSelect) {
    ime.AssocList = ByteList{};
    ime.FollowUpLen = 0;
  }
  if (ime.InputState == State::Choosing) ime.InputState = State::Settled;
  return 0;
}

int MouseToKey(Editor& ed, int column) {
  const ImeState& ime = ed.ime;
  // The label columns outlive the list they were drawn for.
  if (!ime.CandidateList.data || ime.CandidateList.length < 2) return 0;
  for (int i = 1; i <= 10; ++i) {
    if (ime.LabelColumns[i] <= column && column < ime.LabelColumns[i + 1]) return i < 10 ? '0' + i : '0';
  }
  const int x0 = CandidateColumn(ed);
  if (column == x0 - 3) return ',';
  if (column == x0 - 2) return '.';
  return 0;
}

void DropAssociations(Editor& ed) {
  ed.ime.AssocList = ByteList{};
  ed.ime.FollowUpLen = 0;
  ed.ime.PreferredUnit = nullptr;
  ed.ime.SylStart = 0;
}

// --- dictionaries at start-up and exit -----------------------------------------------------

namespace {

constexpr int kNoticeColumn = 4;

// format with up to two "%s": path and rest.
std::string Format(const char* format, const std::string& path, const std::string& rest = "") {
  char text[512];
  std::snprintf(text, sizeof text, format, path.c_str(), rest.c_str());
  return text;
}

// A message naming path in at most width columns: the path loses its
// beginning ("...") when the whole would not fit.
std::string PathLine(const char* format, const std::string& path, const std::string& rest, int width) {
  const std::string whole = Format(format, path, rest);
  const size_t cut = whole.size() > static_cast<size_t>(width) ? whole.size() - width + 3 : 0;
  if (cut == 0 || cut >= path.size()) return whole;
  return Format(format, "..." + path.substr(cut), rest);
}

void ShowLoadFailure(Editor& ed, const char* message, int column, const std::string& path, const std::string& reason) {
  DrawText(ed, message, 8, column);
  DrawText(ed, PathLine(gb::ImeDictDamaged, path, reason, kScreenCells - column).c_str(), 9, column);
}

void ShowNotice(Editor& ed, const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    ClearRows(ed, 7 + static_cast<int>(i), 7 + static_cast<int>(i));
    DrawText(ed, lines[i].c_str(), 7 + static_cast<int>(i), kNoticeColumn);
  }
  WaitKey(ed);
}

// A user's copy that cannot be used is put aside and the shipped file read
// instead, with a notice; the result of the load that counts.
int LoadOrShipped(Editor& ed, const char* name, int (*load_from)(Editor&, const std::string&, std::string*),
                  std::string* reason) {
  const std::string path = DictionaryToRead(ed, name);
  if (load_from(ed, path, reason) == 0) return 0;
  if (path != UserCopy(ed, name)) return -1;
  std::string why;
  const std::string aside = PutAside(ed, path, &why);
  const std::string shipped = ShippedFile(ed, name);
  const int width = kScreenCells - kNoticeColumn;
  ShowNotice(ed, {PathLine(gb::ImeUserDictRefused, path, *reason, width),
                  aside.empty() ? Format(gb::ImeUserDictNotAside, why)
                                : PathLine(gb::ImeUserDictAside, LastPathPart(aside), "", width),
                  PathLine(gb::ImeUsingShipped, shipped, "", width)});
  reason->clear();
  return load_from(ed, shipped, reason);
}

// The user's copy is kept when a newer dictionary is installed: say so once.
void TellOfNewerShipped(Editor& ed, const char* name, const std::string& read_from) {
  if (read_from != UserCopy(ed, name) || !ShippedIsNewer(ed, name)) return;
  const int width = kScreenCells - kNoticeColumn;
  ShowNotice(ed, {PathLine(gb::ImeShippedNewer, ShippedFile(ed, name), "", width),
                  PathLine(gb::ImeKeepingUserDict, read_from, "", width), gb::ImeTakeShipped});
}

}  // namespace

long ReadDictionary(File& file, uint8_t* into, long size) {
  long done = 0;
  while (done < size) {
    const long got = file.Read(into + done, static_cast<size_t>(size - done));
    if (got < 0) return -1;
    if (got == 0) break;
    done += got;
  }
  return done;
}

void LoadDictionaries(Editor& ed) {
  ImeState& ime = ed.ime;
  std::string reason;
  for (const char* name : {kPinYinFileName, kAssocFileName}) WarnOfLeftOverCopy(ed, DictionaryToSave(ed, name));
  ime.DictBuffer = static_cast<uint8_t*>(AllocParagraphs(ed, kDictBufferSize / 16));
  if (!ime.DictBuffer) reason = gb::ImeBadMemory;
  if (!ime.DictBuffer || LoadOrShipped(ed, kPinYinFileName, LoadPinYinFrom, &reason) != 0) {
    ShowLoadFailure(ed, gb::ImePinYinMissing, 10, ime.DictBuffer ? ime.PinYinFile : PinYinPath(ed), reason);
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

void SaveDictionaries(Editor& ed) {
  std::string reason;
  if (SaveAssoc(ed, &reason) != 0 && !reason.empty()) ed.machine.ConsoleWrite("Cannot save " + reason + "\n");
  reason.clear();
  if (SavePinYin(ed, &reason) != 0 && !reason.empty()) ed.machine.ConsoleWrite("Cannot save " + reason + "\n");
}

// --- commands -------------------------------------------------------------------------------

namespace {

int PYinputCommand(Editor& ed) {
  if (!ed.ime.NoPinYin) SetInputMode(ed, kModePinYin);
  return 0;
}
int GBinputCommand(Editor& ed) {
  SetInputMode(ed, kModeGb);
  return 0;
}
int QWinputCommand(Editor& ed) {
  SetInputMode(ed, kModeQuWei);
  return 0;
}
int ASCinputCommand(Editor& ed) {
  SetInputMode(ed, kModeAscii);
  return 0;
}
// ZhuYin is not part of this editor yet: say so and
// keep the mode, rather than switching to a method that cannot type.
int NotAvailableCommand(Editor& ed) {
  if (!ed.ime.NoPinYin) ShowMessage(ed, gb::ImeNotAvailable, 0);
  return 0;
}
void ExInputCommand(Editor& ed) {
  if (!ed.ime.NoPinYin) SetInputMode(ed, kModeTable);
}
int EscapeCommand(Editor& ed) {
  ImeState& ime = ed.ime;
  if (ed.InputMode() != kModeAscii) {
    ResetInput(ed);
  } else {
    ime.InputState = State::Idle;
    ime.TypedCode[0] = 0;
    ime.TypedLen = 0;
    ime.CandidateList.length = 0;
  }
  DropAssociations(ed);
  return 0;
}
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
  const int pinyin = SavePinYin(ed, &pinyin_reason);
  const int assoc = SaveAssoc(ed, &assoc_reason);
  const std::string& reason = pinyin != 0 && !pinyin_reason.empty() ? pinyin_reason : assoc_reason;
  if ((pinyin != 0 && !pinyin_reason.empty()) || (assoc != 0 && !assoc_reason.empty())) {
    ShowMessage(ed, PathLine(gb::ImeDictSaveError, reason, "", kScreenCells).c_str(), 0);
  } else if (assoc == 0) {
    ShowMessage(ed, gb::ImeDictSaved, -1);
  }
  return 0;
}
int GetCodeCommand(Editor& ed) {
  const TextBuffer& t = ed.text;
  if (!t.Text || t.Cursor >= t.TextEnd) return 0;
  ShowCode(ed, t.Text[t.Cursor], t.Cursor + 1 < t.TextEnd ? t.Text[t.Cursor + 1] : 0);
  return 0;
}

}  // namespace

void InstallInputCommands(CommandHandlers& h) {
  h.at[cmd::PYinput] = PYinputCommand;
  h.at[cmd::GBinput] = GBinputCommand;
  h.at[cmd::QWinput] = QWinputCommand;
  h.at[cmd::ASCinput] = ASCinputCommand;
  h.at[cmd::EXinput] = Handler<ExInputCommand>;
  h.at[cmd::ZYinput] = NotAvailableCommand;
  h.at[cmd::PureChinese] = Handler<TogglePureChinese>;
  h.at[cmd::Escape] = EscapeCommand;
  h.at[cmd::LianXiang] = Handler<LianXiang>;
  h.at[cmd::AddLX] = AddLXCommand;
  h.at[cmd::DelLX] = DelLXCommand;
  h.at[cmd::SaveDic] = SaveDicCommand;
  h.at[cmd::GetCode] = GetCodeCommand;
}

}  // namespace kv
