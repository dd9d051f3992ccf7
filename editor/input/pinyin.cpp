// PinYin input: syllables with and without tones, two-syllable words from
// the association dictionary, numerals after i, and the commands that file
// or remove a character under a syllable.
#include <cstdio>
#include <cstring>

#include "common/key_names.h"
#include "core/editor.h"
#include "core/key_loop.h"
#include "core/prompt_line.h"
#include "display/screen.h"
#include "input/assoc.h"
#include "input/ime_state.h"
#include "input/pinyin.h"
#include "input_texts.h"

namespace kv {
namespace {

using State = InputStateValue;

constexpr int kMaxTyped = 13;         // letters of a two-syllable entry
constexpr int kMaxSyllable = 7;       // a syllable is looked up while shorter
constexpr int kMaxNumeralKeys = 20;   // i and 19 more
constexpr int kBackspace = key::Backspace;

// ○ 一 二 三 四 五 六 七 八 九
constexpr uint16_t kNumeralDigits[10] = {0xA1F0, 0xD2BB, 0xB6FE, 0xC8FD, 0xCBC4,
                                         0xCEE5, 0xC1F9, 0xC6DF, 0xB0CB, 0xBEC5};
// 吨 百 尺 点 廿 分 个 号 亿 斤 克 里 米 年 零 页 千 日 升 台 人 元 万 十 月 只
constexpr uint16_t kNumeralLetters[26] = {0xB6D6, 0xB0D9, 0xB3DF, 0xB5E3, 0xD8A5, 0xB7D6, 0xB8F6, 0xBAC5, 0xD2DA,
                                          0xBDEF, 0xBFCB, 0xC0EF, 0xC3D7, 0xC4EA, 0xC1E3, 0xD2B3, 0xC7A7, 0xC8D5,
                                          0xC9FD, 0xCCA8, 0xC8CB, 0xD4AA, 0xCDF2, 0xCAAE, 0xD4C2, 0xD6BB};

bool IsToneDigit(int key) { return key >= '1' && key <= '5'; }

// NumeralEntry: every key behind the i becomes one character of a single
// phrase candidate.
int NumeralKey(Editor& ed, int key) {
  ImeState& ime = ed.ime;
  if (key == kBackspace) {
    if (ime.TypedLen == 0) return key;
    RemoveCode(ed);
  } else if (key == '\'') {
    FailCommand(ed);
    return 0;
  } else if (ime.TypedLen < kMaxNumeralKeys) {
    AppendCode(ed, static_cast<char>(key));
  } else {
    FailCommand(ed);
    return 0;
  }
  if (ime.TypedLen == 0) {
    ime.InputState = State::Idle;
    ime.CandidateList.length = 0;
    ShowCandidates(ed, -1);
    return 0;
  }
  int n = 0;
  for (int i = 1; i < ime.TypedLen; ++i) {
    const char c = ime.TypedCode[i];
    const uint16_t gb = c >= '0' && c <= '9' ? kNumeralDigits[c - '0'] : kNumeralLetters[c - 'a'];
    ime.Scratch[n++] = static_cast<uint8_t>(gb >> 8 & 0x7F);
    ime.Scratch[n++] = static_cast<uint8_t>(gb & 0x7F);
  }
  if (n > 0) ime.Scratch[0] |= 0x80;
  ShowList(ed, ime.Scratch, n, 0);
  ime.InputState = State::Choosing;
  return 0;
}

// The two-syllable list for what is typed; with keep_if_empty an empty
// result leaves the screen as it is.
void ShowCompound(Editor& ed, bool keep_if_empty) {
  ImeState& ime = ed.ime;
  ByteList second;
  if (ime.SavedList.empty() || ime.TypedLen - ime.SylStart >= kMaxSyllable || !LookupSyllable(ed, 1, &second))
    return;
  const int n = BuildCompound(ed, ime.SavedList, second);
  if (n > 0 || !keep_if_empty) ShowList(ed, ime.CompoundList, n, 0);
}

}  // namespace

int LookupSyllable(Editor& ed, int second, ByteList* slice) {
  ImeState& ime = ed.ime;
  char syllable[kTypedCodeSize];
  std::snprintf(syllable, sizeof syllable, "%s", ime.TypedCode + (second ? ime.SylStart : 0));
  const Syllable s = ParsePinYin(syllable);
  ByteList found;
  if (s.result == -1 || !FindSyllable(ed, s.initial, s.final_index, &found)) {
    // A second syllable not (yet) found leaves the words shown as they are.
    if (second) return 0;
    ime.InputState = State::Idle;
    ime.PageStart = 0;
    ime.CandidateList.length = 0;
    ShowCandidates(ed, -1);
    return 0;
  }
  if (second) {
    *slice = found;
    return 1;
  }
  ime.InputState = State::Choosing;
  if (s.initial == kInitialV) {
    ShowList(ed, found.data, found.length, 0);
    return 1;
  }
  // Symbols and level-1 hanzi first, then (unless only the initial was
  // typed) level 2; row 15 only with the traditional font. A character filed
  // under several tones of the syllable is shown once, at its first place,
  // so that it does not push others off the page.
  const bool fanti = ed.Settings().StartFanTi != 0;
  int n = 0;
  for (int pass = 0; pass < (s.result == 1 ? 1 : 2); ++pass) {
    for (int i = 0; i + 1 < found.length && n + 2 <= kScratchSize; i += 2) {
      const uint8_t b = found.data[i] | 0x80;
      const bool level2 = b >= 0xD8;
      if (level2 != (pass == 1) || (!fanti && b == 0xAF)) continue;
      bool shown = false;
      for (int j = 0; j < n && !shown; j += 2)
        shown = ime.Scratch[j] == found.data[i] && ime.Scratch[j + 1] == found.data[i + 1];
      if (shown) continue;
      ime.Scratch[n++] = found.data[i];
      ime.Scratch[n++] = found.data[i + 1];
    }
  }
  ShowList(ed, ime.Scratch, n, -1);
  return 1;
}

int BuildCompound(Editor& ed, const ByteList& first, const ByteList& second) {
  ImeState& ime = ed.ime;
  uint8_t* out = ime.CompoundList;
  int used = 0;
  for (int i = 0; i + 1 < first.length; i += 2) {
    const uint8_t f1 = first.data[i] & 0x7F, f2 = first.data[i + 1] & 0x7F;
    bool repeat = false;
    for (int j = 0; j < i && !repeat; j += 2)
      repeat = (first.data[j] & 0x7F) == f1 && (first.data[j + 1] & 0x7F) == f2;
    if (repeat || (i > 0 && (f1 | 0x80) >= 0xD8)) continue;
    ByteList entry;
    if (!LookupAssoc(ed, f1 | 0x80, f2 | 0x80, &entry)) continue;
    bool phrases = false;
    for (int u = 0; u + 1 < entry.length; u += 2) {
      const uint8_t b = entry.data[u];
      if (b >= 0x80) phrases = true;
      else if (phrases) continue;
      const uint8_t c1 = b & 0x7F, c2 = entry.data[u + 1];
      bool match = false;
      for (int j = 0; j + 1 < second.length && !match; j += 2)
        match = second.data[j] == c1 && second.data[j + 1] == c2;
      if (!match) continue;
      if (used + 4 > kFollowUpSize) return used;
      out[used++] = f1 | 0x80;
      out[used++] = f2;
      out[used++] = c1;
      out[used++] = c2;
      if (b >= 0x80)
        for (int c = u + 2; c < entry.length && entry.data[c] < 0x80 && used < kFollowUpSize; ++c)
          out[used++] = entry.data[c];
    }
  }
  return used;
}

int PinYinKey(Editor& ed, int key) {
  ImeState& ime = ed.ime;
  const bool letter = key >= 'a' && key <= 'z';
  const bool digit = key >= '0' && key <= '9';
  if (ime.InputState != State::Association && ime.TypedLen == 0) {
    ime.InputState = State::Idle;
    ime.SylStart = 0;
  }
  if (ime.InputState != State::Idle) {
    if (key == ',' || key == '.') {
      TurnPage(ed, key);
      return 0;
    }
    if (key == ' ') {
      CommitCandidate(ed, ' ', 1);
      return 0;
    }
    // Main-row digits are tones (and numerals) while a code's candidates
    // are shown; there only the keypad and Alt+digit select.
    if (digit && (ime.InputState != State::Choosing || ed.loop.KeypadKey)) {
      CommitCandidate(ed, key, 1);
      return 0;
    }
    if (digit && ime.DirectSelect) {
      ime.DirectSelect = false;
      CommitCandidate(ed, key, 0);
      return 0;
    }
    if (key == kBackspace && (ime.JustCommitted || ime.InputState == State::Association)) return key;
    if (key == kBackspace && ime.InputState == State::Settled) {
      ime.InputState = State::Idle;
      ShowCandidates(ed, -1);
    }
    if (letter && (ime.InputState == State::Association || ime.JustCommitted)) SetInputMode(ed, kModePinYin);
  }

  const bool numeral = ime.TypedLen > 0 && ime.TypedCode[0] == 'i';
  if (!(IsToneDigit(key) || (digit && numeral) || key == kBackspace || letter ||
        (key == '\'' && ime.InputState == State::Choosing)))
    return key;
  ime.JustCommitted = false;
  if (numeral) return NumeralKey(ed, key);

  if (key == '\'') {
    ime.InputState = State::Compound;
    ime.SavedList = ime.CandidateList;
    AppendCode(ed, '\'');
    ime.SylStart = ime.TypedLen;
    return 0;
  }

  if (letter) {
    if (ime.TypedLen >= kMaxTyped) {
      FailCommand(ed);
      return 0;
    }
    const char prev = ime.TypedLen > 0 ? ime.TypedCode[ime.TypedLen - 1] : 0;
    AppendCode(ed, static_cast<char>(key));
    if (ime.InputState == State::Settled ||
        (ime.InputState == State::Choosing && StartsNewSyllable(prev, static_cast<char>(key), ime.TypedLen == 2))) {
      ime.SylStart = ime.TypedLen - 1;
      ime.InputState = State::Compound;
    }
    if (ime.InputState == State::Compound) ShowCompound(ed, false);
    else if (ime.TypedLen < kMaxSyllable) LookupSyllable(ed, 0, nullptr);
    return 0;
  }

  if (key == kBackspace) {
    if (ime.TypedLen == 0) return key;
    RemoveCode(ed);
    if (ime.InputState != State::Compound) {
      LookupSyllable(ed, 0, nullptr);
    } else if (ime.SylStart < ime.TypedLen) {
      ShowCompound(ed, true);
    } else {
      // Back to the first syllable and its list.
      ime.SylStart = 0;
      if (ime.TypedLen > 0 && ime.TypedCode[ime.TypedLen - 1] == '\'') RemoveCode(ed);
      ime.InputState = ime.TypedLen > 0 && IsToneDigit(ime.TypedCode[ime.TypedLen - 1]) ? State::Settled : State::Choosing;
      ShowList(ed, ime.SavedList.data, ime.SavedList.length, 0);
    }
    return 0;
  }

  if (IsToneDigit(key) && ime.TypedLen > 0) {
    AppendCode(ed, static_cast<char>(key));
    char syllable[kTypedCodeSize];
    std::snprintf(syllable, sizeof syllable, "%.*s", ime.TypedLen - 1, ime.TypedCode);
    const Syllable s = ParsePinYin(syllable);
    if (s.result != 0) {
      ResetInput(ed);
      FailCommand(ed);
      return 0;
    }
    ByteList slice;
    if (FindToned(ed, s.initial, s.final_index * 5 + (key - '0'), &slice)) {
      ShowList(ed, slice.data, slice.length, -1);
      ime.InputState = State::Settled;
    } else {
      RemoveCode(ed);
      FailCommand(ed);
    }
    return 0;
  }
  return key;
}

// --- AddPinYin / DelPinYin ----------------------------------------------------------

namespace {

// "zhong1": a complete syllable and one tone digit.
bool ParseToned(const char* answer, Syllable* s, int* tone) {
  char syllable[kTypedCodeSize];
  const size_t n = std::strlen(answer);
  if (n < 2 || n >= sizeof syllable || !IsToneDigit(answer[n - 1])) return false;
  for (size_t i = 0; i + 1 < n; ++i) {
    const char c = answer[i];
    syllable[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  syllable[n - 1] = 0;
  *s = ParsePinYin(syllable);
  *tone = answer[n - 1] - '0';
  return s->result == 0;
}

}  // namespace

int EditPinYinChar(Editor& ed, int direction) {
  ImeState& ime = ed.ime;
  if (ime.NoPinYin || ime.LoadedTable != 0 || !ime.DictBuffer) return -1;
  const TextBuffer& t = ed.text;
  const int row = ed.screen.BottomRow;
  char answer[kPromptCapacity + 2];
  unsigned b1 = 0, b2 = 0;
  if (t.Text && t.Cursor + 1 < t.TextEnd && t.Text[t.Cursor] > 0xA0 && t.Text[t.Cursor + 1] > 0xA0) {
    b1 = t.Text[t.Cursor];
    b2 = t.Text[t.Cursor + 1];
  } else {
    const int limit = static_cast<int>(std::strlen(gb::PinYinAskGb)) + 30;
    for (;;) {
      answer[0] = 0;
      if (PromptLine(ed, answer, gb::PinYinAskGb, row, false, limit) != 0) {
        SetInputMode(ed, -ed.InputMode());
        return 0;
      }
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
      SetInputMode(ed, -ed.InputMode());
      return 0;
    }
    if (ParseToned(answer, &s, &tone)) break;
  }
  if (EditPinYinGroup(ed, s.initial, s.final_index * 5 + tone, static_cast<uint8_t>(b1), static_cast<uint8_t>(b2),
                      direction) == 1) {
    // The lists held were slices of the bytes that just moved.
    if (ed.InputMode() != kModeAscii) ResetInput(ed);
    ime.SavedList = ByteList{};
  }
  SetInputMode(ed, -ed.InputMode());
  return 0;
}

}  // namespace kv
