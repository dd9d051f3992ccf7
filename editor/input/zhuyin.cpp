// ZhuYin input. Every key is one symbol or tone mark of the layout; the
// symbols go into TypedCode as their two bytes and are read as a pinyin.dic
// syllable, so the lists, tones and two-syllable words are PinYin's.
#include "input/zhuyin.h"

#include <cstdio>

#include "common/commands.h"
#include "common/key_names.h"
#include "input/ime_state.h"
#include "input/pinyin.h"
#include "input/zhuyin_spelling.h"
#include "input_texts.h"

namespace kv {
namespace {

using State = InputStateValue;

constexpr int kMaxTyped = 14;  // a syllable, its tone mark and a second syllable
constexpr int kBackspace = key::Backspace;

bool IsDigit(int key) { return key >= '0' && key <= '9'; }
bool IsLetter(int key) { return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z'); }

void AppendSymbol(ImeState& ime, int entry) {
  for (char byte : ZhuYinSymbol(entry)) AppendCode(ime, byte);
}

// Takes back the last thing typed: an apostrophe, or the two bytes of a
// symbol or tone mark.
void RemoveLast(ImeState& ime) {
  const bool pair = ime.TypedLen >= 2 && ime.TypedCode[ime.TypedLen - 1] != '\'';
  RemoveCode(ime);
  if (pair) RemoveCode(ime);
}

bool SeveralPages(const ImeState& ime) { return ime.PageStart > 0 || ime.PageEnd < ime.CandidateList.Length; }

// A tone mark behind the syllable typed: its toned list, or the beep.
void PutTone(ImeState& ime, int entry) {
  AppendSymbol(ime, entry);
  char symbols[kTypedCodeSize];
  std::snprintf(symbols, sizeof symbols, "%.*s", ime.TypedLen - 2, ime.TypedCode);
  ShowToned(ime, ParseZhuYinToned(symbols), entry - kZhuYinFirstTone + 1, 2);
}

// Keys while a list is shown: paging and selection. True when the key was
// used up.
bool ListKey(ImeState& ime, int key, int entry, bool keypad) {
  const State state = ime.InputState;
  const bool layout_key = entry < kZhuYinKeys, tone_key = layout_key && entry >= kZhuYinFirstTone;
  // The comma and the full stop type symbols in every layout.
  if (key == '>' || key == '<') {
    TurnPage(ime, key == '>' ? '.' : ',');
    return true;
  }
  if (key == ' ' && tone_key) {
    // The space bar is tone 1: a tone while a syllable's list is shown.
    if (state == State::Choosing) return false;
    if (SeveralPages(ime)) TurnPage(ime, '.');
    else CommitCandidate(ime, ' ', 1);
    return true;
  }
  if (key == ' ' || key == cmd::HardReturn) {
    CommitCandidate(ime, ' ', 1);
    return true;
  }
  if (IsDigit(key) && ime.DirectSelect) {
    if (state != State::Compound) ime.DirectSelect = false;
    CommitCandidate(ime, key, 1);
    return true;
  }
  // Main-row digits that are symbols or tones select only where a tone
  // cannot follow.
  if (IsDigit(key) &&
      (!layout_key || state == State::Settled || keypad || (state == State::Compound && tone_key))) {
    CommitCandidate(ime, key, 1);
    return true;
  }
  return false;
}

}  // namespace

int ZhuYinKey(ImeState& ime, int key, bool keypad) {
  const int entry = ZhuYinKeyIndex(ime.ZhuYinLayout, key);
  const bool layout_key = entry < kZhuYinKeys;
  if (ime.InputState != State::Association && ime.TypedLen == 0) {
    ime.InputState = State::Idle;
    ime.SylStart = 0;
  } else if (ime.InputState == State::Association && !ime.DirectSelect) {
    ime.TypedLen = 0;
    ime.TypedCode[0] = 0;
  }
  if (ime.InputState != State::Idle) {
    if (ListKey(ime, key, entry, keypad)) return 0;
    if (key == kBackspace && (ime.JustCommitted || ime.InputState == State::Association)) return key;
    if (key == kBackspace && ime.InputState == State::Settled) {
      ime.InputState = State::Idle;
      ShowCandidates(ime, -1);
    }
    if (entry <= kZhuYinFirstTone && (ime.InputState == State::Association || ime.JustCommitted)) ResetInput(ime);
  }

  // Where the apostrophe is no symbol it parts two syllables.
  const bool apostrophe = key == '\'' && !layout_key && ime.InputState == State::Choosing;
  if (!layout_key && !apostrophe && key != kBackspace) {
    if (IsLetter(key) || IsDigit(key) || key == cmd::HardReturn) {
      ime.Editor.FailCommand();
      return 0;
    }
    return key;
  }
  ime.JustCommitted = false;

  if (apostrophe) {
    StartSecondSyllable(ime);
    return 0;
  }

  if (entry < kZhuYinFirstTone) {
    if (ime.TypedLen >= kMaxTyped || ime.InputState == State::Settled) {
      ime.Editor.FailCommand();
      return 0;
    }
    AppendSymbol(ime, entry);
    if (ime.InputState == State::Choosing && entry < kZhuYinConsonants) {
      ime.SylStart = ime.TypedLen - 2;
      ime.InputState = State::Compound;
    }
    ShowAfterTyping(ime);
    return 0;
  }

  if (key == kBackspace) {
    if (ime.TypedLen == 0) return key;
    RemoveLast(ime);
    ShowAfterBackspace(ime);
    return 0;
  }

  // A tone key: outside a syllable's list it is text.
  if (ime.TypedLen > 0 && ime.InputState == State::Choosing) {
    PutTone(ime, entry);
    return 0;
  }
  return key;
}

int ChooseZhuYinLayout(ImeState& ime) {
  for (;;) {
    const int answer = ime.Editor.Ask(gb::ZhuYinAskLayout);
    if (answer == cmd::Escape || answer == key::Esc) return -1;
    for (int layout = 0; layout < kZhuYinLayouts; ++layout) {
      if (answer != ZhuYinLayoutLetter(layout)) continue;
      ime.ZhuYinLayout = layout;
      return 0;
    }
  }
}

std::string ZhuYinLabel(int layout) { return std::string(gb::ImeLabelZhuYin) + ZhuYinLayoutLetter(layout); }

}  // namespace kv
