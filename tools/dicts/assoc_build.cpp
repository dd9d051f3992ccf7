#include "assoc_build.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace kv::dicts {

namespace {

// One unit of a key's list: a following character, or the rest of a phrase.
struct Unit {
  std::vector<GbCode> chars;  // behind the key
  double weight = 0;          // how often the key and these characters stand together
  double source_weight = -1;  // of the word it comes from (-1: it follows across words only)
  Reading key_reading, next_reading;  // as that word reads them
  bool two_character_word = false;    // the key and the character are a word of the list
  double value = 0;                   // what taking it is worth (ValueUnits)
  std::vector<size_t> ahead;          // heavier units of the key that come first in a list holding it
  bool taken = false;
  bool Phrase() const { return chars.size() > 1; }
  size_t Bytes() const { return 2 * chars.size(); }
};

struct KeyPlan {
  GbCode key = 0;
  std::vector<Unit> units;  // heaviest first, once sorted
  size_t used = 0;          // bytes taken
};

constexpr char kHead[] = "Kavori association dictionary\r\n\x1A";

uint32_t PairKey(GbCode a, GbCode b) { return static_cast<uint32_t>(a) << 16 | b; }

Reading MainReading(const Lexicon& lex, GbCode c) {
  const LexChar* lc = lex.Find(c);
  return lc && !lc->readings.empty() ? lc->readings.front().reading : Reading{};
}

// Every level-1 hanzi as a key, with the words it begins: a two-character word gives
// the following character, a longer one a phrase.
std::vector<KeyPlan> UnitsFromWords(const Lexicon& lex, const AssocBuildOptions& options) {
  std::vector<KeyPlan> keys(kAssocKeys);
  for (const LexChar& c : lex.chars) {
    int k = AssocKey(c.gb);
    if (k >= 0) keys[k].key = c.gb;
  }
  for (const LexWord& w : lex.words) {
    const bool read = w.readings.size() == w.chars.size();
    const int k = AssocKey(w.chars[0]);
    if (k < 0 || w.chars.size() > options.max_phrase_chars) continue;
    Unit u;
    u.chars.assign(w.chars.begin() + 1, w.chars.end());
    u.weight = u.source_weight = w.weight;
    u.key_reading = read ? w.readings[0] : MainReading(lex, w.chars[0]);
    u.next_reading = read ? w.readings[1] : MainReading(lex, w.chars[1]);
    u.two_character_word = w.chars.size() == 2;
    keys[k].units.push_back(std::move(u));
  }
  return keys;
}

// The characters that begin the most used words (的 是 在, 文 of 文件) may follow
// any key that ends words: the chance of the pair is that of a word ending in
// the key times that of the next word beginning with the character (words
// drawn independently).
void AddNextWordFollowers(const Lexicon& lex, const AssocBuildOptions& options, std::vector<KeyPlan>& keys) {
  if (options.next_word_chars == 0) return;
  double total = 0;
  std::unordered_map<GbCode, double> starting;
  std::vector<double> ending(kAssocKeys, 0);
  for (const LexChar& c : lex.chars) {
    total += c.alone;
    starting[c.gb] += c.alone;
    if (int k = AssocKey(c.gb); k >= 0) ending[k] += c.alone;
  }
  for (const LexWord& w : lex.words) {
    total += w.weight;
    starting[w.chars.front()] += w.weight;
    if (int k = AssocKey(w.chars.back()); k >= 0) ending[k] += w.weight;
  }
  if (total <= 0) return;
  std::vector<std::pair<double, GbCode>> starters;
  for (auto [c, weight] : starting) {
    if (weight > 0) starters.push_back({weight, c});
  }
  std::sort(starters.begin(), starters.end(), std::greater<>());
  starters.resize(std::min(starters.size(), options.next_word_chars));
  for (KeyPlan& p : keys) {
    const int k = AssocKey(p.key);
    if (k < 0 || ending[k] <= 0) continue;
    std::unordered_map<GbCode, size_t> singles;
    for (size_t i = 0; i < p.units.size(); ++i) {
      if (!p.units[i].Phrase()) singles[p.units[i].chars[0]] = i;
    }
    for (auto [start, c] : starters) {
      const double weight = ending[k] * start / total;
      if (auto it = singles.find(c); it != singles.end()) {
        p.units[it->second].weight += weight;
      } else {
        Unit u;
        u.chars = {c};
        u.weight = weight;
        u.key_reading = MainReading(lex, p.key);
        u.next_reading = MainReading(lex, c);
        p.units.push_back(std::move(u));
      }
    }
  }
}

// Heaviest first: the order of the file, in which the editor meets them.
void SortUnitsByWeight(std::vector<KeyPlan>& keys) {
  for (KeyPlan& p : keys) {
    std::stable_sort(p.units.begin(), p.units.end(), [](const Unit& a, const Unit& b) {
      if (a.weight != b.weight) return a.weight > b.weight;
      return a.chars < b.chars;
    });
  }
}

// The editor lists two-syllable items in the order of their first character in
// the first syllable's list, then in the order of that character's list (single
// characters before phrases). An item that stands there ahead of a two-character
// word used homophone_ratio times as often, under the spelling that word is
// read with, is removed. Returns how many were.
int DropHomophoneLosers(const PinyinDic& pinyin, double ratio, std::vector<KeyPlan>& keys) {
  std::unordered_map<GbCode, std::vector<std::string>> spellings;  // toneless, each once
  for (size_t e = 0; e < pinyin.Entries().size(); ++e) {
    const std::string s = TypedSpelling(pinyin.Entries()[e].reading);
    for (GbCode c : pinyin.Group(e)) {
      auto& list = spellings[c];
      if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
    }
  }
  std::map<std::string, std::unordered_map<GbCode, size_t>> rank;  // place in the first syllable's list
  auto rank_in = [&](const std::string& s) -> const std::unordered_map<GbCode, size_t>& {
    auto [it, fresh] = rank.try_emplace(s);
    if (fresh) {
      auto list = pinyin.Candidates(s, false);
      for (size_t i = 0; i < list.size(); ++i) it->second.emplace(list[i], i);
    }
    return it->second;
  };
  struct Item {
    size_t first_place, place_in_key;
    Unit* unit;
    bool contender;  // a two-character word read with this spelling
  };
  std::map<std::pair<std::string, std::string>, std::vector<Item>> at;
  for (KeyPlan& p : keys) {
    if (!p.key) continue;
    int singles_before = 0;
    for (size_t i = 0; i < p.units.size(); ++i) {
      Unit& u = p.units[i];
      // Single characters come first in the file, each kind by weight.
      const size_t place = u.Phrase() ? p.units.size() + i : static_cast<size_t>(singles_before++);
      const std::string own1 = TypedSpelling(u.key_reading), own2 = TypedSpelling(u.next_reading);
      for (const std::string& s1 : spellings[p.key]) {
        const auto& ranks = rank_in(s1);
        auto r = ranks.find(p.key);
        if (r == ranks.end()) continue;
        for (const std::string& s2 : spellings[u.chars[0]]) {
          const bool contender = u.two_character_word && s1 == own1 && s2 == own2;
          at[{s1, s2}].push_back({r->second, place, &u, contender});
        }
      }
    }
  }
  int dropped = 0;
  std::vector<Unit*> losers;
  for (auto& [spelling, items] : at) {
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      return a.first_place != b.first_place ? a.first_place < b.first_place : a.place_in_key < b.place_in_key;
    });
    double heaviest_after = 0;
    for (size_t i = items.size(); i-- > 0;) {
      if (heaviest_after > 0 && items[i].unit->weight * ratio <= heaviest_after) losers.push_back(items[i].unit);
      if (items[i].contender) heaviest_after = std::max(heaviest_after, items[i].unit->weight);
    }
  }
  std::sort(losers.begin(), losers.end(), std::less<>());
  losers.erase(std::unique(losers.begin(), losers.end()), losers.end());
  for (KeyPlan& p : keys) {
    const size_t before = p.units.size();
    std::erase_if(p.units,
                  [&](const Unit& u) { return std::binary_search(losers.begin(), losers.end(), &u, std::less<>()); });
    dropped += static_cast<int>(before - p.units.size());
  }
  return dropped;
}

