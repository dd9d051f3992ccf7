// Syllables and the PinYin dictionary in DictBuffer: parsing what is typed,
// spelling what is filed, checking, loading, saving and editing pinyin.dic.
#include <algorithm>
#include <cstring>
#include <string>

#include "input/ime_state.h"
#include "input/pinyin.h"
#include "input_texts.h"
#include "platform/user_files.h"

namespace kv {
namespace {

// The position of a letter is the number filed in the dictionary, with 0x80 added, so changing the
// order would put existing entries under other initials. Zh is Z at 25 and is filed as 0x99.
constexpr const char* kInitials = "aeyowbcCdfghjklmnpqrsStxzZv";
// Positions are part of the filed codes too, and SpellPinYin relies on the runs 10 to 17 (ia to
// iong), 23 to 30 (ua to uo) and 31 to 34 (uu to uun). Here uu stands for ü.
constexpr const char* kFinals[kFinalCount] = {
    "a",   "ai",  "an",  "ang", "ao",  "e",   "ei",   "en", "eng", "i",  "ia",  "ian", "iang",
    "iao", "ie",  "in",  "ing", "iong", "iu", "o",    "ong", "ou", "u",  "ua",  "uai", "uan",
    "uang", "ui", "un",  "ung", "uo",  "uu",  "uuan", "uue", "uun", "er", "io"};
constexpr int kIndexStart = kPinYinHeader;
constexpr int kCountOffset = 62;
constexpr int kMaxCode = kFinalCount * 5;

int FinalIndex(const std::string& f) {
  for (int i = 0; i < kFinalCount; ++i)
    if (f == kFinals[i]) return i;
  return -1;
}

Syllable Complete(int initial, const std::string& final_spelling) {
  const int f = FinalIndex(final_spelling);
  // An unknown final gives the default Syllable, whose Result is -1, so callers need no separate
  // test.
  return f < 0 ? Syllable{} : Syllable{0, initial, f};
}

bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// Numbers are stored low byte first, whatever the machine: 2C 01 reads as 300.
int Read16(const uint8_t* p) { return p[0] | p[1] << 8; }
void Write16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8 & 0xFF);
}

// Puts the initial above the code, so comparing keys sorts by initial, then final, then tone. The
// entry for zhong1, bytes 99 65, has the key 0x9965.
int EntryKey(const uint8_t* e) { return e[0] << 8 | e[1]; }

// Adds delta to the start of every entry from k on.
void ShiftStarts(ImeState& ime, int k, int delta) {
  const int n = PinYinEntryCount(ime);
  // The end entry is included, because its start is the total number of characters and closes the
  // last group.
  for (int j = k; j < n; ++j) {
    uint8_t* e = ime.DictBuffer + kIndexStart + 4 * j;
    Write16(e + 2, Read16(e + 2) + delta);
  }
}

}  // namespace

int InitialIndex(char letter) {
  // strchr also finds the terminating zero, so a zero letter has to be excluded first or it would
  // get index 27.
  const char* p = letter ? std::strchr(kInitials, letter) : nullptr;
  return p ? static_cast<int>(p - kInitials) : -1;
}

const char* FinalSpelling(int final_index) {
  return final_index >= 0 && final_index < kFinalCount ? kFinals[final_index] : "";
}

