/*
 * Builds the bytes of one input method's code table and phrase file from parsed sources and usage
 * counts. Builder gathers the codes of characters and words, picks one stored code for each
 * character, may derive further words, finds the range of keys, and then writes and checks both
 * files. The steps hand their results on through Builder's members, so their order in Run matters,
 * and the first error ends the build. MostUsed stands apart and only ranks hanzi by usage.
 */
#include "table_build.h"

#include <algorithm>
#include <map>
#include <set>

#include "common/table_format.h"

namespace kv::tables {
namespace {

using dicts::GbCode;
namespace table = kv::table;

constexpr int kFirstRow = 16, kLastRow = 87;  // the hanzi of GB2312
constexpr double kDominantShare = 0.9;        // a reading that spells a character in words
constexpr size_t kWarnings = 10;

bool IsHanzi(GbCode c) { return dicts::IsLevel1(c) || dicts::IsLevel2(c); }

std::string GbBytes(GbCode c) { return {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)}; }

// A character's code as one of its sources gives it.
struct CharCode {
  std::string code;
  std::string syllable;  // the reading before joining, for spelling words
  double weight = 0;
  // Says how weight may be used: a kCount can be compared with the essay's usage, a kShare only
  // with the other codes of the same character.
  SourceEntry::Weight kind = SourceEntry::kNone;
};

struct Candidate {
  std::string code;
  std::string text;  // GB2312
  double weight = 0;
  // Decides only which of the statistics the record counts in.
  bool is_char = false;
};

// Good for one Run, which moves the result out. The options, input and table are held by reference
// and must outlive the object.
class Builder {
 public:
  Builder(const MethodOptions& o, const BuildInput& in, const dicts::GbTable& gb) : o_(o), in_(in), gb_(gb) {}

  // Collect fills word_texts_ and ChooseCodes fills spelling_, both of which DeriveWords needs.
  // KeyRange follows so that derived words widen the range too, and WriteTable precedes
  // WritePhrases because it fills by_code_.
  BuildResult Run() {
    Collect();
    ChooseCodes();
    if (o_.derive_words) DeriveWords();
    if (!KeyRange()) {
      r_.error = "no code uses a key of the method";
      // A member is not moved by a plain return, so the move is spelled out.
      return std::move(r_);
    }
    WriteTable();
    if (!r_.error.empty()) return std::move(r_);
    WritePhrases();
    if (r_.error.empty()) Check();
    return std::move(r_);
  }

 private:
  // The keys of usage were simplified when they were loaded, so text has to be simplified as well
  // to be found.
  double Usage(const std::u32string& text) const {
    auto it = in_.usage.find(text);
    return it == in_.usage.end() ? 0 : it->second;
  }

  // The source's code spelled in the method's keys, cut to its length, or
  // "" when a key has no value in the method.
  std::string MethodCode(const std::string& source, std::string* syllable) const {
    // Blanks and apostrophes separate syllables, and several in a row count as one. With initials
    // set and PinYin kept, "zhong guo" gives "zg".
    std::vector<std::string> syllables(1);
    for (char c : source) {
      if (c == ' ' || c == '\'') {
        if (!syllables.back().empty()) syllables.emplace_back();
        continue;
      }
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (o_.strip_digits && c >= '0' && c <= '9') continue;
      // Letters are already lower case here, so a capital in map_from matches nothing.
      if (const size_t at = o_.map_from.find(c); at != std::string::npos && at < o_.map_to.size()) c = o_.map_to[at];
      syllables.back() += c;
    }
    // A separator at the end, as DeriveWords leaves one, opens an empty syllable that would spoil
    // the count of syllables below.
    if (syllables.back().empty()) syllables.pop_back();
    std::string code;
    for (const std::string& s : syllables) {
      const std::string spelled = Romanise(s, o_.romanise);
      code += o_.initials ? spelled.substr(0, 1) : spelled;
    }
    // The reading is handed back before it is romanised, and only when the code is a single
    // syllable.
    if (syllable) *syllable = syllables.size() == 1 ? syllables[0] : "";
    // Works on the joined code: abcd becomes ad, while codes of one or two keys stay whole.
    if (o_.first_last && code.size() > 2) code = std::string{code.front(), code.back()};
    // The cut comes before the key check, so a foreign key beyond the length does not cost the
    // entry.
    if (static_cast<int>(code.size()) > o_.length) code.resize(static_cast<size_t>(o_.length));
    for (char c : code)
      if (!KeyAllowed(c)) return "";
    return code;
  }

  bool KeyAllowed(char c) const {
    if (c >= 'A' && c <= 'Z') return false;
    if (table::KeyValue(o_.key_type, static_cast<uint8_t>(c)) < 0 || c < '0' || c > 'z') return false;
    // A low_key of 0 means that no range was given.
    if (o_.low_key && (c < o_.low_key || c > o_.high_key)) return false;
    return true;
  }

