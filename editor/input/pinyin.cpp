// PinYin input: syllables with and without tones, two-syllable words from
// the association dictionary, numerals after i, and the commands that file
// or remove a character under a syllable.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/key_names.h"
#include "display/screen.h"
#include "input/assoc.h"
#include "input/ime_state.h"
#include "input/pinyin.h"
#include "input/zhuyin_spelling.h"
#include "input_texts.h"

namespace kv {
namespace {

using State = InputStateValue;

constexpr int kMaxTyped = 13;         // letters of a two-syllable entry
constexpr int kMaxSyllable = 7;       // a syllable is looked up while shorter (three ZhuYin symbols)
constexpr int kMaxNumeralKeys = 20;   // i and 19 more
constexpr int kBackspace = key::Backspace;

// ○ 一 二 三 四 五 六 七 八 九
constexpr uint16_t kNumeralDigits[10] = {0xA1F0, 0xD2BB, 0xB6FE, 0xC8FD, 0xCBC4,
                                         0xCEE5, 0xC1F9, 0xC6DF, 0xB0CB, 0xBEC5};
// 吨 百 尺 点 廿 分 个 号 亿 斤 克 里 米 年 零 页 千 日 升 台 人 元 万 十 月 只
constexpr uint16_t kNumeralLetters[26] = {0xB6D6, 0xB0D9, 0xB3DF, 0xB5E3, 0xD8A5, 0xB7D6, 0xB8F6, 0xBAC5, 0xD2DA,
                                          0xBDEF, 0xBFCB, 0xC0EF, 0xC3D7, 0xC4EA, 0xC1E3, 0xD2B3, 0xC7A7, 0xC8D5,
                                          0xC9FD, 0xCCA8, 0xC8CB, 0xD4AA, 0xCDF2, 0xCAAE, 0xD4C2, 0xD6BB};

// Only these five digits can close a syllable; 0 and 6 to 9 become part of a code only behind an
// i, as numerals.
bool IsToneDigit(int key) { return key >= '1' && key <= '5'; }

// NumeralEntry: every key behind the i becomes one character of a single
// phrase candidate.
int NumeralKey(ImeState& ime, int key) {
  if (key == kBackspace) {
    if (ime.TypedLen == 0) return key;
    RemoveCode(ime);
  } else if (key == '\'') {
    ime.Editor.FailCommand();
    return 0;
  } else if (ime.TypedLen < kMaxNumeralKeys) {
    AppendCode(ime, static_cast<char>(key));
  } else {
    ime.Editor.FailCommand();
    return 0;
  }
  // Backspace has just taken the i itself, so the numeral entry ends and its candidate is cleared.
  if (ime.TypedLen == 0) {
    ime.InputState = State::Idle;
    ime.CandidateList.Length = 0;
    ShowCandidates(ime, -1);
    return 0;
  }
  int n = 0;
  for (int i = 1; i < ime.TypedLen; ++i) {
    const char c = ime.TypedCode[i];
    // PinYinKey lets through only digits and letters besides Backspace and the apostrophe, and
    // those two add nothing to the code here, so both table indexes stay in range.
    const uint16_t gb = c >= '0' && c <= '9' ? kNumeralDigits[c - '0'] : kNumeralLetters[c - 'a'];
    ime.Scratch[n++] = static_cast<uint8_t>(gb >> 8 & 0x7F);
    ime.Scratch[n++] = static_cast<uint8_t>(gb & 0x7F);
  }
  // The high bit on the first byte alone marks where a candidate begins, so the whole run reads as
  // one phrase. Typing i2b gives B6FE and B0D9, stored as B6 7E 30 59. A lone i gives no bytes,
  // hence the test.
  if (n > 0) ime.Scratch[0] |= 0x80;
  ShowList(ime, ime.Scratch, n, 0);
  ime.InputState = State::Choosing;
  return 0;
}

}  // namespace

void ShowCompound(ImeState& ime, bool keep_if_empty) {
  ByteList second;
  // The dictionary is searched only when there is a first list to combine and the second syllable
  // has at most six letters, as zhuang has.
  if (ime.SavedList.empty() || ime.TypedLen - ime.SylStart >= kMaxSyllable || !LookupSyllable(ime, 1, &second))
    return;
  const int n = BuildCompound(ime, ime.SavedList, second);
  if (n > 0 || !keep_if_empty) ShowList(ime, ime.CompoundList, n, 0);
}

void StartSecondSyllable(ImeState& ime) {
  ime.InputState = State::Compound;
  // The list must be kept before words take its place on the screen: ShowCompound combines it with
  // each new spelling of the second syllable, and ShowAfterBackspace brings it back.
  ime.SavedList = ime.CandidateList;
  AppendCode(ime, '\'');
  // Taken after the apostrophe is appended, so that it points behind it: for ni' it is 3.
  ime.SylStart = ime.TypedLen;
}

void ShowAfterTyping(ImeState& ime) {
  if (ime.InputState == State::Compound) ShowCompound(ime, false);
  else if (ime.TypedLen < kMaxSyllable) LookupSyllable(ime, 0, nullptr);
}

void ShowToned(ImeState& ime, const Syllable& s, int tone, int tone_bytes) {
  // This also refuses Result 1, an initial alone, because a tone can only be looked up together
  // with a final.
  if (s.Result != 0) {
    ResetInput(ime);
    ime.Editor.FailCommand();
    return;
  }
  ByteList slice;
  // Each final owns five consecutive codes counted from 1: zhong has final 20, so its first tone
  // is 20 * 5 + 1 = 101.
  if (FindToned(ime, s.Initial, s.FinalIndex * 5 + tone, &slice)) {
    ShowList(ime, slice.Data, slice.Length, -1);
    ime.InputState = State::Settled;
    return;
  }
  for (int i = 0; i < tone_bytes; ++i) RemoveCode(ime);
  ime.Editor.FailCommand();
}

void ShowAfterBackspace(ImeState& ime) {
  if (ime.InputState != State::Compound) {
    LookupSyllable(ime, 0, nullptr);
  } else if (ime.SylStart < ime.TypedLen) {
    ShowCompound(ime, true);
  } else {
    // Back to the first syllable and its list.
    ime.SylStart = 0;
    // Removing h from ni'h leaves ni', and the apostrophe goes with the same keystroke. In nih the
    // second syllable began without one, so nothing more is removed.
    if (ime.TypedLen > 0 && ime.TypedCode[ime.TypedLen - 1] == '\'') RemoveCode(ime);
    // The state decides what digits do next: behind a toned syllable they select a candidate,
    // behind a toneless one the main-row digits are tones again.
    const bool toned = ime.InputMode() == kModeZhuYin
                           ? EndsInZhuYinTone(std::string_view(ime.TypedCode, static_cast<size_t>(ime.TypedLen)))
                           : ime.TypedLen > 0 && IsToneDigit(ime.TypedCode[ime.TypedLen - 1]);
    ime.InputState = toned ? State::Settled : State::Choosing;
    ShowList(ime, ime.SavedList.Data, ime.SavedList.Length, 0);
  }
}

int LookupSyllable(ImeState& ime, int second, ByteList* slice) {
  char syllable[kTypedCodeSize];
  std::snprintf(syllable, sizeof syllable, "%s", ime.TypedCode + (second ? ime.SylStart : 0));
  const Syllable s = ime.InputMode() == kModeZhuYin ? ParseZhuYin(syllable) : ParsePinYin(syllable);
  ByteList found;
  if (s.Result == -1 || !FindSyllable(ime, s.Initial, s.FinalIndex, &found)) {
    // A second syllable not (yet) found leaves the words shown as they are.
    if (second) return 0;
    ime.InputState = State::Idle;
    ime.PageStart = 0;
    ime.CandidateList.Length = 0;
    ShowCandidates(ime, -1);
    return 0;
  }
  if (second) {
    *slice = found;
    return 1;
  }
  ime.InputState = State::Choosing;
  if (s.Initial == kInitialV) {
    ShowList(ime, found.Data, found.Length, 0);
    return 1;
  }
  // Symbols and level-1 hanzi first, then (unless only the initial was
  // typed) level 2; row 15 only with the traditional font. A character filed
  // under several tones of the syllable is shown once, at its first place,
  // so that it does not push others off the page.
  const bool fanti = ime.Options.StartFanTi != 0;
  int n = 0;
  for (int pass = 0; pass < (s.Result == 1 ? 1 : 2); ++pass) {
    for (int i = 0; i + 1 < found.Length && n + 2 <= kScratchSize; i += 2) {
      // Dictionary bytes are in 7-bit form, so the high bit is restored before comparing with GB
      // rows: 0xD8 begins level 2, and 0xAF is row 15.
      const uint8_t b = found.Data[i] | 0x80;
      const bool level2 = b >= 0xD8;
      if (level2 != (pass == 1) || (!fanti && b == 0xAF)) continue;
      bool shown = false;
      for (int j = 0; j < n && !shown; j += 2)
        shown = ime.Scratch[j] == found.Data[i] && ime.Scratch[j + 1] == found.Data[i + 1];
      if (shown) continue;
      ime.Scratch[n++] = found.Data[i];
      ime.Scratch[n++] = found.Data[i + 1];
    }
  }
  ShowList(ime, ime.Scratch, n, -1);
  return 1;
}

int BuildCompound(ImeState& ime, const ByteList& first, const ByteList& second) {
  uint8_t* out = ime.CompoundList;
  int used = 0;
  for (int i = 0; i + 1 < first.Length; i += 2) {
    // Both bytes are masked because a list may carry the high bit on some of them; without that,
    // the same character could pass the repeat test below.
    const uint8_t f1 = first.Data[i] & 0x7F, f2 = first.Data[i + 1] & 0x7F;
    bool repeat = false;
    for (int j = 0; j < i && !repeat; j += 2)
      repeat = (first.Data[j] & 0x7F) == f1 && (first.Data[j + 1] & 0x7F) == f2;
    // A level-2 character is combined only when it heads the list; further down it is passed over,
    // which saves its association lookup.
    if (repeat || (i > 0 && (f1 | 0x80) >= 0xD8)) continue;
    ByteList entry;
    if (!LookupAssoc(ime, f1 | 0x80, f2 | 0x80, &entry)) continue;
    bool phrases = false;
    // An entry holds single characters in 7-bit form first, then phrases whose first byte has the
    // high bit. Once a phrase has been met, pairs without that bit are the inside of a phrase and
    // must not be matched as followers.
    for (int u = 0; u + 1 < entry.Length; u += 2) {
      const uint8_t b = entry.Data[u];
      if (b >= 0x80) phrases = true;
      else if (phrases) continue;
      const uint8_t c1 = b & 0x7F, c2 = entry.Data[u + 1];
      bool match = false;
      for (int j = 0; j + 1 < second.Length && !match; j += 2)
        match = second.Data[j] == c1 && second.Data[j + 1] == c2;
      if (!match) continue;
      // A word is begun only if its four bytes fit; otherwise the words found so far are returned.
      if (used + 4 > kFollowUpSize) return used;
      out[used++] = f1 | 0x80;
      out[used++] = f2;
      out[used++] = c1;
      out[used++] = c2;
      // A matching phrase brings its remaining characters along, up to the next byte with the high
      // bit. First character C8CB with the phrase B6 7E 30 59 gives C8 4B 36 7E 30 59.
      if (b >= 0x80)
        for (int c = u + 2; c < entry.Length && entry.Data[c] < 0x80 && used < kFollowUpSize; ++c)
          out[used++] = entry.Data[c];
    }
  }
  return used;
}

// Returns 0 when the key was used and the key itself when it is left to the caller. Paging and
// selection are tried first, then numerals behind an i, then the apostrophe, letters, Backspace
// and tones, so an earlier test takes a key away from the later ones.
int PinYinKey(ImeState& ime, int key, bool keypad) {
  const bool letter = key >= 'a' && key <= 'z';
  const bool digit = key >= '0' && key <= '9';
  if (ime.InputState != State::Association && ime.TypedLen == 0) {
    ime.InputState = State::Idle;
    ime.SylStart = 0;
  }
  if (ime.InputState != State::Idle) {
    if (key == ',' || key == '.') {
      TurnPage(ime, key);
      return 0;
    }
    if (key == ' ') {
      CommitCandidate(ime, ' ', 1);
      return 0;
    }
    // Main-row digits are tones (and numerals) while a code's candidates
    // are shown; there only the keypad and Alt+digit select.
    if (digit && (ime.InputState != State::Choosing || keypad)) {
      CommitCandidate(ime, key, 1);
      return 0;
    }
    // DirectSelect turns one main-row digit into a selection and is cleared at once, so the next
    // such digit is a tone or numeral again.
    if (digit && ime.DirectSelect) {
      ime.DirectSelect = false;
      CommitCandidate(ime, key, 0);
      return 0;
    }
    // There is no code to shorten after a commit or among associations, so Backspace goes back to
    // the caller.
    if (key == kBackspace && (ime.JustCommitted || ime.InputState == State::Association)) return key;
    if (key == kBackspace && ime.InputState == State::Settled) {
      ime.InputState = State::Idle;
      ShowCandidates(ime, -1);
    }
    if (letter && (ime.InputState == State::Association || ime.JustCommitted)) SetInputMode(ime, kModePinYin);
  }

  const bool numeral = ime.TypedLen > 0 && ime.TypedCode[0] == 'i';
  if (!(IsToneDigit(key) || (digit && numeral) || key == kBackspace || letter ||
        (key == '\'' && ime.InputState == State::Choosing)))
    return key;
  ime.JustCommitted = false;
  if (numeral) return NumeralKey(ime, key);

  if (key == '\'') {
    StartSecondSyllable(ime);
    return 0;
  }

  if (letter) {
    if (ime.TypedLen >= kMaxTyped) {
      ime.Editor.FailCommand();
      return 0;
    }
    // Read before the append, because StartsNewSyllable compares the new letter with the one in
    // front of it.
    const char prev = ime.TypedLen > 0 ? ime.TypedCode[ime.TypedLen - 1] : 0;
    AppendCode(ime, static_cast<char>(key));
    if (ime.InputState == State::Settled ||
        (ime.InputState == State::Choosing && StartsNewSyllable(prev, static_cast<char>(key), ime.TypedLen == 2))) {
      ime.SylStart = ime.TypedLen - 1;
      ime.InputState = State::Compound;
    }
    ShowAfterTyping(ime);
    return 0;
  }

  if (key == kBackspace) {
    if (ime.TypedLen == 0) return key;
    RemoveCode(ime);
    ShowAfterBackspace(ime);
    return 0;
  }

  if (IsToneDigit(key) && ime.TypedLen > 0) {
    AppendCode(ime, static_cast<char>(key));
    char syllable[kTypedCodeSize];
    // The precision leaves off the digit just appended, since ParsePinYin accepts letters only.
    // ShowToned can still take that one byte back.
    std::snprintf(syllable, sizeof syllable, "%.*s", ime.TypedLen - 1, ime.TypedCode);
    ShowToned(ime, ParsePinYin(syllable), key - '0', 1);
    return 0;
  }
  return key;
}

bool ParseToned(const char* answer, Syllable* s, int* tone) {
  char syllable[kTypedCodeSize];
  const size_t n = std::strlen(answer);
  // One letter and one tone digit are the least that can be valid, and the upper bound keeps the
  // copy inside syllable.
  if (n < 2 || n >= sizeof syllable || !IsToneDigit(answer[n - 1])) return false;
  for (size_t i = 0; i + 1 < n; ++i) {
    const char c = answer[i];
    syllable[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  syllable[n - 1] = 0;
  *s = ParsePinYin(syllable);
  *tone = answer[n - 1] - '0';
  // An initial alone, as in z1, also gives false, although s and tone have been written by then.
  // Zhong1 gives initial Z, final 20 and tone 1.
  return s->Result == 0;
}

}  // namespace kv
