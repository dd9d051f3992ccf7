// The association dictionary: loading and checking kavorlx.dic, lookups,
// the lists shown after a character, and teaching it (AddLX, DelLX).
#include "input/assoc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "input/ime_state.h"
#include "input/pinyin.h"
#include "input_texts.h"
#include "platform/user_files.h"

namespace kv {
namespace {

constexpr int kIndexAt = 64;

// Word k is the start of key k's list in AssocData, low byte first and counted in byte pairs; word
// k + 1 is its end, so there is one word more than keys.
int Word(const ImeState& ime, int k) { return ime.AssocHead[kIndexAt + 2 * k] | ime.AssocHead[kIndexAt + 2 * k + 1] << 8; }

void AddToWords(ImeState& ime, int from, int delta) {
  for (int k = from; k <= kAssocKeys; ++k) {
    const int w = Word(ime, k) + delta;
    ime.AssocHead[kIndexAt + 2 * k] = static_cast<uint8_t>(w & 0xFF);
    ime.AssocHead[kIndexAt + 2 * k + 1] = static_cast<uint8_t>(w >> 8 & 0xFF);
  }
}

bool Inside(const uint8_t* p, const uint8_t* block, size_t size) { return block && p >= block && p < block + size; }

}  // namespace

void ForgetAssocLists(ImeState& ime) {
  // The list on show may point straight into AssocData; input is then reset, except in ASCII mode.
  if (Inside(ime.CandidateList.Data, ime.AssocData, kAssocBlockParagraphs * 16) && ime.InputMode() != kModeAscii)
    ResetInput(ime);
  ime.AssocList = ByteList{};
  ime.PreferredUnit = nullptr;
}

int AssocKey(uint8_t b1, uint8_t b2) {
  if (b1 < 0xB0 || b1 > 0xD7 || b2 < 0xA1 || b2 > 0xFE) return -1;
  // 0xB0A1 gives key 0 and 0xB1A2 gives 94 + 1 = 95.
  const int k = (b1 - 0xB0) * 94 + (b2 - 0xA1);
  return k < kAssocKeys ? k : -1;
}

const char* CheckAssocDict(const uint8_t* head, const uint8_t* data, int data_length) {
  int previous = 0;
  for (int k = 0; k <= kAssocKeys; ++k) {
    const int w = head[kIndexAt + 2 * k] | head[kIndexAt + 2 * k + 1] << 8;
    if (w < previous) return gb::ImeBadOrder;
    previous = w;
  }
  const int first = 2 * (head[kIndexAt] | head[kIndexAt + 1] << 8);
  const int last = 2 * previous;
  // The order is already checked, so the last word is the largest and this one test bounds every
  // list.
  if (last > data_length) return gb::ImeBadIndex;
  for (int i = first; i + 1 < last; i += 2) {
    // Only the first byte of a pair may have its high bit set, as the mark of a phrase's start.
    const int b1 = data[i] & 0x7F, b2 = data[i + 1];
    if (b1 < 0x21 || b1 > 0x7E || b2 < 0x21 || b2 > 0x7E) return gb::ImeBadChar;
  }
  return nullptr;
}

std::string AssocPath(const ImeState& ime) { return DictionaryToRead(ime.Data, kAssocFileName); }

int LoadAssoc(ImeState& ime, std::string* reason) { return LoadAssocFrom(ime, AssocPath(ime), reason); }

int LoadAssocFrom(ImeState& ime, const std::string& path, std::string* reason) {
  // Stays 0 until the checks have passed, so after a failed load LookupAssoc finds no list that
  // fits the length.
  ime.AssocDataLen = 0;
  ime.AssocFile = path;
  auto file = ime.Files.OpenLocked(path, FileMode::kBinary, false);
  if (!file) {
    *reason = gb::ImeBadMissing;
    return -1;
  }
  if (!ime.AssocData) ime.AssocData = static_cast<uint8_t*>(AllocParagraphs(ime.Memory, kAssocBlockParagraphs));
  if (!ime.AssocData) {
    *reason = gb::ImeBadMemory;
    return -1;
  }
  const long head = ReadDictionary(*file, ime.AssocHead, kAssocHeadSize);
  if (head < 0) {
    *reason = gb::ImeBadMissing;
    return -1;
  }
  if (head < kAssocHeadSize) {
    *reason = gb::ImeBadShort;
    return -1;
  }
  const long data = ReadDictionary(*file, ime.AssocData, kAssocDataLimit);
  if (data < 0) {
    *reason = gb::ImeBadMissing;
    return -1;
  }
  if (const char* bad = CheckAssocDict(ime.AssocHead, ime.AssocData, static_cast<int>(data))) {
    *reason = bad;
    return -1;
  }
  ime.AssocDataLen = static_cast<int>(data);
  return 0;
}

int SaveAssoc(ImeState& ime, std::string* reason) {
  if (ime.NoAssociation || !ime.AssocData) return -1;
  // Head and data go out as one image, in the order LoadAssocFrom reads them.
  std::vector<uint8_t> image(ime.AssocHead, ime.AssocHead + kAssocHeadSize);
  image.insert(image.end(), ime.AssocData, ime.AssocData + ime.AssocDataLen);
  std::string why;
  const int r = SaveDictionaryImage(ime.Data, kAssocFileName, &ime.AssocFile, image.data(), image.size(), &why);
  if (reason) *reason = why;
  return r;
}

// The list points into AssocData without a copy, so a change by EditAssocUnit can make it stale.
// An empty list counts as none, and *list is then left as it was.
bool LookupAssoc(ImeState& ime, uint8_t b1, uint8_t b2, ByteList* list) {
  if (ime.NoAssociation || ime.DirectSelect || !ime.AssocData) return false;
  const int k = AssocKey(b1 | 0x80, b2 | 0x80);
  if (k < 0) return false;
  const int from = 2 * Word(ime, k), to = 2 * Word(ime, k + 1);
  if (to <= from || to > ime.AssocDataLen) return false;
  *list = ByteList{ime.AssocData + from, to - from};
  return true;
}

int ShowAssociation(ImeState& ime, uint8_t b1, uint8_t b2) {
  ByteList list;
  if (!LookupAssoc(ime, b1, b2, &list)) return -1;
  ime.InputState = InputStateValue::Association;
  ShowList(ime, list.Data, list.Length, 1);
  return 0;
}

// Adds (direction > 0) or removes a unit of n bytes in key k's list. The list keeps single
// characters first and phrases after them; a phrase starts with a high-bit byte and its further
// pairs have that bit clear. Returns 1 for a change, 0 when there was nothing to do and -1 when
// refused.
int EditAssocUnit(ImeState& ime, int k, const uint8_t* unit, int n, int direction) {
  if (!ime.AssocData || k < 0 || k >= kAssocKeys || n < 2 || n % 2) return -1;
  if (direction > 0 && ime.AssocDataLen + n >= kAssocFullData) return -1;
  uint8_t* data = ime.AssocData;
  const int from = 2 * Word(ime, k), to = 2 * Word(ime, k + 1);
  const bool phrase = unit[0] >= 0x80;
  int found = -1, first_phrase = to;
  for (int off = from; off < to; off += 2) {
    if (data[off] >= 0x80 && first_phrase == to) first_phrase = off;
    // From the first phrase on, a pair with a clear high bit is the inside of a phrase, not a
    // single character.
    if (!phrase && off >= first_phrase) break;
    if (off + n > to || std::memcmp(data + off, unit, static_cast<size_t>(n)) != 0) continue;
    // The match is only the beginning of a longer phrase.
    if (phrase && off + n < to && data[off + n] < 0x80) continue;
    found = off;
    break;
  }
  if ((found >= 0) == (direction > 0)) {
    ime.Editor.FailCommand();
    return 0;
  }
  if (direction > 0) {
    // A new character goes to the front of the list, a new phrase in front of the first phrase.
    int at = from;
    if (phrase) {
      at = to;
      for (int off = from; off < to; off += 2)
        if (data[off] >= 0x80) {
          at = off;
          break;
        }
    }
    std::memmove(data + at + n, data + at, static_cast<size_t>(ime.AssocDataLen - at));
    std::memcpy(data + at, unit, static_cast<size_t>(n));
    // Word k stays, so the list grows by moving its end: a unit of 4 bytes adds 2 to each later
    // word.
    AddToWords(ime, k + 1, n / 2);
    ime.AssocDataLen += n;
  } else {
    std::memmove(data + found, data + found + n, static_cast<size_t>(ime.AssocDataLen - found - n));
    AddToWords(ime, k + 1, -n / 2);
    ime.AssocDataLen -= n;
  }
  return 1;
}

}  // namespace kv