  // Counts every skipped entry but describes only the first kWarnings. The text must not be empty,
  // and Collect drops empty ones earlier.
  void Skip(const SourceEntry& e) {
    ++r_.stats.skipped;
    if (r_.warnings.size() < kWarnings)
      r_.warnings.push_back("entry " + dicts::EncodeUtf8(e.text[0]) + (e.text.size() > 1 ? "..." : "") + " \"" +
                            e.code + "\": keys outside the method");
  }

  void Collect() {
    std::map<GbCode, size_t> first_source;
    for (size_t s = 0; s < in_.sources.size(); ++s) {
      for (const SourceEntry& e : in_.sources[s]) {
        if (e.text.size() == 1) {
          const GbCode c = gb_.ToGb(e.text[0]);
          // Single characters are not simplified as words are; one that has no hanzi code is
          // passed over without a warning.
          if (!IsHanzi(c)) continue;
          // A character's codes come from the first source that lists it.
          auto [it, added] = first_source.emplace(c, s);
          // The character belongs to the first source that lists it even if none of its codes
          // there can be used.
          if (it->second != s) continue;
          std::string syllable;
          const std::string code = MethodCode(e.code, &syllable);
          if (code.empty()) {
            Skip(e);
            continue;
          }
          chars_[c].push_back({code, syllable, e.weight, e.kind});
        } else if (o_.words) {
          const std::u32string simple = Simplify(e.text, in_.simplified);
          std::string text;
          for (char32_t u : simple) {
            const GbCode c = gb_.ToGb(u);
            if (!dicts::IsGbCode(c)) {
              // One character without a GB code rejects the whole word; the empty text is the mark
              // tested after the loop.
              text.clear();
              break;
            }
            text += GbBytes(c);
          }
          if (text.empty()) continue;
          const std::string code = MethodCode(e.code, nullptr);
          if (code.empty()) {
            Skip(e);
            continue;
          }
          // A share says nothing about how a word compares with other words, so the usage of its
          // simplified text is taken instead.
          const double w = e.kind == SourceEntry::kCount ? e.weight : Usage(simple);
          double& slot = words_[{code, text}];
          // Entries that fold to the same code and text keep the greatest weight, not the sum.
          slot = std::max(slot, w);
          word_texts_.insert(text);
        }
      }
    }
  }

  // The stored code of each character and its weight; the other codes stay
  // as alternatives.
  void ChooseCodes() {
    for (auto& [c, codes] : chars_) {
      const double usage = Usage(std::u32string(1, gb_.ToUnicode(c)));
      double weight = usage;
      for (const CharCode& k : codes)
        if (k.kind == SourceEntry::kCount) weight = std::max(weight, k.weight);
      char_weight_[c] = weight;
      auto score = [&](const CharCode& k) { return k.kind == SourceEntry::kShare ? k.weight : k.kind == SourceEntry::kCount ? k.weight : 0; };
      // codes has at least one element, because Collect creates the entry only to add a code.
      const CharCode* best = &codes.front();
      for (const CharCode& k : codes) {
        const bool longer = k.code.size() > best->code.size(), same = k.code.size() == best->code.size();
        const bool heavier = score(k) > score(*best);
        // Length decides first and weight breaks ties, or the reverse with by_weight. Of ab at 5
        // and abc at 1, abc is stored by default and ab with by_weight. On a full tie the earlier
        // code stays.
        if (o_.by_weight ? (heavier || (score(k) == score(*best) && longer)) : (longer || (same && heavier))) best = &k;
      }
      stored_[c] = best->code;
      for (const CharCode& k : codes)
        if (k.code != best->code) alternates_[c].insert(k.code);
      // The reading that spells the character inside words.
      double total = 0, top = 0;
      const CharCode* reading = nullptr;
      std::set<std::string> readings;
      for (const CharCode& k : codes) {
        if (k.syllable.empty()) continue;
        readings.insert(k.syllable);
        total += score(k);
        if (!reading || score(k) > top) reading = &k, top = score(k);
      }
      // A single reading is enough whatever its weight. Otherwise the top one needs its share:
      // weights 95 and 5 give 0.95 and settle it, 60 and 40 leave the character without a
      // spelling, and no word containing it is derived.
      if (reading && (readings.size() == 1 || (total > 0 && top / total >= kDominantShare)))
        spelling_[c] = reading->syllable;
    }
  }