// Splits the text into initial and final, then turns the written form into the spelling used in
// kFinals. Text that fits no final comes back with Result -1, which is also the normal answer for
// a syllable still being typed, such as zhon.
Syllable ParsePinYin(const char* text) {
  const std::string s = text;
  if (s == "v") return {0, kInitialV, 0};
  if (s.empty() || s[0] == 'i' || s[0] == 'u') return {};
  for (char c : s)
    if (c < 'a' || c > 'z') return {};
  char letter = s[0];
  size_t rest_at = 1;
  if ((letter == 'c' || letter == 's' || letter == 'z') && s.size() > 1 && s[1] == 'h') {
    letter = static_cast<char>(letter - 'a' + 'A');
    rest_at = 2;
  }
  const int initial = InitialIndex(letter);
  if (initial < 0) return {};
  std::string rest = s.substr(rest_at);
  // A lone a or e is not caught here and goes on to become a complete syllable.
  if (initial > 1 && rest.empty()) return {1, initial, -1};
  if (initial >= 5) {
    // After j, q and x a written u is ü, so juan becomes uuan. After l and n only ue is read that
    // way; lu keeps its u, and ü has to be typed as luu.
    if ((letter == 'j' || letter == 'q' || letter == 'x') && StartsWith(rest, "u")) rest = "uu" + rest.substr(1);
    else if ((letter == 'l' || letter == 'n') && StartsWith(rest, "ue")) rest = "uue" + rest.substr(2);
    return Complete(initial, rest);
  }
  switch (letter) {
    case 'y':
      // The order matters: you must be tested before the general yo rule, which turns yong into
      // iong. The last return covers spellings where y replaces the i, so yan becomes ian.
      if (s == "you") return Complete(initial, "iu");
      if (StartsWith(s, "yo")) return Complete(initial, "io" + s.substr(2));
      if (StartsWith(s, "yu")) return Complete(initial, "uu" + s.substr(2));
      if (s == "yi") return Complete(initial, "i");
      if (s == "yin" || s == "ying") return Complete(initial, s.substr(1));
      if (StartsWith(s, "yi")) return {};
      return Complete(initial, "i" + s.substr(1));
    case 'w': {
      if (s == "wu") return Complete(initial, "u");
      std::string f = "u" + s.substr(1);
      // Dropping the e gives the short finals of the table: wei becomes uei and then ui, and weng
      // becomes ung.
      if (StartsWith(f, "ue")) f.erase(1, 1);
      return Complete(initial, f);
    }
    default:  // a, e, o: the syllable is its own final
      return Complete(initial, s);
  }
}

bool StartsNewSyllable(char prev, char key, bool first_two) {
  auto vowel = [](char c) { return std::strchr("aeiou", c) != nullptr; };
  // A doubled letter begins a new syllable, except uu, which spells ü.
  if (key != 'u' && key == prev) return true;
  if (key == 'r' && prev == 'e' && first_two) return false;
  // A vowel always continues the syllable, so the split in xi'an has to be typed with the
  // apostrophe.
  if (vowel(key)) return false;
  if (key == 'h' && (prev == 'c' || prev == 's' || prev == 'z')) return false;
  // An n behind a vowel and a g behind an n may still belong to the final, as in zhong, so they
  // stay with the first syllable.
  if (key == 'n' && vowel(prev)) return false;
  if (key == 'g' && prev == 'n') return false;
  return true;
}

std::string SpellPinYin(uint8_t initial_byte, uint8_t code) {
  const int initial = initial_byte & 0x7F;
  // Undoes final * 5 + tone: code 101 gives final 20 and tone 1. Subtracting 1 first keeps tone 5
  // with its own final.
  const int fi = (code - 1) / 5;
  const int tone = (code - 1) % 5 + 1;
  std::string spelling = "?";
  if (initial < kInitialCount && code >= 1 && fi < kFinalCount) {
    const std::string f = kFinals[fi];
    const char letter = kInitials[initial];
    switch (letter) {
      case 'y':
        // The spellings that keep or change their i come before the range test, which would
        // otherwise cut in down to yn.
        if (f == "i") spelling = "yi";
        else if (f == "in" || f == "ing") spelling = "y" + f;
        else if (f == "iu") spelling = "you";
        else if (f == "io") spelling = "yo";
        else if ((fi >= 10 && fi <= 17) || (fi >= 31 && fi <= 34)) spelling = "y" + f.substr(1);
        else spelling = "y" + f;
        break;
      case 'w':
        if (f == "u") spelling = "wu";
        else if (f == "ui") spelling = "wei";
        else if (f == "un") spelling = "wen";
        else if (f == "ung") spelling = "weng";
        else if (fi >= 23 && fi <= 30) spelling = "w" + f.substr(1);
        else spelling = "w" + f;
        break;
      case 'a':
      case 'e':
      case 'o': spelling = f; break;
      case 'C':
      case 'S':
      case 'Z': spelling = std::string(1, static_cast<char>(letter - 'A' + 'a')) + "h" + f; break;
      case 'j':
      case 'q':
      case 'x': spelling = std::string(1, letter) + (fi >= 31 && fi <= 34 ? f.substr(1) : f); break;
      case 'l':
      // The uu of lü stays as typed, because lu is a different syllable; only uue is shortened to
      // ue, which ParsePinYin expands again.
      case 'n': spelling = std::string(1, letter) + (f == "uue" ? "ue" : f); break;
      default: spelling = std::string(1, letter) + f; break;
    }
  }
  return spelling + static_cast<char>('0' + tone) + ' ';
}

// --- the dictionary ---------------------------------------------------------------

