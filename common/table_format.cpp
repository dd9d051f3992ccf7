/*
 * Decodes, checks and builds the header, code table, bucket index and phrase records of a table
 * input method. On the reading side CheckTable decodes the header and vets it before CodeValue
 * relies on its weights, and CheckPhraseIndex yields the offsets that bound the buckets for
 * CheckBucket. On the writing side SetStandardWeights must run once key type, key range and length
 * are set, and before WriteTable stores the weights.
 */
#include "common/table_format.h"

#include <cstring>

namespace kv::table {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

namespace {

bool UpperLetter(int key) { return key >= 'A' && key <= 'Z'; }

// The largest key value + 1 of the keys a code can hold, or 0 when the range
// has a key without value. Upper-case letters go into the text, never into
// a code.
int KeyRadix(const Header& h) {
  if (h.LowKey < '0' || h.HighKey > 'z' || h.LowKey > h.HighKey) return 0;
  int radix = 0;
  for (int key = h.LowKey; key <= h.HighKey; ++key) {
    if (UpperLetter(key)) continue;
    const int v = KeyValue(h.KeyType, key);
    if (v < 0) return 0;
    // The last key need not have the largest value: for kLettersAndDigits from '0' to 'z', the
    // character just before 'a' gives 48 but 'z' only 42, so the radix is 49.
    if (v + 1 > radix) radix = v + 1;
  }
  return radix;
}

}  // namespace

int KeyValue(int key_type, int key) {
  int v = -1;
  switch (key_type) {
    case kLetters: v = key - 'a'; break;
    case kDigits: v = key - '0'; break;
    // Lower-case letters are valued as their capitals, so '9' is 9 and 'a' is 17; the values 10 to
    // 16 between them belong to no letter or digit.
    case kLettersAndDigits: v = (key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key) - '0'; break;
    default: break;
  }
  return v >= 0 ? v : -1;
}

int KeyOf(int key_type, int value) {
  const int key = value + (key_type == kLetters ? 'a' : '0');
  return UpperLetter(key) ? key - 'A' + 'a' : key;
}

int PhraseHash(const char* code, int length) {
  uint32_t sum = 0;
  for (int p = 1; p <= length; ++p) {
    const uint32_t c = static_cast<uint8_t>(code[p - 1]);
    if (c < '0' || c > 'z') break;
    // The position p is mixed into each term so that the order of keys counts: "ab" sums to 9312 +
    // 9408 = 18720, bucket 8721, while "ba" lands in 9603.
    sum += (static_cast<uint32_t>(p) | c) * (static_cast<uint32_t>(p) ^ c);
  }
  return static_cast<int>(sum % kBuckets);
}

const char* FaultText(Fault f) {
  switch (f) {
    case Fault::kNone: return "sound";
    case Fault::kShort: return "file too short for its header, rows or index";
    case Fault::kRows: return "rows outside 1-94 or inverted";
    case Fault::kLength: return "code length outside 1-8";
    case Fault::kKeys: return "key type or key range without key values";
    case Fault::kWeights: return "weights that make codes collide";
    case Fault::kIndexOrder: return "bucket index out of order";
    case Fault::kIndexOutside: return "bucket index pointing outside the phrases";
    case Fault::kBucketSize: return "bucket longer than 500 bytes";
    case Fault::kRecordEnd: return "phrase record without its 0 byte";
  }
  return "?";
}

Header ReadHeader(const uint8_t* b) {
  Header h;
  h.CodeTable = b[kCodeTableFlagAt] != 0;
  std::memcpy(h.Name, b + kNameAt, kNameSize);
  // The name comes from the file and may fill all six bytes, so the last one is forced to 0.
  h.Name[kNameSize - 1] = 0;
  h.KeyType = b[kKeyTypeAt];
  h.Length = b[kLengthAt];
  h.AutoCommit = b[kAutoCommitAt] != 0;
  h.LowKey = b[kLowKeyAt];
  h.HighKey = b[kHighKeyAt];
  h.FirstRow = b[kFirstRowAt];
  h.LastRow = b[kLastRowAt];
  for (int k = 0; k < kMaxLength; ++k) h.Weights[k] = Le32(b + kWeightsAt + 4 * k);
  return h;
}

Fault CheckTable(const uint8_t* bytes, size_t size, Header* header) {
  if (size < static_cast<size_t>(kHeaderSize)) return Fault::kShort;
  const Header h = ReadHeader(bytes);
  // The caller gets the header even when a later check refuses the file.
  if (header) *header = h;
  if (h.Length < 1 || h.Length > kMaxLength) return Fault::kLength;
  if (h.KeyType > kLettersAndDigits) return Fault::kKeys;
  const int radix = KeyRadix(h);
  if (radix == 0) return Fault::kKeys;
  if (!h.CodeTable) return Fault::kNone;
  // This has to come before CodeTableBytes, where inverted rows would turn a negative count into a
  // huge size. Rows 16 to 87 need 108 + 72 x 376 = 27180 bytes.
  if (h.FirstRow < 1 || h.LastRow > kRowCells || h.FirstRow > h.LastRow) return Fault::kRows;
  if (size < kHeaderSize + h.CodeTableBytes()) return Fault::kShort;
  // Each weight must exceed everything the keys behind it can add, and the
  // largest code must still fit 32 bits.
  uint64_t behind = 0;
  // Runs from the last key forward. With digits (radix 10) and weights 121, 11, 1, behind grows 0,
  // 10, 120, 1330, and each weight is just above it. A zero weight within the length is refused
  // too.
  for (int k = h.Length - 1; k >= 0; --k) {
    const uint64_t w = h.Weights[k];
    if (w <= behind) return Fault::kWeights;
    behind += w * static_cast<uint64_t>(radix);
    if (behind > UINT32_MAX) return Fault::kWeights;
  }
  return Fault::kNone;
}

uint32_t CodeValue(const Header& h, const char* keys, int n) {
  uint32_t value = 0;
  for (int k = 0; k < n && k < h.Length; ++k) {
    const int v = KeyValue(h.KeyType, static_cast<uint8_t>(keys[k]));
    if (v < 0) return 0;
    // The + 1 keeps a key of value 0 apart from no key: with weights 11 and 1, "0" is 11 and "00"
    // is 12.
    value += h.Weights[k] * static_cast<uint32_t>(v + 1);
  }
  return value;
}

Fault CheckPhraseIndex(const uint8_t* raw, uint64_t file_size, uint32_t* offsets) {
  for (int i = 0; i < kIndexEntries; ++i) {
    // The subtraction is unsigned: a plain offset of 40000 wraps to about 3 billion, which the
    // range check below refuses in any smaller file.
    offsets[i] = Le32(raw + 4 * i) - kIndexBias;
    if (offsets[i] < static_cast<uint32_t>(kIndexBytes) || offsets[i] > file_size) return Fault::kIndexOutside;
    if (i == 0) continue;
    if (offsets[i] < offsets[i - 1]) return Fault::kIndexOrder;
    // Entry i is also the end of bucket i - 1. The order check above keeps this difference from
    // wrapping.
    if (offsets[i] - offsets[i - 1] > static_cast<uint32_t>(kBucketLimit)) return Fault::kBucketSize;
  }
  return Fault::kNone;
}

Fault CheckBucket(const uint8_t* bucket, size_t length) {
  // An empty bucket passes. A final 0 byte means that a search for the end of any record stops
  // inside the bucket.
  return length > 0 && bucket[length - 1] != 0 ? Fault::kRecordEnd : Fault::kNone;
}

namespace {

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void SetStandardWeights(Header& h) {
  // One more than the radix, because digits 1 to radix stand for keys and 0 for no key. Ten digits
  // and length 3 give weights 121, 11, 1.
  const uint32_t radix = static_cast<uint32_t>(KeyRadix(h)) + 1;
  uint32_t w = 1;
  for (int k = kMaxLength - 1; k >= 0; --k) h.Weights[k] = 0;
  for (int k = h.Length - 1; k >= 0; --k) {
    h.Weights[k] = w;
    w *= radix;
  }
}

std::vector<uint8_t> WriteTable(const Header& h, const std::vector<uint32_t>& codes) {
  // Zero filling settles the header bytes not set below and the slots for which codes has no
  // value; surplus codes are dropped.
  std::vector<uint8_t> out(kHeaderSize + h.CodeTableBytes(), 0);
  out[kCodeTableFlagAt] = h.CodeTable ? 1 : 0;
  std::memcpy(out.data() + kNameAt, h.Name, kNameSize);
  out[kNameAt + kNameSize - 1] = 0;
  out[kKeyTypeAt] = static_cast<uint8_t>(h.KeyType);
  out[kLengthAt] = static_cast<uint8_t>(h.Length);
  out[kAutoCommitAt] = h.AutoCommit ? 1 : 0;
  out[kLowKeyAt] = static_cast<uint8_t>(h.LowKey);
  out[kHighKeyAt] = static_cast<uint8_t>(h.HighKey);
  out[kFirstRowAt] = static_cast<uint8_t>(h.FirstRow);
  out[kLastRowAt] = static_cast<uint8_t>(h.LastRow);
  for (int k = 0; k < kMaxLength; ++k) Put32(out.data() + kWeightsAt + 4 * k, h.Weights[k]);
  const size_t slots = h.CodeTableBytes() / 4;
  for (size_t i = 0; i < slots && i < codes.size(); ++i) Put32(out.data() + kHeaderSize + 4 * i, codes[i]);
  return out;
}

std::string PhraseRecord(const std::string& code, const std::string& phrase_gb) {
  std::string r;
  for (char c : code) r += static_cast<char>(static_cast<uint8_t>(c) - kRecordKeyBase);
  // Only the first phrase byte keeps bit 7, which marks where the keys end: code "a" with phrase
  // B0 A1 becomes 32 B0 21 00.
  for (size_t i = 0; i < phrase_gb.size(); ++i)
    r += static_cast<char>(i == 0 ? static_cast<uint8_t>(phrase_gb[i]) | 0x80 : static_cast<uint8_t>(phrase_gb[i]) & 0x7F);
  r += '\0';
  return r;
}

std::vector<uint8_t> WritePhrases(const std::vector<std::vector<std::string>>& buckets) {
  std::vector<uint8_t> out(kIndexBytes, 0);
  for (int b = 0; b < kBuckets; ++b) {
    // The offset is taken before the bucket's records are appended, so an empty bucket shares its
    // offset with the next one. The first is always kIndexBytes.
    Put32(out.data() + 4 * b, static_cast<uint32_t>(out.size()) + kIndexBias);
    if (b < static_cast<int>(buckets.size()))
      for (const std::string& r : buckets[static_cast<size_t>(b)]) out.insert(out.end(), r.begin(), r.end());
  }
  // The extra entry holds the file size and so closes the last bucket.
  Put32(out.data() + 4 * kBuckets, static_cast<uint32_t>(out.size()) + kIndexBias);
  return out;
}

}  // namespace kv::table