  // Words of the essay that the sources do not list, spelled through the
  // readings of their characters.
  void DeriveWords() {
    for (const auto& [text, usage] : in_.usage) {
      if (text.size() < 2 || usage <= 0) continue;
      std::string gb_text, spelled;
      bool ok = true;
      for (char32_t u : text) {
        const GbCode c = gb_.ToGb(u);
        auto it = spelling_.find(c);
        if (!IsHanzi(c) || it == spelling_.end()) {
          ok = false;
          break;
        }
        gb_text += GbBytes(c);
        // The blank keeps the syllables apart, so that MethodCode can romanise them or take their
        // initials one by one.
        spelled += it->second + " ";
      }
      // A word that a source lists keeps the codes given there.
      if (!ok || word_texts_.count(gb_text)) continue;
      const std::string code = MethodCode(spelled, nullptr);
      if (code.empty()) continue;
      words_[{code, gb_text}] = usage;
      ++r_.stats.derived_words;
    }
  }

  bool KeyRange() {
    if (o_.low_key) {
      low_ = o_.low_key;
      high_ = o_.high_key;
      return true;
    }
    // Starts as an empty range, low above high, so that the test at the end fails when no code
    // widens it.
    low_ = 0x7F;
    high_ = 0;
    auto widen = [&](const std::string& code) {
      for (char c : code) low_ = std::min<int>(low_, c), high_ = std::max<int>(high_, c);
    };
    // In a method of phrases only, the characters' codes are not written and must not widen the
    // range.
    if (o_.code_table) {
      for (const auto& [c, code] : stored_) widen(code);
      for (const auto& [c, codes] : alternates_)
        for (const std::string& code : codes) widen(code);
    }
    for (const auto& [key, w] : words_) widen(key.first);
    return low_ <= high_;
  }

  // Whether the largest code of the method's keys and length fits 32 bits.
  bool CodesFit() const {
    // If the greater key value is 25, the radix is 27: six keys reach 387420488 and fit, seven
    // reach 10460353202 and do not.
    const uint64_t radix = static_cast<uint64_t>(std::max(table::KeyValue(o_.key_type, low_), table::KeyValue(o_.key_type, high_))) + 2;
    uint64_t largest = 1;
    for (int k = 0; k < o_.length; ++k) largest *= radix;
    return largest - 1 <= UINT32_MAX;
  }

  void WriteTable() {
    if (o_.code_table && !CodesFit()) {
      r_.error = "codes of " + std::to_string(o_.length) + " keys from " + static_cast<char>(low_) + " to " +
                 static_cast<char>(high_) + " do not fit 32 bits: give a shorter --length";
      return;
    }
    table::Header h;
    h.CodeTable = o_.code_table;
    o_.name.copy(h.Name, table::kNameSize - 1);
    h.KeyType = o_.key_type;
    h.Length = o_.length;
    h.AutoCommit = o_.auto_commit;
    h.LowKey = low_;
    h.HighKey = high_;
    h.FirstRow = kFirstRow;
    h.LastRow = kLastRow;
    table::SetStandardWeights(h);
    header_ = h;
    // Cells of characters without a code stay 0.
    std::vector<uint32_t> codes(static_cast<size_t>(h.Rows()) * table::kRowCells);
    // Without a code table the loop runs over an empty map, so the table is still written but with
    // no codes, and by_code_ stays empty.
    for (const auto& [c, code] : o_.code_table ? stored_ : std::map<GbCode, std::string>{}) {
      // Code 0xB0A1 is row 16, position 1, and lands at index 0; 0xB1A1 starts the next row at
      // kRowCells.
      const int row = dicts::GbRow(c) - 0xA0, pos = dicts::GbCell(c) - 0xA0;
      codes[static_cast<size_t>((row - kFirstRow) * table::kRowCells + pos - 1)] =
          table::CodeValue(h, code.data(), static_cast<int>(code.size()));
      ++r_.stats.chars_covered;
      by_code_[code].push_back(c);
    }
    r_.table = table::WriteTable(h, codes);
    r_.stats.table_bytes = r_.table.size();
  }

