// What the dictionaries are made of, in GB2312 terms: every hanzi with its
// usage and the shares of its readings, the extra traditional forms, and the
// words with their weights. Built from the packaged sources.
#pragma once

#include <string>
#include <vector>

#include "gbcode.h"
#include "sources.h"
#include "syllable.h"

namespace kv::dicts {

struct ShareReading {
  Reading reading;
  double share = 0;  // of the character's use, 0-1
};

struct LexChar {
  GbCode gb = 0;
  double usage = 0;                     // relative frequency in modern simplified text
  std::vector<ShareReading> readings;   // most used first: readings[0] is always filed
  double alone = 0;                     // share of rime-essay's counts that it has as a word of its own
  // Usage by kHanyuPinlu and Wubi alone, the scale of the floor for further readings.
  double filing_usage = 0;
};

struct LexExtra {
  GbCode slot = 0;     // row 0xAF
  GbCode partner = 0;  // simplified hanzi it belongs to
  std::vector<Reading> readings;  // the traditional character's own readings, maybe none known
};

struct LexWord {
  std::vector<GbCode> chars;  // two or more hanzi
  double weight = 0;
  std::vector<Reading> readings;  // one a character, as the word is read
};

struct Lexicon {
  std::vector<LexChar> chars;  // every GB2312 hanzi, in code order
  std::vector<LexExtra> extras;
  std::vector<LexWord> words;  // heaviest first
  const LexChar* Find(GbCode c) const;
};

// Words: Wubi's vocabulary and rime-essay's words that turn into simplified characters one way
// only, weighted by the geometric mean of their shares in rime-essay (summed over their
// traditional spellings) and in Wubi's table; read as the PinYin table spells them, else each
// character by its main reading.
// Fails (empty chars, message in error) when a hanzi ends up with no reading.
Lexicon BuildLexicon(const Sources& sources, const GbTable& gb, std::string& error);

}  // namespace kv::dicts
