#include "assoc_build.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_set>

#include "dict_reader.h"

namespace kv::dicts {

namespace {

struct Candidate {
  const LexWord* word;
  size_t bytes;  // the word less its key character
};

struct KeyPlan {
  std::vector<Candidate> candidates;  // heaviest first
  std::vector<bool> taken;
  size_t used = 0;
  size_t capacity = 0;
  double weight = 0;
  double usage = 0;
};

constexpr char kHead[] = "Kavori association dictionary\r\n\x1A";

}  // namespace

AssocBuild BuildAssocDic(const Lexicon& lex, const AssocBuildOptions& options) {
  AssocBuild out;
  std::vector<KeyPlan> keys(kAssocKeys);
  for (const LexChar& c : lex.chars) {
    int k = AssocKey(c.gb);
    if (k >= 0) keys[k].usage = c.usage;
  }
  for (const LexWord& w : lex.words) {  // heaviest first
    int k = AssocKey(w.chars[0]);
    if (k < 0 || w.chars.size() > options.max_phrase_chars) continue;
    keys[k].candidates.push_back({&w, 2 * (w.chars.size() - 1)});
  }
  for (KeyPlan& p : keys) {
    p.taken.assign(p.candidates.size(), false);
    size_t all = 0;
    for (const Candidate& c : p.candidates) all += c.bytes;
    p.capacity = std::min(all, options.key_bytes);
    p.weight = std::pow(std::max(p.usage, 1e-9), options.spread);
  }
  // Water-filling: each key gets lambda x weight bytes, or its capacity when smaller.
  auto planned = [&](double lambda) {
    double sum = 0;
    for (const KeyPlan& p : keys) sum += std::min<double>(p.capacity, lambda * p.weight);
    return sum;
  };
  double lo = 0, hi = 1;
  while (planned(hi) < options.data_bytes && hi < 1e30) hi *= 2;
  for (int i = 0; i < 100; ++i) {
    double mid = (lo + hi) / 2;
    (planned(mid) < options.data_bytes ? lo : hi) = mid;
  }
  size_t total = 0;
  for (KeyPlan& p : keys) {
    size_t budget = static_cast<size_t>(std::min<double>(p.capacity, lo * p.weight));
    for (size_t i = 0; i < p.candidates.size(); ++i) {
      if (p.used + p.candidates[i].bytes <= budget) {
        p.taken[i] = true;
        p.used += p.candidates[i].bytes;
      }
    }
    total += p.used;
  }
  // What rounding left goes to the most common keys first.
  std::vector<size_t> order(kAssocKeys);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a].usage > keys[b].usage; });
  for (size_t k : order) {
    KeyPlan& p = keys[k];
    for (size_t i = 0; i < p.candidates.size() && total < options.data_bytes; ++i) {
      size_t b = p.candidates[i].bytes;
      if (p.taken[i] || p.used + b > options.key_bytes || total + b > options.data_bytes) continue;
      p.taken[i] = true;
      p.used += b;
      total += b;
    }
  }

  out.bytes.assign(kAssocDataAt + total, 0);
  std::memcpy(out.bytes.data(), kHead, sizeof kHead - 1);
  size_t at = kAssocDataAt;
  auto put_index = [&](size_t k) {
    size_t units = (at - kAssocDataAt) / 2;
    out.bytes[kAssocHeadBytes + 2 * k] = static_cast<uint8_t>(units & 0xFF);
    out.bytes[kAssocHeadBytes + 2 * k + 1] = static_cast<uint8_t>(units >> 8);
  };
  AssocBuildStats& st = out.stats;
  for (size_t k = 0; k < kAssocKeys; ++k) {
    put_index(k);
    const KeyPlan& p = keys[k];
    size_t begin = at;
    for (int pass = 0; pass < 2; ++pass) {  // single characters, then phrases
      for (size_t i = 0; i < p.candidates.size(); ++i) {
        const auto& chars = p.candidates[i].word->chars;
        if (!p.taken[i] || (chars.size() == 2) != (pass == 0)) continue;
        for (size_t j = 1; j < chars.size(); ++j) {
          uint8_t b1 = GbRow(chars[j]) & 0x7F;
          if (j == 1 && pass == 1) b1 |= 0x80;
          out.bytes[at++] = b1;
          out.bytes[at++] = GbCell(chars[j]) & 0x7F;
        }
        ++(pass == 0 ? st.singles : st.phrases);
      }
    }
    st.keys_with_list += at > begin;
    st.longest_list = std::max(st.longest_list, at - begin);
  }
  put_index(kAssocKeys);
  std::unordered_set<const LexWord*> offered;
  for (const KeyPlan& p : keys) {
    for (size_t i = 0; i < p.candidates.size(); ++i) {
      if (p.taken[i]) offered.insert(p.candidates[i].word);
    }
  }
  for (const LexWord& w : lex.words) {
    if (st.top_words == 10000) break;
    if (w.chars.size() != 2 || AssocKey(w.chars[0]) < 0) continue;
    ++st.top_words;
    st.top_words_offered += offered.count(&w) > 0;
  }
  st.data_bytes = total;
  st.file_bytes = out.bytes.size();
  return out;
}

}  // namespace kv::dicts
