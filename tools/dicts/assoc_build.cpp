#include "assoc_build.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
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
  bool taken = false;
  bool Phrase() const { return chars.size() > 1; }
  size_t Bytes() const { return 2 * chars.size(); }
};

struct KeyPlan {
  GbCode key = 0;
  double usage = 0;
  std::vector<Unit> units;  // by value, heaviest first, once sorted
  size_t capacity = 0;      // bytes of all units, at most key_bytes
  double share = 0;         // how strongly the key draws on the data bytes
  size_t used = 0;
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
    if (k >= 0) keys[k].key = c.gb, keys[k].usage = c.usage;
  }
  for (const LexWord& w : lex.words) {
    const bool read = w.readings.size() == w.chars.size();
    const int k = AssocKey(w.chars[0]);
    if (k < 0 || w.chars.size() > options.max_phrase_chars) continue;
    Unit u{std::vector<GbCode>(w.chars.begin() + 1, w.chars.end()), w.weight, w.weight, {}, {}};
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
        p.units.push_back(Unit{{c}, weight, -1, MainReading(lex, p.key), MainReading(lex, c)});
      }
    }
  }
}

double Value(const Unit& u, const AssocBuildOptions& options) {
  return u.Phrase() ? u.weight * options.phrase_value : u.weight;
}

void SortUnitsByValue(const AssocBuildOptions& options, std::vector<KeyPlan>& keys) {
  for (KeyPlan& p : keys) {
    std::stable_sort(p.units.begin(), p.units.end(), [&](const Unit& a, const Unit& b) {
      if (Value(a, options) != Value(b, options)) return Value(a, options) > Value(b, options);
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
      // Single characters come first in the file, each kind by value.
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

// Water-filling: each key gets lambda x share bytes, or all its units' bytes when fewer.
double BytesPerShare(const AssocBuildOptions& options, std::vector<KeyPlan>& keys) {
  for (KeyPlan& p : keys) {
    size_t all = 0;
    for (const Unit& u : p.units) all += u.Bytes();
    p.capacity = std::min(all, options.key_bytes);
    p.share = std::pow(std::max(p.usage, 1e-9), options.spread);
  }
  auto planned = [&](double lambda) {
    double sum = 0;
    for (const KeyPlan& p : keys) sum += std::min<double>(p.capacity, lambda * p.share);
    return sum;
  };
  double lo = 0, hi = 1;
  while (planned(hi) < options.data_bytes && hi < 1e30) hi *= 2;
  for (int i = 0; i < 100; ++i) {
    double mid = (lo + hi) / 2;
    (planned(mid) < options.data_bytes ? lo : hi) = mid;
  }
  return lo;
}

// Each key takes its most valuable units that fit its bytes; returns the bytes taken.
size_t TakeUnitsWithinShares(double lambda, std::vector<KeyPlan>& keys) {
  size_t total = 0;
  for (KeyPlan& p : keys) {
    const size_t budget = static_cast<size_t>(std::min<double>(p.capacity, lambda * p.share));
    for (Unit& u : p.units) {
      if (p.used + u.Bytes() <= budget) {
        u.taken = true;
        p.used += u.Bytes();
      }
    }
    total += p.used;
  }
  return total;
}

// What rounding left goes to the most common keys first.
size_t TakeUnitsWithLeftoverBytes(const AssocBuildOptions& options, size_t total, std::vector<KeyPlan>& keys) {
  std::vector<size_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a].usage > keys[b].usage; });
  for (size_t k : order) {
    KeyPlan& p = keys[k];
    for (Unit& u : p.units) {
      if (total >= options.data_bytes) return total;
      if (u.taken || p.used + u.Bytes() > options.key_bytes || total + u.Bytes() > options.data_bytes) continue;
      u.taken = true;
      p.used += u.Bytes();
      total += u.Bytes();
    }
  }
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
  SortUnitsByValue(options, keys);
  if (options.pinyin) {
    out.stats.homophone_losers = DropHomophoneLosers(*options.pinyin, options.homophone_ratio, keys);
  }
  size_t total = TakeUnitsWithinShares(BytesPerShare(options, keys), keys);
  total = TakeUnitsWithLeftoverBytes(options, total, keys);
  out.bytes = LayOutAssocFile(keys, total, out.stats);
  CountTopWordsOffered(lex, keys, out.stats);
  out.stats.data_bytes = total;
  out.stats.file_bytes = out.bytes.size();
  return out;
}

}  // namespace kv::dicts
