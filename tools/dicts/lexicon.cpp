#include "lexicon.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

namespace kv::dicts {

const LexChar* Lexicon::Find(GbCode c) const {
  auto it = std::lower_bound(chars.begin(), chars.end(), c, [](const LexChar& a, GbCode b) { return a.gb < b; });
  return it != chars.end() && it->gb == c ? &*it : nullptr;
}

namespace {

bool Contains(const std::vector<Reading>& v, Reading r) { return std::find(v.begin(), v.end(), r) != v.end(); }

template <typename Map, typename Key>
const typename Map::mapped_type* Lookup(const Map& m, const Key& k) {
  auto it = m.find(k);
  return it == m.end() ? nullptr : &it->second;
}

// A rime table's readings of one character as shares; readings without a
// percentage split what the weighted ones leave.
std::map<Reading, double> RimeShares(const std::vector<WeightedReading>& list) {
  std::map<Reading, double> out;
  double weighted = 0;
  int unweighted = 0;
  for (const auto& w : list) {
    if (w.weighted) weighted += w.weight;
    else ++unweighted;
  }
  double rest = unweighted ? std::max(1.0 - weighted, 0.0) / unweighted : 0;
  for (const auto& w : list) out[w.reading] += w.weighted ? w.weight : rest;
  return out;
}

// Untoned rime shares (luna) carried over to the toned readings that spell alike.
std::map<Reading, double> UntonedShares(const std::vector<WeightedReading>& list, const std::vector<Reading>& toned) {
  std::map<Reading, double> out;
  for (const auto& [r, share] : RimeShares(list)) {
    std::vector<Reading> same;
    for (Reading t : toned) {
      if (t.initial == r.initial && t.Final() == r.Final()) same.push_back(t);
    }
    for (Reading t : same) out[t] += share / same.size();
  }
  return out;
}

struct ReadingModel {
  std::vector<Reading> listed;  // by a modern dictionary
  std::vector<Reading> allowed;
  std::map<Reading, double> share;
};

ReadingModel ModelReadings(char32_t u, const Sources& s) {
  const UnihanData& uh = s.unihan;
  ReadingModel m;
  const auto* pinlu = Lookup(uh.pinlu, u);
  const auto* xhc = Lookup(uh.xhc, u);
  const auto* mandarin = Lookup(uh.mandarin, u);
  std::vector<Reading> listed;  // in a modern dictionary
  if (xhc) listed = *xhc;
  if (mandarin) {
    for (Reading r : *mandarin) {
      if (!Contains(listed, r)) listed.push_back(r);
    }
  }
  double pinlu_total = 0;
  if (pinlu) {
    for (const auto& w : *pinlu) pinlu_total += w.weight;
  }
  m.allowed = listed;
  m.listed = listed;
  if (pinlu) {
    for (const auto& w : *pinlu) {
      // A neutral tone counted in running text is filed only when a dictionary lists it or it dominates.
      bool neutral_only_in_use = w.reading.Tone() == 5 && !Contains(listed, w.reading);
      if (neutral_only_in_use && w.weight < 0.2 * pinlu_total) continue;
      if (!Contains(m.allowed, w.reading)) m.allowed.push_back(w.reading);
    }
  }
  // The rime tables are keyed by traditional characters: a simplified character reads as its traditional forms.
  std::vector<char32_t> forms;
  if (const auto* trad = Lookup(uh.traditional, u)) forms = *trad;
  if (forms.empty()) forms.push_back(u);
  if (m.allowed.empty()) {
    for (char32_t f : forms) {
      if (const auto* t = Lookup(s.terra, f)) {
        for (const auto& w : *t) {
          if (!Contains(m.allowed, w.reading)) m.allowed.push_back(w.reading);
        }
      }
    }
  }
  if (m.allowed.empty()) return m;

  if (pinlu && pinlu_total > 0) {
    for (const auto& w : *pinlu) m.share[w.reading] += w.weight / pinlu_total;
    for (Reading r : m.allowed) {
      if (!m.share.count(r)) m.share[r] = 0.5 / pinlu_total;  // listed but not met in the count
    }
  } else {
    int with_data = 0;
    std::map<Reading, double> sum;
    for (char32_t f : forms) {
      std::map<Reading, double> d;
      const auto* t = Lookup(s.terra, f);
      bool terra_weighted = false;
      if (t) {
        for (const auto& w : *t) terra_weighted = terra_weighted || w.weighted;
      }
      const auto* l = Lookup(s.luna, f);
      if (t && (terra_weighted || !l)) d = RimeShares(*t);
      else if (l) d = UntonedShares(*l, m.allowed);
      if (d.empty()) continue;
      ++with_data;
      for (const auto& [r, v] : d) sum[r] += v;
    }
    size_t n = m.allowed.size();
    for (Reading r : m.allowed) {
      bool main_reading = mandarin && !mandarin->empty() ? mandarin->front() == r : r == m.allowed.front();
      if (with_data) m.share[r] = std::max(sum[r] / with_data, 0.01);
      else m.share[r] = n == 1 ? 1.0 : main_reading ? 0.7 : 0.3 / static_cast<double>(n - 1);
    }
  }
  double total = 0;
  for (Reading r : m.allowed) total += m.share[r];
  for (Reading r : m.allowed) m.share[r] /= total;
  return m;
}

struct SourceTotals {
  double essay = 1;  // all counts of rime-essay
  double wubi = 1;   // all weights of Wubi's words
};

SourceTotals TotalsOf(const Sources& s) {
  SourceTotals t{0, 0};
  for (const auto& [text, count] : s.essay) t.essay += count;
  for (const auto& [text, weight] : s.wubi) t.wubi += text.size() > 1 ? weight : 0;
  t.essay = std::max(t.essay, 1.0);
  t.wubi = std::max(t.wubi, 1.0);
  return t;
}

// rime-essay counts words in running text, Wubi's table weighs them by the web: each alone
// misses words the other knows well, so a word's share is the geometric mean of its shares
// in both, and a word only one of them lists counts at a tenth of its share there (吃饭,
// which rime-essay writes 喫飯, would be worth next to nothing as if used once in a billion).
double WordShare(const std::u32string& text, const Sources& s, const SourceTotals& totals) {
  auto wubi = s.wubi.find(text);
  const double essay_share = TraditionalKeyedWeight(text, s.essay, s.essay_forms) / totals.essay;
  const double wubi_share = wubi == s.wubi.end() ? 0 : wubi->second / totals.wubi;
  if (essay_share <= 0 || wubi_share <= 0) return (essay_share + wubi_share) / 10;
  return std::sqrt(essay_share * wubi_share);
}

// The simplified words the association dictionary may offer: Wubi's, and rime-essay's where each
// traditional character has one simplified form (or is one).
std::vector<std::u32string> WordVocabulary(const Sources& s, const GbTable& gb) {
  std::unordered_set<std::u32string> seen;
  std::vector<std::u32string> out;
  auto add = [&](const std::u32string& text) {
    if (text.size() < 2 || seen.count(text)) return;
    for (char32_t u : text) {
      GbCode c = gb.ToGb(u);
      if (!IsLevel1(c) && !IsLevel2(c)) return;
    }
    seen.insert(text);
    out.push_back(text);
  };
  for (const auto& [text, weight] : s.wubi) add(text);
  for (const auto& [text, weight] : s.essay) {
    std::u32string simple;
    for (char32_t t : text) {
      const auto* forms = Lookup(s.unihan.simplified, t);
      std::vector<char32_t> others;
      if (forms) {
        for (char32_t f : *forms) {
          if (f != t) others.push_back(f);
        }
      }
      if (others.size() > 1 || (others.size() == 1 && forms->size() > 1)) {
        simple.clear();  // 乾 is 乾 or 干: no telling which
        break;
      }
      simple += others.empty() ? t : others[0];
    }
    if (!simple.empty()) add(simple);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The PinYin table's reading of the word in one of its traditional spellings, else each
// character's main reading.
std::vector<Reading> WordReadings(const std::u32string& text, const std::vector<GbCode>& chars, const Lexicon& lex,
                                  const Sources& s) {
  for (const std::u32string& spelling : TraditionalSpellings(text, s.essay_forms)) {
    if (const auto* r = Lookup(s.terra_words, spelling)) return *r;
  }
  std::vector<Reading> out;
  for (GbCode c : chars) out.push_back(lex.Find(c)->readings.front().reading);
  return out;
}

// How often each hanzi stands in the running text rime-essay counts: the counts of
// its words, once per character they hold, a traditional character counting for
// each simplified hanzi it may stand for in equal parts.
std::unordered_map<char32_t, double> EssayCharacterCounts(const Sources& s, const GbTable& gb) {
  std::unordered_map<char32_t, double> in_text;
  for (const auto& [text, count] : s.essay) {
    for (char32_t t : text) in_text[t] += count;
  }
  auto spellings = [&](char32_t u) {
    std::vector<char32_t> out{u};
    if (const auto* forms = Lookup(s.essay_forms, u)) out.insert(out.end(), forms->begin(), forms->end());
    return out;
  };
  std::unordered_map<char32_t, int> claimed;
  for (GbCode c : gb.Hanzi()) {
    for (char32_t t : spellings(gb.ToUnicode(c))) ++claimed[t];
  }
  std::unordered_map<char32_t, double> out;
  for (GbCode c : gb.Hanzi()) {
    const char32_t u = gb.ToUnicode(c);
    for (char32_t t : spellings(u)) {
      if (auto it = in_text.find(t); it != in_text.end()) out[u] += it->second / claimed[t];
    }
  }
  return out;
}

// The line that brings the logs of another source onto the logs of kHanyuPinlu,
// fitted over the hanzi both count.
struct ScaleFit {
  double a = 0, b = 1;
  double operator()(double x) const { return a + b * std::log(x); }
};

ScaleFit FitToPinlu(const std::vector<std::pair<double, double>>& pairs) {  // other, pinlu
  ScaleFit f;
  if (pairs.size() <= 10) return f;
  double mx = 0, my = 0;
  for (auto [x, y] : pairs) mx += std::log(x), my += std::log(y);
  mx /= pairs.size();
  my /= pairs.size();
  double sxy = 0, sxx = 0;
  for (auto [x, y] : pairs) {
    sxy += (std::log(x) - mx) * (std::log(y) - my);
    sxx += (std::log(x) - mx) * (std::log(x) - mx);
  }
  f.b = sxx > 0 ? sxy / sxx : 1;
  f.a = my - f.b * mx;
  return f;
}

}  // namespace

Lexicon BuildLexicon(const Sources& s, const GbTable& gb, std::string& error) {
  Lexicon lex;
  // Usage: the counts of kHanyuPinlu, the web weights of the Wubi table and the
  // counts in rime-essay's words, the latter two brought onto kHanyuPinlu's scale,
  // blended in logs 2:2:1 (the essay's share chosen by measurement: more of it
  // puts its own vocabulary's slant on the order).
  auto wubi_weight = [&](char32_t u) {
    auto it = s.wubi.find(std::u32string(1, u));
    return it == s.wubi.end() ? 0.0 : it->second;
  };
  auto pinlu_count = [&](char32_t u) {
    double t = 0;
    if (const auto* p = Lookup(s.unihan.pinlu, u)) {
      for (const auto& w : *p) t += w.weight;
    }
    return t;
  };
  const auto essay_counts = EssayCharacterCounts(s, gb);
  auto essay_count = [&](char32_t u) {
    auto it = essay_counts.find(u);
    return it == essay_counts.end() ? 0.0 : it->second;
  };
  std::vector<std::pair<double, double>> wubi_pairs, essay_pairs;
  for (GbCode c : gb.Hanzi()) {
    char32_t u = gb.ToUnicode(c);
    double p = pinlu_count(u);
    if (p <= 0) continue;
    if (double w = wubi_weight(u); w > 0) wubi_pairs.emplace_back(w, p);
    if (double e = essay_count(u); e > 0) essay_pairs.emplace_back(e, p);
  }
  const ScaleFit wubi_fit = FitToPinlu(wubi_pairs), essay_fit = FitToPinlu(essay_pairs);
  std::vector<std::string> unread;
  for (GbCode c : gb.Hanzi()) {
    char32_t u = gb.ToUnicode(c);
    LexChar lc;
    lc.gb = c;
    double w = wubi_weight(u), p = pinlu_count(u), e = essay_count(u);
    // Not counted: as rare as the rarest.
    const double by_wubi = w > 0 ? wubi_fit(w) : std::min(wubi_fit.a, 0.0);
    const double by_essay = e > 0 ? essay_fit(e) : std::min(essay_fit.a, 0.0);
    // kHanyuPinlu counts every character met at least 8 times: one it lacks is rarer than that.
    lc.filing_usage = std::exp(p > 0 ? 0.5 * std::log(p) + 0.5 * by_wubi : std::min(by_wubi, std::log(8.0)));
    lc.usage = std::exp(p > 0 ? 0.4 * std::log(p) + 0.4 * by_wubi + 0.2 * by_essay
                              : std::min((2 * by_wubi + by_essay) / 3, std::log(8.0)));
    ReadingModel m = ModelReadings(u, s);
    for (Reading r : m.allowed) lc.readings.push_back({r, m.share[r]});
    std::stable_sort(lc.readings.begin(), lc.readings.end(),
                     [](const ShareReading& x, const ShareReading& y) { return x.share > y.share; });
    // A neutral tone that only running speech gives (便宜 pianyi) is never the main reading.
    auto listed = std::find_if(lc.readings.begin(), lc.readings.end(),
                               [&](const ShareReading& r) { return Contains(m.listed, r.reading); });
    if (listed != lc.readings.end()) std::rotate(lc.readings.begin(), listed, listed + 1);
    if (lc.readings.empty()) unread.push_back(gb.Utf8(c));
    lex.chars.push_back(std::move(lc));
  }
  if (!unread.empty()) {
    error = std::to_string(unread.size()) + " hanzi have no reading in any source:";
    for (size_t i = 0; i < unread.size() && i < 20; ++i) error += " " + unread[i];
    lex.chars.clear();
    return lex;
  }
  std::vector<GbCode> slots;
  for (const ExtraFormLine& e : s.extra_forms) {
    if (!lex.Find(e.partner) || std::find(slots.begin(), slots.end(), e.slot) != slots.end()) continue;
    slots.push_back(e.slot);
    LexExtra x{e.slot, e.partner, {}};
    if (const auto* t = Lookup(s.terra, e.traditional)) {
      for (const auto& w : *t) x.readings.push_back(w.reading);
    }
    lex.extras.push_back(std::move(x));
  }
  const SourceTotals totals = TotalsOf(s);
  for (LexChar& c : lex.chars) {
    c.alone = TraditionalKeyedWeight(std::u32string(1, gb.ToUnicode(c.gb)), s.essay, s.essay_forms) / totals.essay;
  }
  for (const std::u32string& text : WordVocabulary(s, gb)) {
    LexWord w;
    for (char32_t u : text) w.chars.push_back(gb.ToGb(u));
    w.weight = WordShare(text, s, totals);
    w.readings = WordReadings(text, w.chars, lex, s);
    lex.words.push_back(std::move(w));
  }
  std::sort(lex.words.begin(), lex.words.end(), [](const LexWord& x, const LexWord& y) {
    return x.weight != y.weight ? x.weight > y.weight : x.chars < y.chars;
  });
  return lex;
}

}  // namespace kv::dicts