const char* CheckPinYinDict(const uint8_t* dict, int length) {
  if (length < kIndexStart) return gb::ImeBadShort;
  const int n = Read16(dict + kCountOffset);
  if (n < 1) return gb::ImeBadEnd;
  const int chars_at = kIndexStart + 4 * n;
  if (chars_at > length) return gb::ImeBadIndex;
  const int char_count = (length - chars_at) / 2;
  for (int k = 0; k < n; ++k) {
    const uint8_t* e = dict + kIndexStart + 4 * k;
    const bool end_entry = k == n - 1;
    // Exactly the last entry may have a first byte above every initial; the searches stop in front
    // of it and use its start as an upper bound.
    if (end_entry != (e[0] > kLastInitialByte)) return gb::ImeBadEnd;
    if (!end_entry && (e[0] < 0x80 || e[1] < 1 || e[1] > kMaxCode)) return gb::ImeBadIndex;
    // Keys must rise strictly, so no group appears twice and all tones of a syllable lie side by
    // side, which FindSyllable needs to return them as one slice.
    if (k > 0 && !end_entry && EntryKey(e) <= EntryKey(e - 4)) return gb::ImeBadOrder;
    // e - 2 is the start field of the entry before. Equal starts are allowed and mean an empty
    // group.
    if (k > 0 && Read16(e + 2) < Read16(e - 2)) return gb::ImeBadOrder;
  }
  const int first = Read16(dict + kIndexStart + 2);
  const int last = Read16(dict + kIndexStart + 4 * (n - 1) + 2);
  if (last > char_count) return gb::ImeBadIndex;
  for (int i = chars_at + 2 * first; i < chars_at + 2 * last; ++i)
    if (dict[i] < 0x21 || dict[i] > 0x7E) return gb::ImeBadChar;
  return nullptr;
}

int PinYinEntryCount(const ImeState& ime) { return Read16(ime.DictBuffer + kCountOffset); }
const uint8_t* PinYinEntry(const ImeState& ime, int k) { return ime.DictBuffer + kIndexStart + 4 * k; }
int PinYinEntryStart(const ImeState& ime, int k) { return Read16(PinYinEntry(ime, k) + 2); }
uint8_t* PinYinChars(const ImeState& ime) { return ime.DictBuffer + kIndexStart + 4 * PinYinEntryCount(ime); }

bool FindSyllable(const ImeState& ime, int initial, int final_index, ByteList* slice) {
  if (ime.NoPinYin || !ime.DictBuffer) return false;
  const int n = PinYinEntryCount(ime);
  const uint8_t b = static_cast<uint8_t>(0x80 | initial);
  int k = 0;
  while (k < n - 1 && PinYinEntry(ime, k)[0] < b) ++k;
  auto final_of = [&](int j) { return (PinYinEntry(ime, j)[1] - 1) / 5; };
  if (final_index >= 0)
    while (k < n - 1 && PinYinEntry(ime, k)[0] == b && final_of(k) < final_index) ++k;
  // Entries are sorted, so the matches form one run from first up to k. Since k never passes the
  // end entry, its start is readable as the end of the slice. The slice points into DictBuffer and
  // holds only until the dictionary is edited or loaded again.
  const int first = k;
  while (k < n - 1 && PinYinEntry(ime, k)[0] == b && (final_index < 0 || final_of(k) == final_index)) ++k;
  if (k == first) return false;
  const int start = PinYinEntryStart(ime, first);
  *slice = ByteList{PinYinChars(ime) + 2 * start, 2 * (PinYinEntryStart(ime, k) - start)};
  return true;
}

bool FindToned(const ImeState& ime, int initial, int code, ByteList* slice) {
  if (ime.NoPinYin || !ime.DictBuffer) return false;
  const int n = PinYinEntryCount(ime);
  for (int k = 0; k < n - 1; ++k) {
    const uint8_t* e = PinYinEntry(ime, k);
    if (e[0] != (0x80 | initial) || e[1] != code) continue;
    const int start = PinYinEntryStart(ime, k);
    *slice = ByteList{PinYinChars(ime) + 2 * start, 2 * (PinYinEntryStart(ime, k + 1) - start)};
    return true;
  }
  return false;
}

std::string PinYinPath(const ImeState& ime) { return DictionaryToRead(ime.Data, kPinYinFileName); }

int LoadPinYin(ImeState& ime, std::string* reason) { return LoadPinYinFrom(ime, PinYinPath(ime), reason); }

