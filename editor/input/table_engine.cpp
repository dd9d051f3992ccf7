/*
 * Loads a table method's code file into the caller's dictionary buffer, opens its phrase file, and
 * looks up characters by code, phrases by code and the code of a character. Loading leaves a
 * sorted index of code values, which the exact and prefix searches cut into ranges, while the
 * reverse lookup reads the code table itself. Phrases stay on disk: only their bucket offsets are
 * held in memory, and each lookup reads one bucket. The code table points into the shared buffer,
 * so ForgetCodeTable has to run when that buffer is reused.
 */
#include "input/table_engine.h"

#include <algorithm>
#include <cstring>

#include "input/ime_state.h"

namespace kv {
namespace {

using table::Fault;

uint32_t CodeAt(const TableMethod& t, int slot) { return table::Le32(t.Codes + 4 * slot); }

// A zero code marks a cell without a character and gets no entry. Since the value sits above the
// slot, sorting orders by value first and by slot within equal values. Reserving Found for the
// whole index means no run can make it grow during a lookup.
void BuildValueIndex(TableMethod& t) {
  t.ByValue.clear();
  const int slots = t.Head.CodeTable ? t.Head.Rows() * table::kRowCells : 0;
  for (int s = 0; s < slots; ++s)
    if (const uint32_t v = CodeAt(t, s)) t.ByValue.push_back(static_cast<uint64_t>(v) << 16 | static_cast<uint64_t>(s));
  std::sort(t.ByValue.begin(), t.ByValue.end());
  t.Found.reserve(t.ByValue.size());
}

// The characters whose values lie from low up to (not including) high, in
// row order, until room is filled.
int CollectValues(TableMethod& t, uint64_t low, uint64_t high, uint8_t* out, int room) {
  // The room test also keeps a negative room from turning into a huge size_t below.
  if (!t.Loaded || !t.Head.CodeTable || room < 2) return 0;
  // An entry for value 5 in slot 3 is 0x50003, so searching from 5 << 16 up to 6 << 16 takes in
  // value 5 in every slot.
  const auto first = std::lower_bound(t.ByValue.begin(), t.ByValue.end(), low << 16);
  const auto last = std::lower_bound(first, t.ByValue.end(), high << 16);
  t.Found.clear();
  for (auto it = first; it != last; ++it) t.Found.push_back(static_cast<uint16_t>(*it & 0xFFFF));
  const size_t take = std::min(t.Found.size(), static_cast<size_t>(room / 2));
  // The run is in value order, but the output must hold the lowest slots. When room cuts the run
  // short, this brings those slots to the front so that only they need sorting.
  if (take < t.Found.size()) std::nth_element(t.Found.begin(), t.Found.begin() + static_cast<long>(take), t.Found.end());
  std::sort(t.Found.begin(), t.Found.begin() + static_cast<long>(take));
  for (size_t i = 0; i < take; ++i) {
    const int slot = t.Found[i];
    // With FirstRow 16 and 94 cells to a row, slot 95 is the second cell of row 17 and gives the
    // bytes 0x31 0x22.
    out[2 * i] = static_cast<uint8_t>(t.Head.FirstRow + slot / table::kRowCells + 0x20);
    out[2 * i + 1] = static_cast<uint8_t>(slot % table::kRowCells + 1 + 0x20);
  }
  return static_cast<int>(2 * take);
}

// The phrase file's index and records: kNone when sound.
Fault CheckPhraseFile(TableMethod& t) {
  File& f = *t.PhraseFile;
  const int64_t size = f.Size();
  if (size < table::kIndexBytes) return Fault::kShort;
  std::vector<uint8_t> raw(table::kIndexBytes);
  if (!f.Seek(0) || ReadDictionary(f, raw.data(), table::kIndexBytes) != table::kIndexBytes) return Fault::kShort;
  if (const Fault fault = table::CheckPhraseIndex(raw.data(), static_cast<uint64_t>(size), t.BucketIndex.get());
      fault != Fault::kNone)
    return fault;
  // Index offsets count from the start of the file, while records begins at the first bucket, so
  // from is subtracted to find each bucket in it.
  const uint32_t from = t.BucketIndex[0], to = t.BucketIndex[table::kBuckets];
  std::vector<uint8_t> records(to - from);
  if (!f.Seek(from) || ReadDictionary(f, records.data(), static_cast<long>(records.size())) != static_cast<long>(records.size()))
    return Fault::kShort;
  for (int b = 0; b < table::kBuckets; ++b) {
    const uint32_t at = t.BucketIndex[b] - from;
    if (const Fault fault = table::CheckBucket(records.data() + at, t.BucketIndex[b + 1] - t.BucketIndex[b]);
        fault != Fault::kNone)
      return fault;
  }
  return Fault::kNone;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string TablePath(const std::string& dir, int letter) {
  return dir + "/kvinput" + static_cast<char>(letter) + ".dic";
}
std::string PhrasePath(const std::string& dir, int letter) {
  return dir + "/kvcizu" + static_cast<char>(letter) + ".dic";
}

void ClosePhrases(TableMethod& t) {
  t.PhraseFile.reset();
  t.BucketIndex.reset();
}

// Head keeps its old contents, so Loaded is what tells the lookups that no table is there.
void ForgetCodeTable(TableMethod& t) {
  t.Loaded = false;
  t.Codes = nullptr;
  t.ByValue.clear();
}

TableLoadResult LoadTableFiles(TableMethod& t, Host& m, const std::string& dir, int letter,
                               uint8_t* dict_buffer, int buffer_size) {
  TableLoadResult r;
  r.TablePath = TablePath(dir, letter);
  r.PhrasePath = PhrasePath(dir, letter);
  auto file = m.Open(r.TablePath, OpenFor::kRead, FileMode::kBinary);
  if (!file) return r;
  // Read apart first: a refused file must not overwrite the dictionary in use.
  const int limit = std::min(buffer_size, table::kReadLimit);
  std::vector<uint8_t> bytes(static_cast<size_t>(limit));
  const long got = ReadDictionary(*file, bytes.data(), limit);
  file.reset();
  if (got < 0) return r;
  // Until here the status is still kMissing, which therefore also covers a read error. From here a
  // return without kLoaded means the bytes were read but refused.
  r.Status = TableLoadStatus::kDamaged;
  table::Header head;
  r.TableFault = table::CheckTable(bytes.data(), static_cast<size_t>(got), &head);
  if (r.TableFault != Fault::kNone) return r;

  r.Status = TableLoadStatus::kLoaded;
  // Nothing in t or the buffer changes before this point. Head and Codes must be set before
  // BuildValueIndex, which reads both.
  std::memcpy(dict_buffer, bytes.data(), static_cast<size_t>(got));
  t.Head = head;
  t.Codes = dict_buffer + table::kHeaderSize;
  t.Loaded = true;
  BuildValueIndex(t);

  // The previous method's phrases go even if the new method has no phrase file; otherwise they
  // would be listed for the new codes.
  ClosePhrases(t);
  t.PhraseFile = m.Open(r.PhrasePath, OpenFor::kRead, FileMode::kBinary);
  if (!t.PhraseFile) return r;
  // The deleter keeps a pointer to m, so the host must outlive this block.
  t.BucketIndex = {static_cast<uint32_t*>(m.AllocateMemory(table::kIndexBytes)), MachineBlockFree{&m}};
  if (!t.BucketIndex) {
    t.PhraseFile.reset();
    r.Phrases = PhraseStatus::kNoMemory;
    return r;
  }
  r.PhraseFault = CheckPhraseFile(t);
  if (r.PhraseFault != Fault::kNone) {
    ClosePhrases(t);
    r.Phrases = PhraseStatus::kDamaged;
    return r;
  }
  r.Phrases = PhraseStatus::kOpen;
  return r;
}

// A value of 0 means the keys form no code. Values are widened to 64 bits, so value + 1 cannot
// wrap.
int ExactCharacters(TableMethod& t, const char* keys, int n, uint8_t* out, int room) {
  const uint64_t value = table::CodeValue(t.Head, keys, n);
  return value ? CollectValues(t, value, value + 1, out, room) : 0;
}

// Keys still to come can add less than the weight of the last key typed. With weights 2500, 50 and
// 1, key digits 3 and 2 give 7600, and the codes beginning with them lie from 7600 up to 7649.
int PrefixCharacters(TableMethod& t, const char* keys, int n, uint8_t* out, int room) {
  if (n < 1 || n > t.Head.Length) return 0;
  const uint64_t value = table::CodeValue(t.Head, keys, n);
  return value ? CollectValues(t, value, value + t.Head.Weights[n - 1], out, room) : 0;
}

int ReadPhrases(TableMethod& t, const char* code, int bucket, int length, uint8_t* out, int room) {
  if (!t.PhraseFile || !t.BucketIndex || bucket < 0 || bucket >= table::kBuckets || length < 1) return 0;
  // The index was checked when loaded; the file is read again for each
  // lookup, so what comes back is bounded by what was read.
  const uint32_t size = std::min<uint32_t>(t.BucketIndex[bucket + 1] - t.BucketIndex[bucket], table::kBucketLimit);
  if (!t.PhraseFile->Seek(t.BucketIndex[bucket])) return 0;
  const long got = ReadDictionary(*t.PhraseFile, t.Bucket, size);
  if (got <= 0) return 0;
  const uint8_t* b = t.Bucket;
  int written = 0;
  for (long p = 0; p < got;) {
    // A record is the code's key bytes, the phrase and a zero. Asking for a byte above 0xA0 right
    // behind the code makes sure the phrase starts there.
    bool match = p + length < got && b[p + length] > 0xA0;
    for (int k = 0; match && k < length; ++k)
      match = b[p + k] == static_cast<uint8_t>(static_cast<uint8_t>(code[k]) - table::kRecordKeyBase);
    long end = p;
    while (end < got && b[end] != 0) ++end;
    if (match) {
      const long phrase = end - (p + length);
      // A phrase is never cut: the first one that does not fit ends the listing, even if a later
      // one would.
      if (written + phrase > room) break;
      std::memcpy(out + written, b + p + length, static_cast<size_t>(phrase));
      written += static_cast<int>(phrase);
    }
    p = end + 1;
  }
  return written;
}

bool TableCovers(const TableMethod& t, int row) {
  return t.Loaded && t.Head.CodeTable && row >= t.Head.FirstRow && row <= t.Head.LastRow;
}

// Takes the value apart by the weights, first key first. With weights 2500, 50 and 1, 7600 gives
// digit 3 with 100 left, then digit 2 with 0 left, so the code has two keys. Digits count from 1,
// hence the - 1 before KeyOf.
std::string TableCodeOf(const TableMethod& t, int row, int index) {
  const table::Header& h = t.Head;
  if (!TableCovers(t, row) || index < 0 || index >= table::kRowCells) return "";
  uint32_t value = CodeAt(t, (row - h.FirstRow) * table::kRowCells + index);
  std::string keys;
  for (int k = 0; k < h.Length && value != 0; ++k) {
    const uint32_t d = value / h.Weights[k];
    value %= h.Weights[k];
    const int key = table::KeyOf(h.KeyType, static_cast<int>(d) - 1);
    // A value no key string gives has no code to show.
    if (d < 1 || key < h.LowKey || key > h.HighKey) return "";
    keys += Lower(static_cast<char>(key));
  }
  return keys;
}

}  // namespace kv
