// The input-method frame: modes and the status line, the candidate list and
// its pages, committing a candidate, the association hooks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/commands.h"
#include "display/screen.h"
#include "input/assoc.h"
#include "input/code_input.h"
#include "input/ime_state.h"
#include "input/pinyin.h"
#include "input/table_method.h"
#include "input/zhuyin.h"
#include "input_texts.h"
#include "platform/safe_write.h"

namespace kv {
namespace {

using State = InputStateValue;

// The BottomLine is split by column: the method label from 0, typed code and candidates up to 69,
// the recording mark at 70 to 73, the pure-Chinese mark at 74 to 79. ClearCells takes an inclusive
// last column, so each part can be wiped without touching its neighbour.
constexpr int kLastCandidateColumn = kScreenCells - 11;  // W-11
constexpr int kRecordColumn = kScreenCells - 10;
constexpr int kPureChineseColumn = kScreenCells - 6;

int Row(const ImeState& ime) { return ime.Display.BottomRow; }
int CodeColumn(const ImeState& ime) { return ime.InputMode() == kModeZhuYin ? 6 : 5; }

// Where the candidate starting at a ends: behind its two bytes, or at the
// next phrase start.
int CandidateEnd(const ByteList& l, int a) {
  // The limit matters for a list with an odd last byte: with Length 5 and a = 4 the end is 5, not
  // 6.
  if (l.Data[a] < 0x80) return std::min(a + 2, l.Length);
  int e = a + 1;
  while (e < l.Length && l.Data[e] < 0x80) ++e;
  return e;
}

bool Inside(const uint8_t* p, const uint8_t* begin, size_t size) { return p >= begin && p < begin + size; }

void DrawStatus(ImeState& ime, int mode) {
  const int row = Row(ime);
  const OptionsArea& s = ime.Options;
  SetColour(ime.Display, s.BottomLineColor, true, row);
  switch (mode) {
    case kModePinYin: DrawText(ime.Display, gb::ImeLabelPinYin, row, 0); break;
    case kModeGb: DrawText(ime.Display, gb::ImeLabelGb, row, 0); break;
    case kModeQuWei: DrawText(ime.Display, gb::ImeLabelQuWei, row, 0); break;
    case kModeTable: DrawText(ime.Display, TableLabel(ime), row, 0); break;
    case kModeZhuYin: DrawText(ime.Display, ZhuYinLabel(ime.ZhuYinLayout).c_str(), row, 0); break;
    default: DrawText(ime.Display, "ASCII", row, 0); break;
  }
  if (mode == kModeAscii) ime.Editor.DrawFileStatus();
  // DrawFileStatus is the host's code and may leave another colour set, so the colour is set again
  // before the marks are drawn.
  SetColour(ime.Display, s.BottomLineColor, true, row);
  if (s.StartPureChinese) DrawText(ime.Display, gb::ImePureChinese, row, kPureChineseColumn);
  else ClearCells(ime.Display, row, kPureChineseColumn, kScreenCells - 1);
  SetColour(ime.Display, s.MessageColor, true, row);
  if (ime.Editor.Recording()) DrawText(ime.Display, gb::ImeRecording, row, kRecordColumn);
  else ClearCells(ime.Display, row, kRecordColumn, kRecordColumn + 3);
  SetColour(ime.Display, s.BottomLineColor, false, row);
}

// Moves the two bytes at unit to the front of list (the bytes before them
// shift up by two).
void MoveToFront(uint8_t* list, uint8_t* unit) {
  // With units A B C and unit at C the result is C A B. Only two bytes move, so this suits single
  // characters; a phrase has to be rotated over its whole length.
  if (unit > list) std::rotate(list, unit, unit + 2);
}

}  // namespace

// --- typed code -------------------------------------------------------------------

void ResetInput(ImeState& ime) {
  ime.InputState = State::Idle;
  ClearCells(ime.Display, Row(ime), 5, kLastCandidateColumn);
  ime.TypedCode[0] = 0;
  ime.TypedLen = 0;
  // Only the length is cleared, which is enough for MouseToKey and CandidateIndex to refuse the
  // old list. AssocList and FollowUpList survive, so the next syllable can still be matched
  // against them.
  ime.CandidateList.Length = 0;
}

void AppendCode(ImeState& ime, char byte) {
  // One byte stays free for the terminating zero, so at most 39 characters are held; further ones
  // are dropped silently.
  if (ime.TypedLen >= kTypedCodeSize - 1) return;
  ime.TypedCode[ime.TypedLen++] = byte;
  ime.TypedCode[ime.TypedLen] = 0;
  SetColour(ime.Display, ime.Options.BottomLineColor, false, Row(ime));
  // ZhuYin redraws the whole code from column 6. The other modes add one cell: TypedLen is already
  // increased, so the first key lands in column 1 + 4 = 5.
  if (ime.InputMode() == kModeZhuYin) DrawText(ime.Display, ime.TypedCode, Row(ime), 6);
  else DrawAscii(ime.Display, static_cast<uint8_t>(byte), Row(ime), ime.TypedLen + 4);
}

void RemoveCode(ImeState& ime) {
  if (ime.TypedLen <= 0) return;
  ime.TypedCode[--ime.TypedLen] = 0;
  SetColour(ime.Display, ime.Options.BottomLineColor, false, Row(ime));
  // TypedLen is already decreased here: removing the only character blanks column 5, or 6 in
  // ZhuYin.
  DrawAscii(ime.Display, ' ', Row(ime), ime.TypedLen + 5 + (ime.InputMode() == kModeZhuYin ? 1 : 0));
}

// --- modes and the status line ------------------------------------------------------

int ChooseMethod(ImeState& ime, int mode) {
  // NoPinYin bars the table methods as well as PinYin and ZhuYin.
  if (ime.NoPinYin) return -1;
  if (mode == kModeTable) return ime.Editor.ChooseTableMethod();
  // The layout is settled before DictBuffer is touched, so giving up here leaves a loaded table
  // usable.
  if (mode == kModeZhuYin && ChooseZhuYinLayout(ime) != 0) return -1;
  if (ime.LoadedTable != 0) {
    std::string reason;
    ForgetCodeTable(ime.Table);
    ime.LoadedTable = 0;
    // The buffer held a table: without a sound pinyin.dic it must not be
    // read as one, and the table it held is gone too.
    if (LoadPinYin(ime, &reason) != 0) {
      ime.NoPinYin = true;
      // SetInputMode reads the mode again after a failure, so setting it here is what makes it
      // fall back to ASCII instead of to the method whose dictionary is gone.
      ime.Options.StartInputMode = kModeAscii;
      char message[200];
      std::snprintf(message, sizeof message, gb::ImeDictDamaged, LastPathPart(PinYinPath(ime)).c_str(), reason.c_str());
      ime.Editor.ShowError(message);
      return -1;
    }
  }
  ime.LoadedTable = 0;
  return 0;
}

void SetInputMode(ImeState& ime, InputModeValue mode) {
  // A value beyond the last mode selects the current mode again, which still goes through
  // ChooseMethod if it needs a dictionary.
  if (mode > kModeZhuYin) mode = static_cast<InputModeValue>(ime.InputMode());
  if ((mode == kModePinYin || mode == kModeTable || mode == kModeZhuYin) && ChooseMethod(ime, mode) == -1)
    mode = static_cast<InputModeValue>(ime.InputMode());
  // The whole row is wiped after the reset, so the label and the marks on the right must be drawn
  // last, by DrawStatus.
  ResetInput(ime);
  const int row = Row(ime);
  ClearRows(ime.Display, row, row);
  ime.Options.StartInputMode = mode;
  ime.StatusOverwritten = false;
  DrawStatus(ime, mode);
}

void RedrawInputStatus(ImeState& ime) {
  // The ASCII mode's status is drawn by switching to it afresh: nothing typed
  // or listed outlives the redraw.
  if (ime.InputMode() == kModeAscii) {
    SetInputMode(ime, kModeAscii);
    return;
  }
  const int row = Row(ime);
  const int mode = ime.InputMode();
  ClearRows(ime.Display, row, row);
  if (ime.InputState != State::Idle) {
    // This redraws the typed code too, and keeps the page the user was on.
    ShowCandidates(ime, ime.PageStart);
  } else {
    SetColour(ime.Display, ime.Options.BottomLineColor, false, row);
    DrawText(ime.Display, ime.TypedCode, row, mode == kModeZhuYin ? 6 : 5);
  }
  ime.StatusOverwritten = false;
  DrawStatus(ime, mode);
}

void TogglePureChinese(ImeState& ime) {
  ime.Options.StartPureChinese = ime.Options.StartPureChinese ? 0 : 1;
  RedrawInputStatus(ime);
}

int InputMethodKey(ImeState& ime, int key, bool keypad) {
  switch (ime.InputMode()) {
    // Without a usable dictionary the key passes through as plain text. GB and QuWei compute
    // characters from the digits typed and need no such test.
    case kModePinYin: return ime.NoPinYin ? key : PinYinKey(ime, key, keypad);
    case kModeGb: return GbKey(ime, key);
    case kModeQuWei: return QuWeiKey(ime, key);
    case kModeTable: return ime.NoPinYin ? key : TableKey(ime, key, keypad);
    case kModeZhuYin: return ime.NoPinYin ? key : ZhuYinKey(ime, key, keypad);
    default: return key;
  }
}

// --- the candidate list -----------------------------------------------------------------

int CandidateColumn(const ImeState& ime) {
  int x0 = 16;
  // A long code pushes the list right: 12 letters in PinYin fill columns 5 to 16, the page marks
  // take 18 and 19, and the list starts at 12 + 9 = 21. Up to 7 letters it stays at 16.
  if (ime.InputState == State::Choosing || ime.InputState == State::Compound)
    x0 = std::max(x0, ime.TypedLen + (ime.InputMode() == kModeZhuYin ? 10 : 9));
  return x0;
}

void ShowCandidates(ImeState& ime, int start) {
  const int row = Row(ime);
  ClearCells(ime.Display, row, 5, kLastCandidateColumn);
  SetColour(ime.Display, ime.Options.BottomLineColor, false, row);
  if (ime.InputState == State::Association) DrawText(ime.Display, gb::ImeAssocMark, row, 5);
  else DrawText(ime.Display, ime.TypedCode, row, CodeColumn(ime));
  const int x0 = CandidateColumn(ime);
  int x = x0;
  const ByteList& l = ime.CandidateList;
  // A start of -1 leaves here with the code drawn and PageStart, PageEnd and the label columns
  // unchanged.
  if (start < 0 || l.Length < 2 || !l.Data) return;
  if (start >= l.Length) start = 0;
  ime.PageStart = start;
  const char suffix = static_cast<char>(ime.Options.NumberSuffixChar);
  const bool fanti = ime.Options.StartFanTi != 0;
  int i = 1, a = start;
  bool single_shown = false;
  while (i <= 10 && a < l.Length) {
    char label[4];
    std::snprintf(label, sizeof label, "%d%c", i % 10, suffix);
    if (l.Data[a] < 0x80) {
      if (a + 1 >= l.Length) break;
      ime.LabelColumns[i] = x;
      DrawText(ime.Display, label, row, x);
      uint8_t b1 = l.Data[a], b2 = l.Data[a + 1];
      // Only the drawn bytes are replaced; the list keeps its own, and those are what a commit
      // enters.
      if (!fanti && (b1 | 0x80) == 0xAF) b1 = 0xA1, b2 = 0xF5;
      DrawHanzi(ime.Display, b1, b2, row, x + 2);
      x += 5;
      a += 2;
      single_shown = true;
    } else {
      const int end = CandidateEnd(l, a);
      // Phrases never share a page with single characters, because CandidateIndex counts a page by
      // the kind of its first candidate. A phrase that would reach column 70 waits for the next
      // page: 8 bytes at x = 60 give 71. The first on a page is accepted at any length, or PageEnd
      // would not advance.
      if (single_shown || (i > 1 && (end - a) + x + 3 >= kRecordColumn)) break;
      ime.LabelColumns[i] = x;
      DrawText(ime.Display, label, row, x);
      // A phrase too long for the line is cut off on screen only; a still moves past all of it.
      for (int c = a, col = x + 2; c + 1 < end && col + 2 <= kRecordColumn; c += 2, col += 2)
        DrawHanzi(ime.Display, l.Data[c], l.Data[c + 1], row, col);
      x += (end - a) + 3;
      a = end;
    }
    ++i;
  }
  ime.PageEnd = a;
  // The first entry filled closes the last candidate, and the rest become empty ranges that no
  // click can hit. Three characters from column 16 give 16, 21, 26 and then 31 throughout.
  for (int j = i; j <= 11; ++j) ime.LabelColumns[j] = x;
  if (ime.PageStart > 0) DrawAscii(ime.Display, '<', row, x0 - 3);
  if (ime.PageEnd < l.Length) DrawAscii(ime.Display, '>', row, x0 - 2);
}

// The order of list decides, not that of the candidates: the first unit whose leading character is
// among them wins. Once a phrase has been met, pairs without bit 7 are the inside of a phrase and
// are skipped.
bool PreferAssociated(ImeState& ime, const uint8_t* list, int length) {
  ByteList& cl = ime.CandidateList;
  bool phrases = false;
  for (int u = 0; u + 1 < length; u += 2) {
    const uint8_t b = list[u];
    if (b >= 0x80) phrases = true;
    else if (phrases) continue;
    const uint8_t c1 = b & 0x7F, c2 = list[u + 1];
    for (int j = 0; j + 1 < cl.Length; j += 2) {
      if (cl.Data[j] != c1 || cl.Data[j + 1] != c2) continue;
      if (b >= 0x80) {
        // The candidates become a slice of list itself, from the matching phrase to the end. With
        // list 31 32 B5 36 37 38 and a candidate 35 36, the four bytes from B5 are shown. Nothing
        // is copied, so list must stay in place while shown.
        cl.Data = const_cast<uint8_t*>(list + u);
        cl.Length = length - u;
      } else {
        // This reorders the candidate bytes where they lie, in a dictionary if the list points
        // into one.
        MoveToFront(cl.Data, cl.Data + j);
        ime.PreferredUnit = const_cast<uint8_t*>(list + u);
      }
      return true;
    }
  }
  return false;
}

void ShowList(ImeState& ime, uint8_t* list, int length, int kind) {
  ime.CandidateList = ByteList{list, length};
  ime.PreferredUnit = nullptr;
  if (kind > 0) {
    ime.AssocList = ByteList{list, length};
  } else if (kind < 0) {
    ime.SavedList = ByteList{list, length};
    bool found = false;
    if (!ime.AssocList.empty()) found = PreferAssociated(ime, ime.AssocList.Data, ime.AssocList.Length);
    // FollowUpList is tried only when AssocList gave no match. PreferredUnit must point into
    // AssocList, so one found here is dropped.
    if (!found && ime.FollowUpLen > 0 && PreferAssociated(ime, ime.FollowUpList, ime.FollowUpLen))
      ime.PreferredUnit = nullptr;
  }
  ime.PageDepth = 0;
  ime.PageStack[0] = 0;
  ShowCandidates(ime, 0);
}

// Pages differ in length, so the starts passed are kept on a stack whose top is the page shown.
// With pages at 0, 20 and 40, two '.' leave depth 2 and ',' returns to 20. Turning past the last
// page, or past a full stack, goes back to the first.
void TurnPage(ImeState& ime, int key) {
  int start = 0;
  if (key == ',') {
    if (ime.PageStart >= 1 && ime.PageDepth > 0) start = ime.PageStack[--ime.PageDepth];
    else ime.PageDepth = 0;
  } else if (ime.PageEnd < ime.CandidateList.Length && ime.PageDepth != kPageStackSize - 1) {
    ime.PageStack[++ime.PageDepth] = ime.PageEnd;
    start = ime.PageEnd;
  } else {
    ime.PageDepth = 0;
  }
  ShowCandidates(ime, start);
}

bool PageOrSelectKey(ImeState& ime, int key) {
  if (key == ',' || key == '.') {
    TurnPage(ime, key);
  } else if (key == cmd::HardReturn) {
    CommitCandidate(ime, ' ', 1);
  } else if (key == ' ' || ime.DirectSelect) {
    // Cleared before the commit, so that this selection reorders the list and offers associations
    // like one made with space.
    ime.DirectSelect = false;
    CommitCandidate(ime, key, 1);
  } else {
    return false;
  }
  return true;
}

int CandidateIndex(ImeState& ime, int key) {
  const ByteList& l = ime.CandidateList;
  int n = 0;
  if (key == ' ') n = 1;
  else if (key == '0') n = 10;
  else if (key >= '1' && key <= '9') n = key - '0';
  int offset = -1;
  if (n > 0 && l.Data && ime.PageStart >= 0 && ime.PageStart < l.Length) {
    if (l.Data[ime.PageStart] < 0x80) {
      // Single characters take two bytes each: with the page at 20, key '3' gives 24. Phrases vary
      // in length and must be counted by their marked first bytes.
      offset = ime.PageStart + 2 * (n - 1);
    } else {
      for (int a = ime.PageStart, count = 0; a < l.Length; ++a) {
        if (l.Data[a] >= 0x80 && ++count == n) {
          offset = a;
          break;
        }
      }
    }
  }
  // Whole characters only: a candidate is at least one of them.
  const int length = offset >= 0 && offset < l.Length ? (CandidateEnd(l, offset) - offset) & ~1 : 0;
  // An offset at or behind PageEnd names a candidate that is not on the page, even if the list
  // goes on there.
  if (length < 2 || offset >= ime.PageEnd) {
    ime.Editor.FailCommand();
    return -1;
  }
  ime.ChosenLen = std::min(length, static_cast<int>(sizeof ime.Chosen));
  // The copy must come before the follow-ups are built below, since the candidate may itself lie
  // in FollowUpList.
  std::memcpy(ime.Chosen, l.Data + offset, static_cast<size_t>(ime.ChosenLen));

  if (ime.InputState == State::Compound) {
    ime.InputState = State::Settled;
    ime.AssocList = ByteList{};
    ime.FollowUpLen = 0;
  } else {
    int copied = 0;
    const ByteList& al = ime.AssocList;
    const uint8_t f1 = ime.Chosen[0] | 0x80, f2 = ime.Chosen[1] | 0x80;
    // Collects what may follow the chosen character: the rest of each associated phrase that
    // starts with it. After choosing 35 36, the phrase B5 36 37 38 39 3A leaves 37 38 39 3A.
    for (int u = 0; u + 1 < al.Length && copied < kFollowUpSize; u += 2) {
      if (al.Data[u] < 0x80 || al.Data[u] != f1 || (al.Data[u + 1] | 0x80) != f2) continue;
      const int first = copied;
      for (int c = u + 2; c < al.Length && al.Data[c] < 0x80 && copied < kFollowUpSize; ++c)
        ime.FollowUpList[copied++] = al.Data[c];
      // A rest of two or more characters is marked as a phrase again, here B7 38 39 3A; a single
      // character stays unmarked.
      if (copied - first > 2) ime.FollowUpList[first] |= 0x80;
    }
    ime.FollowUpLen = copied;
    // The size is one short so that both bytes of the unit lie within the list. The follow-ups are
    // already gathered, so AssocList can be emptied afterwards.
    if (ime.PreferredUnit && !al.empty() && Inside(ime.PreferredUnit, al.Data, static_cast<size_t>(al.Length - 1))) {
      MoveToFront(al.Data, ime.PreferredUnit);
      ime.AssocList = ByteList{};
    }
  }
  ime.PreferredUnit = nullptr;
  ime.JustCommitted = true;
  ime.SylStart = 0;
  ime.SavedList = ByteList{};
  return offset;
}

int CommitCandidate(ImeState& ime, int key, int reorder) {
  // CandidateIndex turns Compound into Settled, so the state must be saved first for the tests
  // below.
  const State before = ime.InputState;
  const int offset = CandidateIndex(ime, key);
  if (offset < 0) return 0;
  const int n = ime.ChosenLen;
  ime.Editor.EnterText(ime.Chosen, n);
  // ChosenLen is even and at least 2, so these are the two bytes of the last character, which also
  // selects the association list after a phrase.
  const uint8_t last1 = ime.Chosen[n - 2] | 0x80, last2 = ime.Chosen[n - 1] | 0x80;

  ByteList& l = ime.CandidateList;
  // A list inside FollowUpList was rebuilt by CandidateIndex: nothing of it
  // is kept, so there is nothing to reorder.
  const bool rebuilt = Inside(l.Data, ime.FollowUpList, sizeof ime.FollowUpList);
  // Reordering is limited to candidates ending in a level-1 hanzi (lead byte B0 to D7). It must
  // happen before ShowAssociation, which can replace the list that l refers to.
  if (ime.Options.DynamicPinYinOrder && reorder == 1 && offset != 0 && !ime.DirectSelect && last1 >= 0xB0 &&
      last1 <= 0xD7 && !rebuilt && offset + n <= l.Length) {
    // p is where the phrases begin. A phrase moves to p and a character to 0, so characters stay
    // ahead of phrases: with p = 12, a phrase chosen at 16 moves to 12.
    int p = 0;
    while (p < l.Length && l.Data[p] < 0x80) ++p;
    if (l.Data[offset] >= 0x80) {
      // The whole phrase, even one longer than the copy committed.
      if (offset > p) std::rotate(l.Data + p, l.Data + offset, l.Data + CandidateEnd(l, offset));
    } else if (offset < p) {
      MoveToFront(l.Data, l.Data + offset);
    }
    ShowCandidates(ime, ime.PageStart);
  }
  if (before < State::Compound && !ime.NoAssociation) ShowAssociation(ime, last1, last2);
  else if (!ime.DirectSelect) ResetInput(ime);
  if (before == State::Compound || ime.DirectSelect) {
    ime.AssocList = ByteList{};
    ime.FollowUpLen = 0;
  }
  // Still Choosing means no association list took over. Settled makes the next code key start a
  // new entry.
  if (ime.InputState == State::Choosing) ime.InputState = State::Settled;
  return 0;
}

int MouseToKey(const ImeState& ime, int column) {
  // The label columns outlive the list they were drawn for.
  if (!ime.CandidateList.Data || ime.CandidateList.Length < 2) return 0;
  for (int i = 1; i <= 10; ++i) {
    // A label's range runs to the next label, so the gap behind a candidate belongs to it: with
    // labels at 16, 21 and 26, column 23 gives '2'.
    if (ime.LabelColumns[i] <= column && column < ime.LabelColumns[i + 1]) return i < 10 ? '0' + i : '0';
  }
  const int x0 = CandidateColumn(ime);
  // These are the cells where ShowCandidates puts '<' and '>'. They answer even when no mark is
  // drawn, as TurnPage handles the first and last page itself.
  if (column == x0 - 3) return ',';
  if (column == x0 - 2) return '.';
  return 0;
}

void DropAssociations(ImeState& ime) {
  ime.AssocList = ByteList{};
  ime.FollowUpLen = 0;
  // It points into the list just dropped, so it must go with it.
  ime.PreferredUnit = nullptr;
  ime.SylStart = 0;
}

long ReadDictionary(File& file, uint8_t* into, long size) {
  long done = 0;
  while (done < size) {
    // Read may deliver less than asked, so it is repeated until size is reached or it returns 0 at
    // the end of the file. A short file is no error here; the caller has to check the count.
    const long got = file.Read(into + done, static_cast<size_t>(size - done));
    // After a failure the buffer may already hold part of the file, so its former contents cannot
    // be relied on.
    if (got < 0) return -1;
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace kv
