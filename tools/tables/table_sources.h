// Reading the tables a method is made from: rime dictionaries (*.dict.yaml:
// text, code and maybe a weight, columns as their header names them), plain
// "code TAB text TAB weight" files, one field of the Unihan database, the
// essay of word frequencies and the simplified forms of traditional text.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sources.h"

namespace kv::tables {

struct SourceEntry {
  std::u32string text;
  std::string code;        // as the source spells it (syllables may be apart)
  double weight = 0;
  enum Weight { kNone, kCount, kShare } kind = kNone;  // kShare: a percentage of the text's use, as 0-1
};

// Rime "*.dict.yaml": the entries after the "..." line.
std::vector<SourceEntry> ParseRime(std::string_view text);
// "code TAB text [TAB weight]" lines; '#' starts a comment line.
std::vector<SourceEntry> ParsePlain(std::string_view text);
// Lines "U+XXXX TAB field TAB values" of a Unihan file: one entry for each
// blank-separated value of the field.
std::vector<SourceEntry> ParseUnihanField(std::string_view text, std::string_view field);

// Text -> its weight, from an essay ("text TAB weight" lines).
using Frequencies = dicts::WeightTable;
using dicts::ParseEssay;
// kSimplifiedVariant of Unihan_Variants: traditional -> simplified.
std::unordered_map<char32_t, char32_t> ParseSimplified(std::string_view text);
// The text with each character replaced by its simplified form.
std::u32string Simplify(const std::u32string& text, const std::unordered_map<char32_t, char32_t>& simplified);

}  // namespace kv::tables