  void WritePhrases() {
    std::map<std::string, std::vector<Candidate>> filed;
    // Keeps characters out of a phrases-only method; by_code_ is empty then already.
    if (!o_.code_table) alternates_.clear();
    for (const auto& [c, codes] : alternates_)
      for (const std::string& code : codes) filed[code].push_back({code, GbBytes(c), char_weight_[c], true});
    for (const auto& [key, w] : words_) filed[key.first].push_back({key.first, key.second, w, false});
    // A code several characters share lists them by use, not by row.
    for (const auto& [code, chars] : by_code_)
      if (chars.size() > 1 && !filed.count(code)) filed[code];
    std::vector<std::vector<Candidate>> buckets(table::kBuckets);
    for (auto& [code, list] : filed) {
      // A code that has a list also gets the characters stored under it. A character alone on its
      // code needs no record, as the table holds it.
      if (by_code_.count(code))
        for (GbCode c : by_code_[code]) list.push_back({code, GbBytes(c), char_weight_[c], true});
      auto& bucket = buckets[static_cast<size_t>(table::PhraseHash(code.data(), static_cast<int>(code.size())))];
      bucket.insert(bucket.end(), list.begin(), list.end());
    }
    std::vector<std::vector<std::string>> records(table::kBuckets);
    for (size_t b = 0; b < buckets.size(); ++b) {
      auto& list = buckets[b];
      // A bucket mixes all codes of one hash, so the heaviest candidates go first and the lightest
      // are lost when it fills up. Equal weights keep their order by code.
      std::stable_sort(list.begin(), list.end(), [](const Candidate& x, const Candidate& y) { return x.weight > y.weight; });
      int used = 0;
      for (const Candidate& k : list) {
        std::string record = table::PhraseRecord(k.code, k.text);
        if (used + static_cast<int>(record.size()) > table::kBucketLimit) {
          ++(k.is_char ? r_.stats.dropped_chars : r_.stats.dropped_words);
          // Goes on instead of stopping, since a shorter record may still fit: with a limit of 100
          // and 95 used, 7 bytes are dropped but a later 4 go in.
          continue;
        }
        used += static_cast<int>(record.size());
        ++(k.is_char ? r_.stats.char_records : r_.stats.word_records);
        records[b].push_back(std::move(record));
      }
      r_.stats.longest_bucket = std::max(r_.stats.longest_bucket, used);
    }
    r_.stats.records = r_.stats.char_records + r_.stats.word_records;
    // Leaves phrases empty, which main takes to mean no phrase file. That is an error only when
    // there is no code table either.
    if (r_.stats.records == 0) {
      if (!o_.code_table) r_.error = "a method of phrases only without any phrase";
      return;
    }
    r_.phrases = table::WritePhrases(records);
    r_.stats.phrase_bytes = r_.phrases.size();
  }

  // What the editor would refuse is not written.
  void Check() {
    const table::Fault f = table::CheckTable(r_.table.data(), r_.table.size(), nullptr);
    if (f != table::Fault::kNone || r_.table.size() > static_cast<size_t>(table::kReadLimit)) {
      r_.error = std::string("the code table does not pass the editor's checks: ") + table::FaultText(f);
      return;
    }
    if (r_.phrases.empty()) return;
    std::vector<uint32_t> offsets(table::kIndexEntries);
    table::Fault p = table::CheckPhraseIndex(r_.phrases.data(), r_.phrases.size(), offsets.data());
    // Runs only if the index passed. The last bucket ends at offsets[kBuckets], so kIndexEntries
    // must be greater than kBuckets.
    for (int b = 0; b < table::kBuckets && p == table::Fault::kNone; ++b)
      p = table::CheckBucket(r_.phrases.data() + offsets[static_cast<size_t>(b)], offsets[static_cast<size_t>(b) + 1] - offsets[static_cast<size_t>(b)]);
    if (p != table::Fault::kNone) r_.error = std::string("the phrase file does not pass the editor's checks: ") + table::FaultText(p);
  }

  const MethodOptions& o_;
  const BuildInput& in_;
  const dicts::GbTable& gb_;
  BuildResult r_;
  std::map<GbCode, std::vector<CharCode>> chars_;
  std::map<GbCode, std::string> stored_;
  std::map<GbCode, std::set<std::string>> alternates_;
  std::map<GbCode, double> char_weight_;
  // Has no entry for a character whose reading is in doubt.
  std::map<GbCode, std::string> spelling_;
  // Keyed by code and GB2312 text, so a word can stand under several codes.
  std::map<std::pair<std::string, std::string>, double> words_;
  std::set<std::string> word_texts_;
  // Filled by WriteTable, each list in GB2312 order because stored_ is sorted.
  std::map<std::string, std::vector<GbCode>> by_code_;
  table::Header header_;
  int low_ = 0, high_ = 0;
};

}  // namespace

BuildResult BuildMethod(const MethodOptions& options, const BuildInput& input, const dicts::GbTable& gb) {
  return Builder(options, input, gb).Run();
}

// Characters without usage rank as 0 and keep the order of gb.Hanzi(), so they fill the end of the
// list. The result is shorter than n only when there are fewer hanzi.
std::vector<dicts::GbCode> MostUsed(const Frequencies& usage, const dicts::GbTable& gb, size_t n) {
  std::vector<std::pair<double, GbCode>> ranked;
  for (GbCode c : gb.Hanzi()) {
    auto it = usage.find(std::u32string(1, gb.ToUnicode(c)));
    ranked.emplace_back(it == usage.end() ? 0 : it->second, c);
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<GbCode> out;
  for (size_t i = 0; i < ranked.size() && i < n; ++i) out.push_back(ranked[i].second);
  return out;
}

}  // namespace kv::tables
