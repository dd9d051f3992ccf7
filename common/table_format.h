// The two files of a table input method, shared by the editor that reads them
// and the builder that writes them: kvinput<letter>.dic (header and code
// table) and kvcizu<letter>.dic (bucket index and phrase records).
//
// A code value is the sum of weight(k) x (key value + 1) over the keys of a
// code: a mixed-radix number in which 0 means "no key", so that the codes
// that begin with a key string lie from its value up to its value plus the
// weight of its last key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::table {

// kvinput<letter>.dic
inline constexpr int kCodeTableFlagAt = 61;
inline constexpr int kNameAt = 62;
inline constexpr int kNameSize = 6;  // NUL-terminated GB2312
inline constexpr int kKeyTypeAt = 68;
inline constexpr int kLengthAt = 69;
inline constexpr int kAutoCommitAt = 70;
inline constexpr int kLowKeyAt = 72;
inline constexpr int kHighKeyAt = 73;
inline constexpr int kFirstRowAt = 74;
inline constexpr int kLastRowAt = 75;
inline constexpr int kWeightsAt = 76;
inline constexpr int kHeaderSize = 108;
inline constexpr int kRowCells = 94;
inline constexpr int kRowBytes = 4 * kRowCells;
inline constexpr int kMaxLength = 8;
inline constexpr int kReadLimit = 27200;  // DictBuffer

enum KeyType : uint8_t { kLetters = 0, kDigits = 1, kLettersAndDigits = 2 };

// kvcizu<letter>.dic
inline constexpr int kIndexEntries = 10000;
inline constexpr int kIndexBytes = 4 * kIndexEntries;
inline constexpr int kBuckets = kIndexEntries - 1;
inline constexpr int kBucketLimit = 500;
// Added to every file offset in the bucket index by the builder, taken off
// by the editor: an index whose entries are plain offsets (or another
// builder's bias) is refused rather than misread.
inline constexpr uint32_t kIndexBias = 0x4B560000;
// Record keys are stored as the key's ASCII value minus this: 0-9 become
// 0x01-0x0A, a-z 0x32-0x4B; the phrase behind starts above 0xA0.
inline constexpr int kRecordKeyBase = 0x2F;

// The key value of a code key, or -1 for a key the type has no value for.
int KeyValue(int key_type, int key);
// The key a value stands for (lower case), inverse of KeyValue.
int KeyOf(int key_type, int value);

// Bucket number 0-9998 of a code.
int PhraseHash(const char* code, int length);

// The header fields, read from the first kHeaderSize bytes.
struct Header {
  bool CodeTable = false;
  char Name[kNameSize] = {};  // always NUL-terminated
  int KeyType = 0;
  int Length = 0;
  bool AutoCommit = false;
  int LowKey = 0, HighKey = 0;
  int FirstRow = 0, LastRow = 0;
  uint32_t Weights[kMaxLength] = {};
  int Rows() const { return LastRow - FirstRow + 1; }
  size_t CodeTableBytes() const { return CodeTable ? static_cast<size_t>(Rows()) * kRowBytes : 0; }
};

// Why a file is refused.
enum class Fault {
  kNone,
  kShort,         // too short for the header, its rows or the bucket index
  kRows,          // rows outside 1-94 or inverted
  kLength,        // code length outside 1-8
  kKeys,          // key type or key range without values
  kWeights,       // weights that make two codes share a value, or overflow
  kIndexOrder,    // bucket index entries decrease
  kIndexOutside,  // bucket index points into the index or past the file
  kBucketSize,    // a bucket longer than kBucketLimit
  kRecordEnd,     // a bucket whose last record has no 0 byte
};
// A short English description, for the builder's messages.
const char* FaultText(Fault f);

// A 32-bit value as both files store them, least significant byte first.
uint32_t Le32(const uint8_t* p);

Header ReadHeader(const uint8_t* bytes);
// Checks a kvinput file of size bytes (all of it in memory).
Fault CheckTable(const uint8_t* bytes, size_t size, Header* header);

// The value of a key string; 0 for a key without value.
uint32_t CodeValue(const Header& h, const char* keys, int n);

// Checks the bucket index (kIndexEntries raw little-endian entries, the bias
// still on) of a phrase file of file_size bytes and takes the bias off into
// offsets.
Fault CheckPhraseIndex(const uint8_t* raw, uint64_t file_size, uint32_t* offsets);
// Checks the records of one bucket.
Fault CheckBucket(const uint8_t* bucket, size_t length);

// --- writing (the builder, and test fixtures) ---------------------------------
// weight(k) = R to the power (length - 1 - k), R one more than the largest
// key value: the smallest weights that keep codes apart.
void SetStandardWeights(Header& h);
// The whole kvinput file: header, then codes (Rows() x 94 values, row by
// row) when the header has a code table.
std::vector<uint8_t> WriteTable(const Header& h, const std::vector<uint32_t>& codes);
// One phrase record: the keys stored, the phrase (GB2312, bit 7 set) in
// 7-bit form with bit 7 on its first byte, the 0 byte.
std::string PhraseRecord(const std::string& code, const std::string& phrase_gb);
// The whole kvcizu file from the records of each bucket (kBuckets lists).
std::vector<uint8_t> WritePhrases(const std::vector<std::vector<std::string>>& buckets);

}  // namespace kv::table