// The lists the editor shows for a typed syllable, toneless (zhong) and toned
// (zhong1): for each hanzi the lists it is in, and for each list the character
// it shows first when no association brings another forward.
class SyllableLists {
 public:
  explicit SyllableLists(const PinyinDic& pinyin) {
    std::set<std::string> spellings;
    for (size_t e = 0; e < pinyin.Entries().size(); ++e) {
      const Reading r = pinyin.Entries()[e].reading;
      if (r.initial == kInitialV) continue;
      spellings.insert(TypedSpelling(r));
      Add(pinyin.Group(e), true);
    }
    for (const std::string& typed : spellings) Add(pinyin.Candidates(typed, false), false);
  }
  const std::vector<int>& ListsOf(GbCode c) const {
    static const std::vector<int> none;
    auto it = lists_of_.find(c);
    return it == lists_of_.end() ? none : it->second;
  }
  GbCode First(int list) const { return first_[list]; }
  bool Toned(int list) const { return toned_[list]; }

 private:
  void Add(const std::vector<GbCode>& list, bool toned) {
    const int id = static_cast<int>(first_.size());
    first_.push_back(list.empty() ? 0 : list.front());
    toned_.push_back(toned);
    for (GbCode c : list) {
      if (IsLevel1(c) || IsLevel2(c)) lists_of_[c].push_back(id);
    }
  }
  std::unordered_map<GbCode, std::vector<int>> lists_of_;
  std::vector<GbCode> first_;
  std::vector<bool> toned_;
};

