// Reading the packaged sources the dictionaries are made from: the rime
// PinYin and Wubi tables, the Unihan readings and variants, and the list of
// extra traditional forms that the font builder leaves beside the fonts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gbcode.h"
#include "syllable.h"

namespace kv::dicts {

struct WeightedReading {
  Reading reading;
  double weight = 0;  // a share (0-1) for rime tables, a count for kHanyuPinlu
  bool weighted = false;
};

// Single characters of a rime PinYin table with their readings.
using RimeReadings = std::unordered_map<char32_t, std::vector<WeightedReading>>;
// The words a rime PinYin table spells out (those whose characters read otherwise than usual).
using RimeWordReadings = std::unordered_map<std::u32string, std::vector<Reading>>;
using WeightTable = std::unordered_map<std::u32string, double>;

using TraditionalForms = std::unordered_map<char32_t, std::vector<char32_t>>;  // kTraditionalVariant

struct UnihanData {
  std::unordered_map<char32_t, std::vector<WeightedReading>> pinlu;  // counts
  std::unordered_map<char32_t, std::vector<Reading>> xhc;
  std::unordered_map<char32_t, std::vector<Reading>> mandarin;
  TraditionalForms traditional;
  TraditionalForms simplified;  // kSimplifiedVariant
  TraditionalForms semantic;    // kSemanticVariant
};

// The forms a traditional-keyed table may write a simplified character in: its
// kTraditionalVariant forms and their semantic variants (為 and 爲 for 为).
TraditionalForms TraditionalSpellingForms(const UnihanData& unihan);

struct ExtraFormLine {
  GbCode slot = 0;      // row 0xAF
  char32_t traditional = 0;
  GbCode partner = 0;   // the simplified hanzi it stands for
};

struct Sources {
  RimeReadings terra;                                  // toned, shares
  RimeWordReadings terra_words;
  RimeReadings luna;                                   // untoned (tone 1 stored), shares
  std::unordered_map<std::u32string, double> wubi;     // text -> weight (largest of its codes)
  WeightTable essay;                                   // traditional words and characters -> counts
  UnihanData unihan;
  TraditionalForms essay_forms;                        // TraditionalSpellingForms(unihan)
  std::vector<ExtraFormLine> extra_forms;
};

// Where each source lives and which Debian package puts it there.
struct SourcePaths {
  std::string terra = "/usr/share/rime-data/terra_pinyin.dict.yaml";
  std::string luna = "/usr/share/rime-data/luna_pinyin.dict.yaml";
  std::string wubi = "/usr/share/rime-data/wubi86.dict.yaml";
  std::string essay = "/usr/share/rime-data/essay.txt";
  std::string unihan_readings = "/usr/share/unicode/Unihan_Readings.txt.bz2";
  std::string unihan_variants = "/usr/share/unicode/Unihan_Variants.txt.bz2";
  std::string extra_forms;  // optional; empty or missing file means none
};

inline constexpr std::string_view kTerraPackage = "rime-data-terra-pinyin";
inline constexpr std::string_view kLunaPackage = "rime-data-luna-pinyin";
inline constexpr std::string_view kWubiPackage = "rime-data-wubi";
inline constexpr std::string_view kUnihanPackage = "unicode-data";
inline constexpr std::string_view kEssayPackage = "rime-essay";

// Whole file into memory; .bz2 files are unpacked. False with a message on failure.
bool ReadSourceFile(const std::string& path, std::string& out, std::string& error);
// Written beside the target and renamed over it, so a failed run leaves no half file.
bool WriteBuiltFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// Parsers over file contents (tests feed them small texts).
// rime-essay's "text<TAB>weight" lines: its words and characters, in traditional forms, with counts.
WeightTable ParseEssay(std::string_view text);
// The weight of a simplified text in a traditional-keyed table: the sum over every spelling
// of it in the character itself or its traditional forms (at most 256 spellings are tried).
double TraditionalKeyedWeight(const std::u32string& simplified, const WeightTable& table,
                              const TraditionalForms& traditional);
// Every spelling of a simplified text in its characters or their traditional forms, at most 256.
std::vector<std::u32string> TraditionalSpellings(const std::u32string& simplified, const TraditionalForms& traditional);
// Rime "text<TAB>code[<TAB>weight]" lines after the "..." line; toned: codes carry tone digits.
RimeReadings ParseRimeReadings(std::string_view text, bool toned);
// Toned entries of two or more characters; one whose syllables do not match its characters is skipped.
RimeWordReadings ParseRimeWordReadings(std::string_view text);
std::unordered_map<std::u32string, double> ParseRimeWeights(std::string_view text);
void ParseUnihanReadings(std::string_view text, UnihanData& out);
void ParseUnihanVariants(std::string_view text, UnihanData& out);
// Lines "AFxx U+XXXX GGGG"; malformed lines are skipped and counted in *bad.
std::vector<ExtraFormLine> ParseExtraForms(std::string_view text, int* bad);

// Reads every source; a missing one gives nullopt and a message naming the package to install.
std::optional<Sources> LoadSources(const SourcePaths& paths, std::string& error, std::string& notes);

}  // namespace kv::dicts
