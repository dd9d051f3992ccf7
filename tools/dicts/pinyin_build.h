// Lays out pinyin.dic: every hanzi under its main reading, further readings
// by how much they are used until the size limit, the v symbol lists, and
// the extra traditional forms under the readings of their simplified hanzi.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lexicon.h"
#include "symbols.h"

namespace kv::dicts {

struct PinyinBuildOptions {
  size_t max_bytes = 27000;
  size_t readings_text_room = 39;  // the code display shows all readings of a character in 39 bytes
  // A further reading used less than this (filing_usage x share, in counts of kHanyuPinlu) stays out:
  // one never met in the count would only push the characters of later tones down the untoned list.
  double min_further_usage = 1;
};

struct PinyinBuildStats {
  int hanzi = 0;
  int level1 = 0;
  int filings = 0;          // hanzi under a reading, all readings counted
  int further_readings = 0; // filings beyond each hanzi's main reading
  int left_out = 0;         // further readings that did not fit
  int groups = 0;           // index entries without the end entry
  int symbols = 0;
  int extra_forms = 0;
  int extra_filings = 0;
  size_t bytes = 0;
};

struct PinyinBuild {
  std::vector<uint8_t> bytes;  // empty on failure, with error set
  PinyinBuildStats stats;
  std::string error;
};

PinyinBuild BuildPinyinDic(const Lexicon& lex, const std::vector<SymbolGroup>& symbols,
                           const PinyinBuildOptions& options);

}  // namespace kv::dicts