// What taking a unit is worth. A two-character word is offered by the two-syllable
// entry: its weight. After the key, the editor puts first in a syllable's list the
// first single character of the key's list that the syllable's list holds, so a
// unit is worth something there only where it is the first of the key's units:
// in a toneless list, how much more often it follows the key than the character
// that list shows first anyway (nothing when it is that character); in a toned
// list its whole weight, since a toned list is a slice of the dictionary in memory
// and keeps in front whatever an association brought there last. A unit behind
// another of the same list needs that one taken too, or it would come first in its
// place. A phrase is worth phrase_value of its weight, whatever its length: it
// saves typing all its syllables. Without the PinYin lists a unit is worth its weight.
void ValueUnits(const SyllableLists* lists, const AssocBuildOptions& options, std::vector<KeyPlan>& keys) {
  for (KeyPlan& p : keys) {
    std::unordered_map<GbCode, double> follows;
    for (const Unit& u : p.units) {
      if (!u.Phrase()) follows.emplace(u.chars[0], u.weight);
    }
    std::unordered_map<int, size_t> first_unit;  // list -> the unit that comes first in it
    for (size_t i = 0; i < p.units.size(); ++i) {
      Unit& u = p.units[i];
      if (u.Phrase() || !lists) {
        u.value = u.weight * (u.Phrase() ? options.phrase_value : 1);
        continue;
      }
      u.value = u.two_character_word ? u.source_weight : 0;
      for (int list : lists->ListsOf(u.chars[0])) {
        auto [at, fresh] = first_unit.try_emplace(list, i);
        if (!fresh) {
          if (std::find(u.ahead.begin(), u.ahead.end(), at->second) == u.ahead.end()) u.ahead.push_back(at->second);
        } else if (lists->Toned(list)) {
          u.value += u.weight;
        } else if (const GbCode shown = lists->First(list); shown != u.chars[0]) {
          auto f = follows.find(shown);
          u.value += std::max(0.0, u.weight - (f == follows.end() ? 0 : f->second));
        }
      }
    }
  }
}

// A unit and the untaken units that must come with it.
std::vector<size_t> WithUnitsAhead(const KeyPlan& p, size_t i) {
  std::vector<size_t> out;
  std::vector<size_t> todo{i};
  while (!todo.empty()) {
    const size_t j = todo.back();
    todo.pop_back();
    if (p.units[j].taken || std::find(out.begin(), out.end(), j) != out.end()) continue;
    out.push_back(j);
    todo.insert(todo.end(), p.units[j].ahead.begin(), p.units[j].ahead.end());
  }
  return out;
}

