// The engine of the table input methods: a method's code table (held in the
// shared dictionary buffer) and its phrase file (kept open, with its bucket
// index in memory, while the method is loaded). It knows the files and the
// lookups; the key handling on the BottomLine is table_method.cpp's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/table_format.h"
#include "platform/host.h"

namespace kv {

// Gives a block back to the machine it came from.
struct MachineBlockFree {
  Host* Owner = nullptr;
  void operator()(void* block) const {
    if (Owner) Owner->FreeMemory(block);
  }
};

struct TableMethod {
  bool Loaded = false;  // the header and code table below are in DictBuffer
  table::Header Head;
  const uint8_t* Codes = nullptr;  // the code table inside DictBuffer
  // Every coded character as value << 16 | slot, sorted: the characters of
  // a code, and of every code that begins with it, are one run.
  std::vector<uint64_t> ByValue;
  std::vector<uint16_t> Found;  // slots of a run, sorted back into row order

  std::unique_ptr<File> PhraseFile;
  std::unique_ptr<uint32_t[], MachineBlockFree> BucketIndex;  // kIndexEntries file offsets
  uint8_t Bucket[table::kBucketLimit] = {};
};

enum class TableLoadStatus { kLoaded, kMissing, kDamaged };
enum class PhraseStatus { kNone, kOpen, kNoMemory, kDamaged };

struct TableLoadResult {
  TableLoadStatus Status = TableLoadStatus::kMissing;
  table::Fault TableFault = table::Fault::kNone;  // kDamaged: why
  PhraseStatus Phrases = PhraseStatus::kNone;
  table::Fault PhraseFault = table::Fault::kNone;
  std::string TablePath, PhrasePath;
};

std::string TablePath(const std::string& dir, int letter);
std::string PhrasePath(const std::string& dir, int letter);

// Loads kvinput<letter>.dic into dict_buffer (kDictBufferSize bytes) and
// opens kvcizu<letter>.dic. A missing or damaged code file leaves the buffer
// and the method loaded before as they were; a damaged phrase file only
// switches the phrases off.
TableLoadResult LoadTableFiles(TableMethod& t, Host& m, const std::string& dir, int letter,
                               uint8_t* dict_buffer, int buffer_size);
// Marks the code table gone (the buffer was given to another dictionary);
// the phrase file stays open until the next method is loaded.
void ForgetCodeTable(TableMethod& t);
void ClosePhrases(TableMethod& t);

// The characters whose code is exactly the keys typed, in row and position
// order, as 7-bit pairs into out (at most room bytes): the bytes written.
int ExactCharacters(TableMethod& t, const char* keys, int n, uint8_t* out, int room);
// The characters whose code begins with the keys, in row and position order,
// until room is filled.
int PrefixCharacters(TableMethod& t, const char* keys, int n, uint8_t* out, int room);
// The phrases filed under exactly the code, concatenated in file order into
// out (at most room bytes, whole phrases only): the bytes written.
int ReadPhrases(TableMethod& t, const char* code, int bucket, int length, uint8_t* out, int room);
// Whether GetCode shows a code for characters of row (1-94).
bool TableCovers(const TableMethod& t, int row);
// The key string of the character at row (1-94) and index (0-93); empty
// without a code table, outside its rows and for a character without code.
std::string TableCodeOf(const TableMethod& t, int row, int index);

}  // namespace kv
