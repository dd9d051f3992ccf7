// Lays out kavorlx.dic: for each level-1 hanzi the characters that most often
// follow it, then its most frequent longer words, the data bytes spread over
// the keys by how common each key character is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lexicon.h"

namespace kv::dicts {

struct AssocBuildOptions {
  // Left short of the 65,500 bytes at which AddLX stops, so users can teach it words.
  size_t data_bytes = 64000;
  double spread = 0.6;      // a key's share grows with its usage to this power
  size_t key_bytes = 600;   // no list longer than this
  size_t max_phrase_chars = 8;
};

struct AssocBuildStats {
  int keys_with_list = 0;
  int singles = 0;
  int phrases = 0;
  size_t longest_list = 0;
  int top_words = 0;          // the most frequent two-character words with a level-1 first hanzi, up to 10,000
  int top_words_offered = 0;  // of those, how many the lists hold
  size_t data_bytes = 0;
  size_t file_bytes = 0;
};

struct AssocBuild {
  std::vector<uint8_t> bytes;
  AssocBuildStats stats;
  std::string error;
};

AssocBuild BuildAssocDic(const Lexicon& lex, const AssocBuildOptions& options);

}  // namespace kv::dicts
