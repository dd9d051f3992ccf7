// Lays out kavorlx.dic: for each level-1 hanzi the characters that most often
// follow it (inside words, and as the next word), then its most frequent
// longer words, the data bytes going to the units worth most to the user
// over all keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dict_reader.h"
#include "lexicon.h"

namespace kv::dicts {

struct AssocBuildOptions {
  // Left short of the 65,500 bytes at which AddLX stops, so users can teach it words.
  size_t data_bytes = 64400;
  size_t key_bytes = 600;   // no list longer than this
  size_t max_phrase_chars = 8;
  // How many of the characters that begin the most used words (的 是 在 as words of their
  // own, 文 of 文件) may follow a key across a word boundary; 0: followers come from inside
  // words only.
  size_t next_word_chars = 1000;
  // Phrases weigh this much against following characters when the bytes are filled.
  double phrase_value = 1;
  // With the PinYin dictionary the editor will use, a two-syllable item that the editor
  // would show ahead of a two-character word used at least homophone_ratio times as
  // often, under that word's spelling, is left out.
  const PinyinDic* pinyin = nullptr;
  double homophone_ratio = 2.5;
};

struct AssocBuildStats {
  int keys_with_list = 0;
  int singles = 0;
  int phrases = 0;
  int next_word_singles = 0;  // following characters that come from across a word boundary only
  int homophone_losers = 0;   // items left out for a heavier homophone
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