// The most valuable units of all keys take the data bytes, each with the units it
// needs ahead of it, no list growing beyond key_bytes. Every key takes its most
// valuable unit first: the word weights lean to the web's vocabulary, and a common
// character of everyday words (吃) would otherwise be left with no list at all.
// Returns the bytes taken.
size_t TakeMostValuableUnits(const AssocBuildOptions& options, std::vector<KeyPlan>& keys) {
  struct Candidate {
    double value;
    size_t key, unit;
  };
  std::vector<Candidate> all;
  for (size_t k = 0; k < keys.size(); ++k) {
    for (size_t i = 0; i < keys[k].units.size(); ++i) {
      if (keys[k].units[i].value > 0) all.push_back({keys[k].units[i].value, k, i});
    }
  }
  std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) { return a.value > b.value; });
  size_t total = 0;
  auto take = [&](const Candidate& c) {
    KeyPlan& p = keys[c.key];
    const std::vector<size_t> units = WithUnitsAhead(p, c.unit);
    size_t bytes = 0;
    for (size_t j : units) bytes += p.units[j].Bytes();
    if (bytes == 0 || p.used + bytes > options.key_bytes || total + bytes > options.data_bytes) return;
    for (size_t j : units) p.units[j].taken = true;
    p.used += bytes;
    total += bytes;
  };
  for (const Candidate& c : all) {
    if (keys[c.key].used == 0) take(c);
  }
  for (const Candidate& c : all) take(c);
  return total;
}

std::vector<uint8_t> LayOutAssocFile(const std::vector<KeyPlan>& keys, size_t data_bytes, AssocBuildStats& st) {
  std::vector<uint8_t> bytes(kAssocDataAt + data_bytes, 0);
  std::memcpy(bytes.data(), kHead, sizeof kHead - 1);
  size_t at = kAssocDataAt;
  auto put_index = [&](size_t k) {
    size_t units = (at - kAssocDataAt) / 2;
    bytes[kAssocHeadBytes + 2 * k] = static_cast<uint8_t>(units & 0xFF);
    bytes[kAssocHeadBytes + 2 * k + 1] = static_cast<uint8_t>(units >> 8);
  };
  for (size_t k = 0; k < kAssocKeys; ++k) {
    put_index(k);
    size_t begin = at;
    for (bool phrases : {false, true}) {
      for (const Unit& u : keys[k].units) {
        if (!u.taken || u.Phrase() != phrases) continue;
        for (size_t j = 0; j < u.chars.size(); ++j) {
          uint8_t b1 = GbRow(u.chars[j]) & 0x7F;
          if (j == 0 && phrases) b1 |= 0x80;
          bytes[at++] = b1;
          bytes[at++] = GbCell(u.chars[j]) & 0x7F;
        }
        ++(phrases ? st.phrases : st.singles);
        st.next_word_singles += !phrases && u.source_weight < 0;
      }
    }
    st.keys_with_list += at > begin;
    st.longest_list = std::max(st.longest_list, at - begin);
  }
  put_index(kAssocKeys);
  return bytes;
}

void CountTopWordsOffered(const Lexicon& lex, const std::vector<KeyPlan>& keys, AssocBuildStats& st) {
  std::unordered_map<uint32_t, bool> offered;
  for (const KeyPlan& p : keys) {
    for (const Unit& u : p.units) {
      if (!u.Phrase() && u.taken) offered[PairKey(p.key, u.chars[0])] = true;
    }
  }
  for (const LexWord& w : lex.words) {
    if (st.top_words == 10000) break;
    if (w.chars.size() != 2 || AssocKey(w.chars[0]) < 0) continue;
    ++st.top_words;
    st.top_words_offered += offered.count(PairKey(w.chars[0], w.chars[1])) > 0;
  }
}

}  // namespace

AssocBuild BuildAssocDic(const Lexicon& lex, const AssocBuildOptions& options) {
  AssocBuild out;
  std::vector<KeyPlan> keys = UnitsFromWords(lex, options);
  AddNextWordFollowers(lex, options, keys);
  SortUnitsByWeight(keys);
  std::optional<SyllableLists> lists;
  if (options.pinyin) {
    out.stats.homophone_losers = DropHomophoneLosers(*options.pinyin, options.homophone_ratio, keys);
    lists.emplace(*options.pinyin);
  }
  ValueUnits(lists ? &*lists : nullptr, options, keys);
  const size_t total = TakeMostValuableUnits(options, keys);
  out.bytes = LayOutAssocFile(keys, total, out.stats);
  CountTopWordsOffered(lex, keys, out.stats);
  out.stats.data_bytes = total;
  out.stats.file_bytes = out.bytes.size();
  return out;
}

}  // namespace kv::dicts
