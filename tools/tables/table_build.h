// One table method made from its sources: the code of every GB2312 hanzi
// (kvinput<letter>.dic) and the phrases (kvcizu<letter>.dic).
//
// Each hanzi keeps one code in the code table, the longest its sources give
// (or the most used, for methods that spell readings). Its other codes, the
// words, and the characters of codes that several characters share go into
// the phrase file in order of use, so that the editor lists them before what
// the code table gives.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "gbcode.h"
#include "romanise.h"
#include "table_sources.h"

namespace kv::tables {

struct MethodOptions {
  int letter = 0;
  std::string name;  // GB2312, at most 5 bytes
  int key_type = 0;  // table::KeyType
  int length = 4;
  bool auto_commit = false;
  bool code_table = true;  // false: phrases only
  int low_key = 0, high_key = 0;  // 0: the lowest and highest key the codes use
  bool by_weight = false;         // the stored code is the most used, not the longest
  std::string map_from, map_to;   // keys of the sources turned into the method's keys
  bool strip_digits = false;      // tone digits of syllables
  bool initials = false;          // a code is the first letters of its syllables
  Romanisation romanise = Romanisation::kPinYin;  // PinYin syllables respelled
  bool first_last = false;        // a code is the first and last key of the source's
  bool words = true;
  bool derive_words = false;      // essay words spelled through their characters' readings
};

struct BuildInput {
  std::vector<std::vector<SourceEntry>> sources;  // a character's codes come from the first that lists it
  Frequencies usage;                              // simplified text -> use
  std::unordered_map<char32_t, char32_t> simplified;
};

struct BuildStats {
  int chars_covered = 0;         // hanzi with a code in the code table
  int records = 0, word_records = 0, char_records = 0;
  int dropped_words = 0, dropped_chars = 0;  // lowest-weighted, from overfull buckets
  int skipped = 0;               // entries with keys outside the method
  int derived_words = 0;
  int longest_bucket = 0;
  size_t table_bytes = 0, phrase_bytes = 0;
};

struct BuildResult {
  std::vector<uint8_t> table, phrases;  // phrases empty when there are none
  BuildStats stats;
  std::vector<std::string> warnings;    // the first skipped entries, named
  std::string error;                    // set when nothing was built
};

BuildResult BuildMethod(const MethodOptions& options, const BuildInput& input, const dicts::GbTable& gb);

// The n most used GB2312 hanzi, most used first.
std::vector<dicts::GbCode> MostUsed(const Frequencies& usage, const dicts::GbTable& gb, size_t n);

}  // namespace kv::tables