int LoadPinYinFrom(ImeState& ime, const std::string& path, std::string* reason) {
  // Cleared before anything can fail, so that after a refused load SavePinYin finds no length and
  // writes nothing. PinYinFile names the file even then.
  ime.DictLen = 0;
  ime.PinYinFile = path;
  auto file = ime.Files.OpenLocked(path, FileMode::kBinary, false);
  if (!file || !ime.DictBuffer) {
    *reason = gb::ImeBadMissing;
    return -1;
  }
  const int length = static_cast<int>(ReadDictionary(*file, ime.DictBuffer, kPinYinReadLimit));
  if (length < 0) {
    *reason = gb::ImeBadMissing;
    return -1;
  }
  if (const char* bad = CheckPinYinDict(ime.DictBuffer, length)) {
    *reason = bad;
    return -1;
  }
  ime.DictLen = length;
  return 0;
}

int SavePinYin(ImeState& ime, std::string* reason) {
  if (ime.NoPinYin || ime.LoadedTable != 0 || !ime.DictBuffer || ime.DictLen <= 0) return -1;
  std::string why;
  const int r = SaveDictionaryImage(ime.Data, kPinYinFileName, &ime.PinYinFile, ime.DictBuffer,
                                    static_cast<size_t>(ime.DictLen), &why);
  if (reason) *reason = why;
  return r;
}

int EditPinYinGroup(ImeState& ime, int initial, int code, uint8_t b1, uint8_t b2, int direction) {
  uint8_t* buf = ime.DictBuffer;
  const uint8_t c1 = b1 & 0x7F, c2 = b2 & 0x7F;
  const int key = (0x80 | initial) << 8 | code;
  const int n = PinYinEntryCount(ime);
  // Finds the group or the place where it belongs. Stopping at n - 1 puts a group with the highest
  // key in front of the end entry.
  int k = 0;
  while (k < n - 1 && EntryKey(PinYinEntry(ime, k)) < key) ++k;
  const bool exists = k < n - 1 && EntryKey(PinYinEntry(ime, k)) == key;
  if (!exists && direction < 0) {
    ime.Editor.FailCommand();
    return 0;
  }
  if (exists) {
    const int start = PinYinEntryStart(ime, k), end = PinYinEntryStart(ime, k + 1);
    const uint8_t* chars = PinYinChars(ime);
    int at = -1;
    for (int i = start; i < end && at < 0; ++i)
      if (chars[2 * i] == c1 && chars[2 * i + 1] == c2) at = i;
    // Adding a character that is present and removing one that is absent are refused by this one
    // comparison.
    if ((at >= 0) == (direction > 0)) {
      ime.Editor.FailCommand();
      return 0;
    }
    if (direction < 0) {
      const int off = static_cast<int>(chars - buf) + 2 * at;
      std::memmove(buf + off, buf + off + 2, static_cast<size_t>(ime.DictLen - off - 2));
      // Only the groups behind this one move down by a character. The index entry stays even if
      // its group is now empty.
      ShiftStarts(ime, k + 1, -1);
      ime.DictLen -= 2;
      return 1;
    }
  }
  // A character takes two bytes, and a new group needs four more for its index entry.
  const int needed = exists ? 2 : 6;
  // DictBuffer has room beyond what a load reads: a dictionary grown into it
  // would be saved and then refused, cut short, at the next start.
  if (ime.DictLen + needed > kPinYinReadLimit) {
    ime.Editor.ShowError(gb::PinYinNoRoom);
    return 0;
  }
  if (!exists) {
    const int at = kIndexStart + 4 * k;
    std::memmove(buf + at + 4, buf + at, static_cast<size_t>(ime.DictLen - at));
    buf[at] = static_cast<uint8_t>(0x80 | initial);
    buf[at + 1] = static_cast<uint8_t>(code);
    // The new group starts where the entry it displaced started: empty.
    Write16(buf + at + 2, Read16(buf + at + 6));
    // The count has to be raised before PinYinChars and ShiftStarts are used below, since both
    // work from it and the characters now lie four bytes further on.
    Write16(buf + kCountOffset, n + 1);
    ime.DictLen += 4;
  }
  // The new character goes to the end of its group. If the group runs from 40 to 42, it is written
  // at 42 and the next start becomes 43.
  const int end = PinYinEntryStart(ime, k + 1);
  const int off = static_cast<int>(PinYinChars(ime) - buf) + 2 * end;
  std::memmove(buf + off + 2, buf + off, static_cast<size_t>(ime.DictLen - off));
  buf[off] = c1;
  buf[off + 1] = c2;
  ShiftStarts(ime, k + 1, 1);
  ime.DictLen += 2;
  return 1;
}

}  // namespace kv
