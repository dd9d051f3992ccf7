#include "pinyin_build.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "dict_reader.h"

namespace kv::dicts {

namespace {

// Order inside a group: level 1 before level 2 (so the toned list matches the
// filtered untoned one), the symbols of v as listed, row 0xAF last.
struct Filing {
  GbCode code = 0;
  int rank = 0;  // 0 level 1, 1 level 2, 2 symbol, 3 extra traditional form
  double usage = 0;
  int seq = 0;
};

int Rank(GbCode c) { return IsLevel1(c) ? 0 : IsLevel2(c) ? 1 : IsExtraForm(c) ? 3 : 2; }

constexpr char kHead[] = "Kavori PinYin dictionary\r\n\x1A";

}  // namespace

PinyinBuild BuildPinyinDic(const Lexicon& lex, const std::vector<SymbolGroup>& symbols,
                           const PinyinBuildOptions& options) {
  PinyinBuild out;
  PinyinBuildStats& st = out.stats;
  std::map<Reading, std::vector<Filing>> groups;
  std::map<GbCode, std::vector<Reading>> chosen;
  std::map<GbCode, size_t> text_len;
  int seq = 0;
  size_t items = 0;
  auto file = [&](GbCode c, Reading r, double usage) {
    groups[r].push_back({c, Rank(c), usage, seq++});
    ++items;
  };

  for (const LexChar& c : lex.chars) {
    if (c.readings.empty()) {
      out.error = "hanzi without reading";
      return out;
    }
    const ShareReading& main = c.readings.front();
    file(c.gb, main.reading, c.usage * main.share);
    chosen[c.gb].push_back(main.reading);
    text_len[c.gb] = SpellPinYin(main.reading).size();
    ++st.hanzi;
    st.level1 += IsLevel1(c.gb);
  }
  for (const SymbolGroup& g : symbols) {
    for (GbCode s : g.codes) {
      file(s, g.reading, 0);
      ++st.symbols;
    }
  }
  // Room held back for the traditional forms, which join only readings already filed.
  size_t reserved = 0;
  for (const LexExtra& x : lex.extras) {
    const LexChar* p = lex.Find(x.partner);
    size_t n = 0;
    for (Reading r : x.readings) {
      for (const auto& pr : p->readings) n += pr.reading == r;
    }
    reserved += std::max<size_t>(n, 1);
  }
  auto cost = [&]() { return kPinyinIndexAt + 4 * (groups.size() + 1) + 2 * (items + reserved); };
  if (cost() > options.max_bytes) {
    out.error = "the main readings alone need " + std::to_string(cost()) + " bytes, more than " +
                std::to_string(options.max_bytes);
    return out;
  }

  struct Further {
    const LexChar* c;
    ShareReading r;
  };
  std::vector<Further> further;
  for (const LexChar& c : lex.chars) {
    for (size_t i = 1; i < c.readings.size(); ++i) further.push_back({&c, c.readings[i]});
  }
  std::stable_sort(further.begin(), further.end(), [](const Further& a, const Further& b) {
    return a.c->usage * a.r.share > b.c->usage * b.r.share;
  });
  for (const Further& f : further) {
    if (f.c->usage * f.r.share < options.min_further_usage) {
      ++st.left_out;
      continue;
    }
    size_t extra = 2 + (groups.count(f.r.reading) ? 0 : 4);
    size_t len = SpellPinYin(f.r.reading).size();
    if (cost() + extra > options.max_bytes || text_len[f.c->gb] + len > options.readings_text_room) {
      ++st.left_out;
      continue;
    }
    file(f.c->gb, f.r.reading, f.c->usage * f.r.share);
    chosen[f.c->gb].push_back(f.r.reading);
    text_len[f.c->gb] += len;
    ++st.further_readings;
  }

  reserved = 0;
  for (const LexExtra& x : lex.extras) {
    const LexChar* p = lex.Find(x.partner);
    const auto& have = chosen[x.partner];
    std::vector<Reading> rs;
    for (Reading r : x.readings) {
      if (std::find(have.begin(), have.end(), r) != have.end()) rs.push_back(r);
    }
    if (rs.empty()) rs.push_back(have.front());
    for (Reading r : rs) {
      double share = 0;
      for (const auto& pr : p->readings) share = pr.reading == r ? pr.share : share;
      file(x.slot, r, p->usage * share);
      ++st.extra_filings;
    }
    ++st.extra_forms;
  }

  size_t total = cost();
  out.bytes.assign(total, 0);
  std::memcpy(out.bytes.data(), kHead, sizeof kHead - 1);
  auto put16 = [&](size_t at, size_t v) {
    out.bytes[at] = static_cast<uint8_t>(v & 0xFF);
    out.bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16(kPinyinHeadBytes, groups.size() + 1);
  size_t entry_at = kPinyinIndexAt;
  size_t chars_at = kPinyinIndexAt + 4 * (groups.size() + 1);
  size_t start = 0;
  for (auto& [reading, list] : groups) {
    std::stable_sort(list.begin(), list.end(), [](const Filing& a, const Filing& b) {
      if (a.rank != b.rank) return a.rank < b.rank;
      if (a.rank == 2) return a.seq < b.seq;
      if (a.usage != b.usage) return a.usage > b.usage;
      return a.code < b.code;
    });
    out.bytes[entry_at] = static_cast<uint8_t>(0x80 | reading.initial);
    out.bytes[entry_at + 1] = reading.code;
    put16(entry_at + 2, start);
    entry_at += 4;
    for (const Filing& f : list) {
      out.bytes[chars_at + 2 * start] = GbRow(f.code) & 0x7F;
      out.bytes[chars_at + 2 * start + 1] = GbCell(f.code) & 0x7F;
      ++start;
    }
  }
  out.bytes[entry_at] = kPinyinEndByte;
  out.bytes[entry_at + 1] = kPinyinEndByte;
  put16(entry_at + 2, start);
  st.groups = static_cast<int>(groups.size());
  st.filings = st.hanzi + st.further_readings;
  st.bytes = total;
  return out;
}

}  // namespace kv::dicts
