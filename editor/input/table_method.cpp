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
#include "core/editor.h"
#include "core/key_loop.h"
#include "core/safe_write.h"
#include "core/user_files.h"
#include "input/ime_state.h"
#include "input/pinyin.h"
#include "input_texts.h"

namespace kv {
namespace {

using State = InputStateValue;
using table::Fault;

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

bool IsDigit(int key) { return key >= '0' && key <= '9'; }

void LowTone(Editor& ed) { Beep(ed, 100, 5); }

// Whether the list holds the character as a unit of its own.
bool HoldsUnit(const uint8_t* list, int length, uint8_t c1, uint8_t c2) {
  for (int a = 0; a + 1 < length; ++a) {
    if (list[a] < 0x80 || (list[a] & 0x7F) != c1 || list[a + 1] != c2) continue;
    if (a + 2 >= length || list[a + 2] >= 0x80) return true;
  }
  return false;
}

// Whether a digit key selects from the list shown, by the key type.
bool DigitSelects(const Editor& ed, const TableMethod& t) {
  const ImeState& ime = ed.ime;
  const bool keypad = ed.loop.KeypadKey;
  const bool full_code_listed =
      (ime.InputState == State::Choosing || ime.InputState == State::Compound) && ime.TypedLen >= t.Head.length;
  switch (t.Head.key_type) {
    case table::kLetters: return true;
    case table::kDigits: return !keypad || full_code_listed;
    default: return keypad || full_code_listed;
  }
}

// Commits the candidate without reordering or association, as a direct
// selection does.
void CommitDirect(Editor& ed) {
  ed.ime.DirectSelect = true;
  CommitCandidate(ed, ' ', 1);
  ed.ime.DirectSelect = false;
}

// Shows what the typed code gives; key is the key just typed.
void LookUp(Editor& ed, int key) {
  ImeState& ime = ed.ime;
  TableMethod& t = ime.Table;
  const table::Header& h = t.Head;
  uint8_t* list = ime.Scratch;
  const int n = ime.TypedLen;
  if (n == 0) {
    ShowList(ed, list, 0, 0);
    ime.InputState = State::Idle;
    return;
  }
  const bool full = n >= h.length;
  const bool auto_commit = h.auto_commit && full;
  const int phrases = ReadPhrases(t, ime.TypedCode, table::PhraseHash(ime.TypedCode, n), n, list, kScratchSize);
  int chars = 0;
  if (h.code_table) {
    chars = ExactCharacters(t, ime.TypedCode, n, list + phrases, kScratchSize - phrases);
    if (chars == 0 && !full) chars = PrefixCharacters(t, ime.TypedCode, n, list + phrases, kScratchSize - phrases);
  }

  if (chars > 0 && phrases == 0) {
    ime.InputState = State::Choosing;
    if (auto_commit) {
      ShowList(ed, list, chars, 0);
      if (chars == 2) CommitCandidate(ed, ' ', 1);
      else LowTone(ed);
    } else {
      ShowList(ed, list, chars, h.auto_commit ? 0 : -1);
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
    ShowList(ed, list, length, 0);
    if (!auto_commit) return;
    if (chars == 0) CommitDirect(ed);
    else if (units == 1) CommitCandidate(ed, ' ', 1);
    else LowTone(ed);
    return;
  }

  if (!full) {
    ShowList(ed, list, 0, 0);
    ime.InputState = State::Idle;
    return;
  }
  if (h.key_type == table::kLettersAndDigits && IsDigit(key)) {
    // The digit was no code key after all: it selects from the list shown.
    RemoveCode(ed);
    CommitCandidate(ed, key, 1);
    return;
  }
  FailCommand(ed);
  if (h.auto_commit) ResetInput(ed);
  else RemoveCode(ed);
}

}  // namespace

int LoadTableMethod(Editor& ed, int letter) {
  ImeState& ime = ed.ime;
  char message[160];
  std::snprintf(message, sizeof message, gb::TableMissing, letter);
  if (!ime.DictBuffer) {
    ShowMessage(ed, message, 0);
    return -1;
  }
  const std::string dir = TableDirectory(ed, LastPathPart(TablePath("", letter)));
  const TableLoadResult r = LoadTableFiles(ime.Table, ed.machine, dir, letter, ime.DictBuffer, kDictBufferSize);
  // A file of the user's own is named in full.
  auto shown = [&](const std::string& path) { return dir == ed.start.DicDir ? LastPathPart(path) : path; };
  if (r.status != TableLoadStatus::kLoaded) {
    ShowMessage(ed, message, 0);
    if (r.status == TableLoadStatus::kDamaged) {
      std::snprintf(message, sizeof message, gb::ImeDictDamaged, shown(r.table_path).c_str(), FaultReason(r.fault));
      ShowMessage(ed, message, 1);
    }
    return -1;
  }
  if (r.phrases == PhraseStatus::kNoMemory) {
    ShowMessage(ed, gb::TableNoPhraseMemory, 1);
  } else if (r.phrases == PhraseStatus::kDamaged) {
    std::snprintf(message, sizeof message, gb::TablePhrasesOff, shown(r.phrase_path).c_str(),
                  FaultReason(r.phrase_fault));
    ShowMessage(ed, message, 1);
  }
  return 0;
}

int ChooseTableMethod(Editor& ed) {
  bool second_page = false;
  int key = 0;
  for (;;) {
    ShowMessage(ed, second_page ? gb::TableChoosePage2 : gb::TableChoosePage1, -1);
    key = WaitKey(ed);
    if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
    if ((key >= 'A' && key <= 'Z') || key == cmd::Escape || key == 0x1B) break;
    second_page = !second_page;
  }
  // DictBuffer is about to be overwritten.
  SavePinYin(ed);
  if (key < 'A' || key > 'Z') return -1;
  if (LoadTableMethod(ed, key) != 0) return -1;
  ed.ime.LoadedTable = key;
  return 0;
}

const char* TableLabel(const Editor& ed) { return ed.ime.Table.Loaded ? ed.ime.Table.Head.name : ""; }

int TableKey(Editor& ed, int key) {
  ImeState& ime = ed.ime;
  TableMethod& t = ime.Table;
  if (!t.Loaded) return key;
  const table::Header& h = t.Head;
  // A code display left by GetCode holds nothing to select.
  if (ime.InputState == State::Compound && ime.TypedLen == 0) ime.InputState = State::Idle;

  if (ime.InputState != State::Idle) {
    if (PageOrSelectKey(ed, key)) return 0;
    if (IsDigit(key) && DigitSelects(ed, t)) {
      CommitCandidate(ed, key, 1);
      return 0;
    }
  }
  if (ime.InputState == State::Settled || ime.InputState == State::Association) ResetInput(ed);

  if (key >= h.low_key && key <= h.high_key) {
    if (ime.TypedLen >= h.length || (h.key_type == table::kDigits && IsDigit(key) && !ed.loop.KeypadKey)) {
      FailCommand(ed);
      return 0;
    }
    if (key >= 'A' && key <= 'Z') return key;
    AppendCode(ed, static_cast<char>(key));
  } else if (key == key::Backspace && ime.TypedLen > 0) {
    RemoveCode(ed);
  } else if (key == cmd::HardReturn) {
    FailCommand(ed);
    return 0;
  } else {
    return key;
  }
  LookUp(ed, key);
  return 0;
}

}  // namespace kv
