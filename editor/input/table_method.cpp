// The keys of a table method: code keys build the typed code, whose
// characters (exact, else every code it begins) and phrases are listed;
// digits select by the method's key type; a unique full code commits itself
// in methods with automatic commit.
//
// Phrases filed under a code are listed before the characters the code
// table gives for it, so that a word or a short code sharing its keys with a
// character's code stays reachable and the builder's frequency order shows;
// a code without phrases lists exactly what its characters give.
#include "input/table_method.h"

#include <cstdio>

#include "common/commands.h"
#include "common/key_names.h"
#include "input/ime_state.h"
#include "input/pinyin.h"
#include "input_texts.h"
#include "keys/keyboard.h"

namespace kv {
namespace {

using State = InputStateValue;

bool IsDigit(int key) { return key >= '0' && key <= '9'; }

void LowTone(ImeState& ime) { Beep(ime.Keys, 100, 5); }

// Whether the list holds the character as a unit of its own.
bool HoldsUnit(const uint8_t* list, int length, uint8_t c1, uint8_t c2) {
  for (int a = 0; a + 1 < length; ++a) {
    if (list[a] < 0x80 || (list[a] & 0x7F) != c1 || list[a + 1] != c2) continue;
    if (a + 2 >= length || list[a + 2] >= 0x80) return true;
  }
  return false;
}

// Whether a digit key selects from the list shown, by the key type.
bool DigitSelects(const ImeState& ime, const TableMethod& t, bool keypad) {
  const bool full_code_listed =
      (ime.InputState == State::Choosing || ime.InputState == State::Compound) && ime.TypedLen >= t.Head.Length;
  switch (t.Head.KeyType) {
    case table::kLetters: return true;
    case table::kDigits: return !keypad || full_code_listed;
    default: return keypad || full_code_listed;
  }
}

// Commits the candidate without reordering or association, as a direct
// selection does.
void CommitDirect(ImeState& ime) {
  ime.DirectSelect = true;
  CommitCandidate(ime, ' ', 1);
  ime.DirectSelect = false;
}

// Shows what the typed code gives; key is the key just typed.
void LookUp(ImeState& ime, int key) {
  TableMethod& t = ime.Table;
  const table::Header& h = t.Head;
  uint8_t* list = ime.Scratch;
  const int n = ime.TypedLen;
  if (n == 0) {
    ShowList(ime, list, 0, 0);
    ime.InputState = State::Idle;
    return;
  }
  const bool full = n >= h.Length;
  const bool auto_commit = h.AutoCommit && full;
  const int phrases = ReadPhrases(t, ime.TypedCode, table::PhraseHash(ime.TypedCode, n), n, list, kScratchSize);
  int chars = 0;
  if (h.CodeTable) {
    chars = ExactCharacters(t, ime.TypedCode, n, list + phrases, kScratchSize - phrases);
    if (chars == 0 && !full) chars = PrefixCharacters(t, ime.TypedCode, n, list + phrases, kScratchSize - phrases);
  }

  if (chars > 0 && phrases == 0) {
    ime.InputState = State::Choosing;
    if (auto_commit) {
      ShowList(ime, list, chars, 0);
      if (chars == 2) CommitCandidate(ime, ' ', 1);
      else LowTone(ime);
    } else {
      ShowList(ime, list, chars, h.AutoCommit ? 0 : -1);
    }
    return;
  }
  if (phrases > 0) {
    // The characters join the phrases as units of one character each.
    int length = phrases;
    for (int i = 0; i + 1 < chars; i += 2) {
      const uint8_t c1 = list[phrases + i], c2 = list[phrases + i + 1];
      if (HoldsUnit(list, phrases, c1, c2)) continue;
      list[length++] = static_cast<uint8_t>(c1 | 0x80);
      list[length++] = c2;
    }
    int units = 0;
    bool words = false;
    for (int a = 0; a < length; ++a) {
      if (list[a] < 0x80) continue;
      ++units;
      int e = a + 1;
      while (e < length && list[e] < 0x80) ++e;
      words = words || e - a > 2;
    }
    ime.InputState = (chars == 0 ? length > 2 : words) ? State::Compound : State::Choosing;
    ShowList(ime, list, length, 0);
    if (!auto_commit) return;
    if (chars == 0) CommitDirect(ime);
    else if (units == 1) CommitCandidate(ime, ' ', 1);
    else LowTone(ime);
    return;
  }

  if (!full) {
    ShowList(ime, list, 0, 0);
    ime.InputState = State::Idle;
    return;
  }
  if (h.KeyType == table::kLettersAndDigits && IsDigit(key)) {
    // The digit was no code key after all: it selects from the list shown.
    RemoveCode(ime);
    CommitCandidate(ime, key, 1);
    return;
  }
  ime.Editor.FailCommand();
  if (h.AutoCommit) ResetInput(ime);
  else RemoveCode(ime);
}

}  // namespace

const char* TableLabel(const ImeState& ime) { return ime.Table.Loaded ? ime.Table.Head.Name : ""; }

int TableKey(ImeState& ime, int key, bool keypad) {
  TableMethod& t = ime.Table;
  if (!t.Loaded) return key;
  const table::Header& h = t.Head;
  // A code display left by GetCode holds nothing to select.
  if (ime.InputState == State::Compound && ime.TypedLen == 0) ime.InputState = State::Idle;

  if (ime.InputState != State::Idle) {
    if (PageOrSelectKey(ime, key)) return 0;
    if (IsDigit(key) && DigitSelects(ime, t, keypad)) {
      CommitCandidate(ime, key, 1);
      return 0;
    }
  }
  if (ime.InputState == State::Settled || ime.InputState == State::Association) ResetInput(ime);

  if (key >= h.LowKey && key <= h.HighKey) {
    if (ime.TypedLen >= h.Length || (h.KeyType == table::kDigits && IsDigit(key) && !keypad)) {
      ime.Editor.FailCommand();
      return 0;
    }
    if (key >= 'A' && key <= 'Z') return key;
    AppendCode(ime, static_cast<char>(key));
  } else if (key == key::Backspace && ime.TypedLen > 0) {
    RemoveCode(ime);
  } else if (key == cmd::HardReturn) {
    ime.Editor.FailCommand();
    return 0;
  } else {
    return key;
  }
  LookUp(ime, key);
  return 0;
}

}  // namespace kv
