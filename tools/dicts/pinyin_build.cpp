#include "pinyin_build.h"

#include <algorithm>
#include <cstring>
#include <map>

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

// The groups being filled, what each hanzi is filed under, and the room its
// readings take in the code display.
struct Plan {
  std::map<Reading, std::vector<Filing>> groups;
  std::map<GbCode, std::vector<Reading>> chosen;
  std::map<GbCode, size_t> text_len;
  int seq = 0;
  size_t items = 0;
  size_t reserved = 0;  // characters held back for the traditional forms
  void File(GbCode c, Reading r, double usage) {
    groups[r].push_back({c, Rank(c), usage, seq++});
    ++items;
  }
  size_t Bytes() const { return kPinyinIndexAt + 4 * (groups.size() + 1) + 2 * (items + reserved); }
};

// Every hanzi under its main reading; false when one has none.
bool FileMainReadings(const Lexicon& lex, Plan& plan, PinyinBuildStats& st) {
  for (const LexChar& c : lex.chars) {
    if (c.readings.empty()) return false;
    const ShareReading& main = c.readings.front();
    plan.File(c.gb, main.reading, c.usage * main.share);
    plan.chosen[c.gb].push_back(main.reading);
    plan.text_len[c.gb] = SpellPinYin(main.reading).size();
    ++st.hanzi;
    st.level1 += IsLevel1(c.gb);
  }
  return true;
}

void FileSymbols(const std::vector<SymbolGroup>& symbols, Plan& plan, PinyinBuildStats& st) {
  for (const SymbolGroup& g : symbols) {
    for (GbCode s : g.codes) {
      plan.File(s, g.reading, 0);
      ++st.symbols;
    }
  }
}

// Room for the traditional forms, which join only readings already filed: one
// character for each reading they share with their hanzi, at least one.
size_t RoomForExtraForms(const Lexicon& lex) {
  size_t room = 0;
  for (const LexExtra& x : lex.extras) {
    const LexChar* p = lex.Find(x.partner);
    size_t n = 0;
    for (Reading r : x.readings) {
      for (const auto& pr : p->readings) n += pr.reading == r;
    }
    room += std::max<size_t>(n, 1);
  }
  return room;
}

// The further readings of every hanzi, the most used first, while the file and
// the code display have room and the reading is used often enough.
void FileFurtherReadings(const Lexicon& lex, const PinyinBuildOptions& options, Plan& plan, PinyinBuildStats& st) {
  struct Further {
    const LexChar* c;
    ShareReading r;
  };
  std::vector<Further> further;
  for (const LexChar& c : lex.chars) {
    for (size_t i = 1; i < c.readings.size(); ++i) further.push_back({&c, c.readings[i]});
  }
  std::stable_sort(further.begin(), further.end(), [](const Further& a, const Further& b) {
    return a.c->filing_usage * a.r.share > b.c->filing_usage * b.r.share;
  });
  for (const Further& f : further) {
    if (f.c->filing_usage * f.r.share < options.min_further_usage) {
      ++st.left_out;
      continue;
    }
    size_t extra = 2 + (plan.groups.count(f.r.reading) ? 0 : 4);
    size_t len = SpellPinYin(f.r.reading).size();
    if (plan.Bytes() + extra > options.max_bytes || plan.text_len[f.c->gb] + len > options.readings_text_room) {
      ++st.left_out;
      continue;
    }
    plan.File(f.c->gb, f.r.reading, f.c->usage * f.r.share);
    plan.chosen[f.c->gb].push_back(f.r.reading);
    plan.text_len[f.c->gb] += len;
    ++st.further_readings;
  }
}

// Each traditional form under the readings it shares with its simplified hanzi
// as filed, or under the hanzi's main reading when it shares none.
void FileExtraForms(const Lexicon& lex, Plan& plan, PinyinBuildStats& st) {
  plan.reserved = 0;
  for (const LexExtra& x : lex.extras) {
    const LexChar* p = lex.Find(x.partner);
    const auto& have = plan.chosen[x.partner];
    std::vector<Reading> rs;
    for (Reading r : x.readings) {
      if (std::find(have.begin(), have.end(), r) != have.end()) rs.push_back(r);
    }
    if (rs.empty()) rs.push_back(have.front());
    for (Reading r : rs) {
      double share = 0;
      for (const auto& pr : p->readings) share = pr.reading == r ? pr.share : share;
      plan.File(x.slot, r, p->usage * share);
      ++st.extra_filings;
    }
    ++st.extra_forms;
  }
}

// The header, the sorted index with its end entry, and each group's characters in order.
std::vector<uint8_t> LayOutPinyinFile(Plan& plan) {
  std::vector<uint8_t> bytes(plan.Bytes(), 0);
  std::memcpy(bytes.data(), kHead, sizeof kHead - 1);
  auto put16 = [&](size_t at, size_t v) {
    bytes[at] = static_cast<uint8_t>(v & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16(kPinyinHeadBytes, plan.groups.size() + 1);
  size_t entry_at = kPinyinIndexAt;
  size_t chars_at = kPinyinIndexAt + 4 * (plan.groups.size() + 1);
  size_t start = 0;
  for (auto& [reading, list] : plan.groups) {
    std::stable_sort(list.begin(), list.end(), [](const Filing& a, const Filing& b) {
      if (a.rank != b.rank) return a.rank < b.rank;
      if (a.rank == 2) return a.seq < b.seq;
      if (a.usage != b.usage) return a.usage > b.usage;
      return a.code < b.code;
    });
    bytes[entry_at] = static_cast<uint8_t>(0x80 | reading.initial);
    bytes[entry_at + 1] = reading.code;
    put16(entry_at + 2, start);
    entry_at += 4;
    for (const Filing& f : list) {
      bytes[chars_at + 2 * start] = GbRow(f.code) & 0x7F;
      bytes[chars_at + 2 * start + 1] = GbCell(f.code) & 0x7F;
      ++start;
    }
  }
  bytes[entry_at] = kPinyinEndByte;
  bytes[entry_at + 1] = kPinyinEndByte;
  put16(entry_at + 2, start);
  return bytes;
}

}  // namespace

PinyinBuild BuildPinyinDic(const Lexicon& lex, const std::vector<SymbolGroup>& symbols,
                           const PinyinBuildOptions& options) {
  PinyinBuild out;
  PinyinBuildStats& st = out.stats;
  Plan plan;
  if (!FileMainReadings(lex, plan, st)) {
    out.error = "hanzi without reading";
    return out;
  }
  FileSymbols(symbols, plan, st);
  plan.reserved = RoomForExtraForms(lex);
  if (plan.Bytes() > options.max_bytes) {
    out.error = "the main readings alone need " + std::to_string(plan.Bytes()) + " bytes, more than " +
                std::to_string(options.max_bytes);
    return out;
  }
  FileFurtherReadings(lex, options, plan, st);
  FileExtraForms(lex, plan, st);
  out.bytes = LayOutPinyinFile(plan);
  st.groups = static_cast<int>(plan.groups.size());
  st.filings = st.hanzi + st.further_readings;
  st.bytes = out.bytes.size();
  return out;
}

}  // namespace kv::dicts
