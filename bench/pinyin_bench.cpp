// How quickly PinYin input reaches the characters of real Chinese text with
// the built pinyin.dic and kavorlx.dic, beside a peer: the same entries
// ordered by rime-essay's own frequencies.
//
//   kv_bench_pinyin        prints the table (no arguments)
//
// The corpus is running prose of the zh_CN manual pages (made at build time
// by kv_bench_pinyin_corpus). Every character is typed through the editor's
// PinYin method key by key, as the main loop hands keys over, on the
// headless machine: its reading is the one Unihan counts most often
// (kHanyuPinlu), else its first kMandarin reading. Words are cut by jieba's
// word list (python3-jieba), which the dictionary builder does not read.
// Dynamic reordering is off, so every list is the shipped one.
//
// A candidate is taken with space when it is first on its page, else with
// its keypad digit, after as many page turns ('.') as it needs. A character
// that is not offered is typed by its GB code instead (Escape, Alt+F4, four
// digits, Alt+F5); a word that is not offered is typed character by
// character without tones. Keys per character count all of that.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/commands.h"
#include "core/editor.h"
#include "core/key_loop.h"
#include "core/startup.h"
#include "core/text_entry.h"
#include "display/fonts.h"
#include "display/screen.h"
#include "input/assoc.h"
#include "input/ime_state.h"
#include "input/pinyin.h"
#include "platform/headless.h"

#include "bench_support.h"
#include "dict_reader.h"
#include "sources.h"

namespace {

namespace fs = std::filesystem;
namespace dicts = kv::dicts;
using dicts::GbCode;

constexpr char kJiebaDict[] = "/usr/lib/python3/dist-packages/jieba/dict.txt";
constexpr char kEssay[] = "/usr/share/rime-data/essay.txt";
constexpr char kUnihanReadings[] = "/usr/share/unicode/Unihan_Readings.txt.bz2";
constexpr char kUnihanVariants[] = "/usr/share/unicode/Unihan_Variants.txt.bz2";
constexpr int kGbCodeKeys = 7;  // Escape, Alt+F4, four hex digits, Alt+F5

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "kv_bench_pinyin: %s\n", why.c_str());
  std::exit(1);
}

std::string ReadOrFail(const std::string& path, const char* package) {
  std::string text, error;
  if (!dicts::ReadSourceFile(path, text, error)) Fail(error + " (install the Debian package " + package + ")");
  return text;
}

// ------------------------------------------------------------------ inputs

using Run = std::vector<GbCode>;  // hanzi typed one after the other

std::vector<Run> ReadCorpus(const std::string& path) {
  std::string text = ReadOrFail(path, "manpages-zh");
  std::vector<Run> runs;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    Run r;
    for (size_t i = 0; i + 1 < word.size(); i += 2)
      r.push_back(static_cast<GbCode>(static_cast<uint8_t>(word[i]) << 8 | static_cast<uint8_t>(word[i + 1])));
    runs.push_back(std::move(r));
  }
  return runs;
}

// The reading a writer of this text types: Unihan's most counted, else its first dictionary reading.
std::unordered_map<GbCode, dicts::Reading> CorpusReadings(const dicts::GbTable& gb) {
  dicts::UnihanData unihan;
  dicts::ParseUnihanReadings(ReadOrFail(kUnihanReadings, "unicode-data"), unihan);
  std::unordered_map<GbCode, dicts::Reading> out;
  for (GbCode c : gb.Hanzi()) {
    const char32_t u = gb.ToUnicode(c);
    if (auto it = unihan.pinlu.find(u); it != unihan.pinlu.end() && !it->second.empty()) {
      const dicts::WeightedReading* best = &it->second.front();
      for (const auto& w : it->second) best = w.weight > best->weight ? &w : best;
      out[c] = best->reading;
    } else if (auto m = unihan.mandarin.find(u); m != unihan.mandarin.end() && !m->second.empty()) {
      out[c] = m->second.front();
    }
  }
  return out;
}

// Words of jieba's list that GB2312 can write, with their counts.
struct WordList {
  std::unordered_map<std::string, double> count;  // GB2312 bytes
  double total = 0;
  size_t longest = 1;  // characters
};

std::string Bytes(const std::vector<GbCode>& codes) {
  std::string s;
  for (GbCode c : codes) s += static_cast<char>(c >> 8), s += static_cast<char>(c & 0xFF);
  return s;
}

WordList ReadWordList(const dicts::GbTable& gb) {
  WordList list;
  std::istringstream in(ReadOrFail(kJiebaDict, "python3-jieba"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string word;
    double n = 0;
    if (!(fields >> word >> n) || n <= 0) continue;
    auto codes = gb.FromUtf8(word);
    if (!codes || codes->empty()) continue;
    list.count[Bytes(*codes)] += n;
    list.total += n;
    list.longest = std::max(list.longest, codes->size());
  }
  return list;
}

// The cut of a run that makes its words most probable, a character unknown to the list counting once.
std::vector<std::vector<GbCode>> Segment(const Run& run, const WordList& words) {
  const size_t n = run.size();
  std::vector<double> best(n + 1, -1e300);
  std::vector<size_t> from(n + 1, 0);
  best[0] = 0;
  for (size_t end = 1; end <= n; ++end) {
    for (size_t len = 1; len <= std::min(end, words.longest); ++len) {
      const std::vector<GbCode> w(run.begin() + static_cast<long>(end - len), run.begin() + static_cast<long>(end));
      auto it = words.count.find(Bytes(w));
      if (it == words.count.end() && len > 1) continue;
      const double score = best[end - len] + std::log((it == words.count.end() ? 1 : it->second) / words.total);
      if (score > best[end]) best[end] = score, from[end] = end - len;
    }
  }
  std::vector<std::vector<GbCode>> out;
  for (size_t end = n; end > 0; end = from[end])
    out.insert(out.begin(), std::vector<GbCode>(run.begin() + static_cast<long>(from[end]), run.begin() + static_cast<long>(end)));
  return out;
}

// ------------------------------------------------------------------ the peer

// The built dictionaries with each syllable group and each association list
// reordered by rime-essay's counts: the characters of a group by their own
// count, the units of a list by the count of the word they make with the key
// (single characters still before phrases, as the format wants).
void WritePeer(const fs::path& ours, const fs::path& peer, const dicts::GbTable& gb) {
  const auto essay = dicts::ParseEssay(ReadOrFail(kEssay, "rime-essay"));
  dicts::UnihanData variants;
  dicts::ParseUnihanVariants(ReadOrFail(kUnihanVariants, "unicode-data"), variants);
  const dicts::TraditionalForms forms = dicts::TraditionalSpellingForms(variants);
  auto weight = [&](const std::vector<GbCode>& codes) {
    std::u32string text;
    for (GbCode c : codes) text += gb.ToUnicode(c);
    return dicts::TraditionalKeyedWeight(text, essay, forms);
  };
  std::string error;
  auto py_bytes = dicts::ReadFileBytes((ours / "pinyin.dic").string(), error);
  auto lx_bytes = dicts::ReadFileBytes((ours / "kavorlx.dic").string(), error);
  if (!py_bytes || !lx_bytes) Fail(error + " (build the dictionaries first: make build)");
  auto py = dicts::PinyinDic::Parse(*py_bytes, error);
  auto lx = dicts::AssocDic::Parse(*lx_bytes, error);
  if (!py || !lx) Fail(error);

  std::vector<uint8_t> p = *py_bytes;
  const size_t chars_at = dicts::kPinyinIndexAt + 4 * (py->Entries().size() + 1);
  for (size_t k = 0; k < py->Entries().size(); ++k) {
    std::vector<GbCode> group = py->Group(k);
    std::vector<std::pair<double, GbCode>> ranked;
    for (GbCode c : group) ranked.push_back({dicts::IsLevel1(c) || dicts::IsLevel2(c) ? weight({c}) : 0, c});
    std::stable_sort(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.first > b.first; });
    size_t at = chars_at + 2 * py->Entries()[k].start;
    for (auto [w, c] : ranked) p[at++] = (c >> 8) & 0x7F, p[at++] = c & 0x7F;
  }

  std::vector<uint8_t> a = *lx_bytes;
  for (GbCode key : gb.Hanzi()) {
    const int k = dicts::AssocKey(key);
    if (k < 0 || lx->ListBytes(key) == 0) continue;
    auto units = lx->Units(key);
    std::vector<std::pair<double, std::vector<GbCode>>> ranked;
    for (auto& u : units) {
      std::vector<GbCode> word{key};
      word.insert(word.end(), u.begin(), u.end());
      ranked.push_back({weight(word), u});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](auto& x, auto& y) {
      if ((x.second.size() == 1) != (y.second.size() == 1)) return x.second.size() == 1;
      return x.first > y.first;
    });
    size_t at = dicts::kAssocDataAt + 2 * (a[64 + 2 * k] | a[65 + 2 * k] << 8);
    for (auto& [w, u] : ranked) {
      for (size_t i = 0; i < u.size(); ++i) {
        a[at++] = static_cast<uint8_t>(((u[i] >> 8) & 0x7F) | (i == 0 && u.size() > 1 ? 0x80 : 0));
        a[at++] = u[i] & 0x7F;
      }
    }
  }
  fs::create_directories(peer);
  std::ofstream(peer / "pinyin.dic", std::ios::binary).write(reinterpret_cast<const char*>(p.data()), p.size());
  std::ofstream(peer / "kavorlx.dic", std::ios::binary).write(reinterpret_cast<const char*>(a.data()), a.size());
}

// ------------------------------------------------------------------ typing

struct Tally {
  long items = 0;       // characters (or words) measured
  long first = 0;       // first in the list
  long first_page = 0;  // on the first page
  long missing = 0;     // not offered at all
  long chars = 0;       // characters entered
  long keys = 0;
  void Add(int place, long n_chars, long n_keys) {
    ++items;
    first += place == 0;
    first_page += place == 0 || place == 1;
    missing += place < 0;
    chars += n_chars;
    keys += n_keys;
  }
};

// Where the wanted text was found: page turns needed, and the key that takes it.
struct Found {
  int turns = -1;  // -1: not in the list
  bool first = false;
  size_t length = 0;  // characters the candidate enters
};

class Typist {
 public:
  Typist(const fs::path& dict_dir, const std::unordered_map<GbCode, dicts::Reading>& readings)
      : machine_({}, ""), ed_(machine_), readings_(readings) {
    ed_.Settings().StartInputMode = 0;
    kv::TakeTextBlock(ed_);
    kv::TakeDeletedStore(ed_);
    ed_.start.FontDir = KV_DATA_DIR;
    ed_.start.ProgramDir = dict_dir.string();
    if (machine_.Stat(ed_.start.FontDir + "/ascii.16").exists) kv::LoadAsciiFont(ed_.fonts);
    kv::OpenHanziFont(ed_.fonts, ed_.memory, true);
    kv::SetVideoMode(ed_.screen, 6);
    ed_.ime.DictBuffer = static_cast<uint8_t*>(kv::AllocParagraphs(ed_.memory, kv::kDictBufferSize / 16));
    std::string reason;
    if (kv::LoadPinYin(ed_.ime, &reason) != 0 || kv::LoadAssoc(ed_.ime, &reason) != 0) Fail(reason);
    ed_.Settings().DynamicPinYinOrder = 0;
    kv::SetInputMode(ed_.ime, kv::kModePinYin);
  }

  bool Readable(GbCode c) const { return readings_.count(c) > 0; }
  long wrong = 0;  // commits that entered something else than wanted (a fault of the benchmark)

  // Forgets the previous character: no association carries over (a list held
  // with nothing shown, as after a GB code, is dropped as Escape would).
  void Reset() {
    Escape();
    kv::DropAssociations(ed_.ime);
    if (ed_.text.TextEnd > 60000) kv::SetText(ed_.text, ed_.window, ed_.screen.BottomRow, ed_.text.Text, 0);
  }

  // Types text[at] by its syllable (and tone); a candidate that is a longer
  // piece of text from at on is taken too. Returns the place (0 first, 1 on
  // the first page, 2 later, -1 typed by its code) and counts into t.
  int TypeCharacter(const Run& text, size_t at, bool toned, Tally& t, size_t* entered) {
    const dicts::Reading r = readings_.at(text[at]);
    long keys = 0;
    for (char c : dicts::TypedSpelling(r)) keys += Key(c);
    if (toned) keys += Key('0' + r.Tone());
    const Found f = Locate(text, at, 1);
    *entered = 1;
    int place = -1;
    if (f.turns >= 0) {
      keys += Take(f);
      place = f.first ? 0 : f.turns == 0 ? 1 : 2;
      *entered = f.length;
    } else {
      keys += ByGbCode(text[at]);
    }
    Check(text, at, *entered);
    t.Add(place, static_cast<long>(*entered), keys);
    return place;
  }

  // Types a two-character word as two syllables without tones.
  void TypeWord(const std::vector<GbCode>& word, Tally& t) {
    Reset();
    const std::string first = dicts::TypedSpelling(readings_.at(word[0]));
    const std::string second = dicts::TypedSpelling(readings_.at(word[1]));
    long keys = 0;
    for (char c : first) keys += Key(c);
    // The second syllable needs an apostrophe where its letter would go on with the first.
    if (!kv::StartsNewSyllable(first.back(), second[0], first.size() == 1)) keys += Key('\'');
    for (char c : second) keys += Key(c);
    const Found f = ed_.ime.InputState == kv::InputStateValue::Compound ? Locate(word, 0, 2) : Found{};
    if (f.turns >= 0 && f.length == 2) {
      keys += Take(f);
      Check(word, 0, 2);
      t.Add(f.first ? 0 : f.turns == 0 ? 1 : 2, 2, keys);
      return;
    }
    Tally alone;
    for (size_t i = 0; i < 2; ++i) {
      Reset();
      size_t n = 0;
      TypeCharacter(word, i, false, alone, &n);
    }
    t.Add(-1, 2, keys + alone.keys);
  }

 private:
  int Key(int key) {
    ed_.loop.KeypadKey = false;
    ed_.ime.DirectSelect = false;
    kv::HandleTextKey(ed_, key);
    return 1;
  }

  // The list's candidates as byte ranges: a single character, or a phrase up to the next phrase start.
  std::vector<std::pair<int, int>> Units() const {
    std::vector<std::pair<int, int>> units;
    const kv::ByteList& l = ed_.ime.CandidateList;
    for (int i = 0; i + 1 < l.Length;) {
      int end = i + 2;
      if (l.Data[i] >= 0x80)
        while (end + 1 < l.Length && l.Data[end] < 0x80) end += 2;
      units.push_back({i, end});
      i = end;
    }
    return units;
  }

  // The first candidate that enters text[at..] for at least min_chars characters.
  Found Locate(const Run& text, size_t at, size_t min_chars) {
    const kv::ByteList& l = ed_.ime.CandidateList;
    if (!l.Data || l.Length < 2) return {};
    bool first = true;
    for (auto [from, to] : Units()) {
      const size_t n = static_cast<size_t>(to - from) / 2;
      bool match = n >= min_chars && at + n <= text.size();
      for (size_t i = 0; match && i < n; ++i) {
        const GbCode c = static_cast<GbCode>((l.Data[from + 2 * i] | 0x80) << 8 | (l.Data[from + 2 * i + 1] | 0x80));
        match = c == text[at + i];
      }
      if (match) {
        target_ = from;
        int turns = 0;
        while (target_ >= ed_.ime.PageEnd && turns < kv::kPageStackSize) {
          kv::TurnPage(ed_.ime, '.');
          ++turns;
        }
        return Found{turns, first, n};
      }
      first = false;
    }
    return {};
  }

  // The page turns already made by Locate, and the key that takes the candidate.
  long Take(const Found& f) {
    int n = 1;
    const uint8_t* d = ed_.ime.CandidateList.Data;
    for (int i = ed_.ime.PageStart; i < target_;) {
      i += 2;
      if (d[ed_.ime.PageStart] >= 0x80)
        while (i < target_ && d[i] < 0x80) i += 2;
      ++n;
    }
    ed_.loop.KeypadKey = true;
    ed_.ime.DirectSelect = false;
    kv::HandleTextKey(ed_, n == 1 ? ' ' : n == 10 ? '0' : '0' + n);
    ed_.loop.KeypadKey = false;
    return f.turns + 1;
  }

  // Escape with nothing typed and nothing shown would open the menu.
  void Escape() {
    if (ed_.ime.InputState != kv::InputStateValue::Idle || ed_.ime.TypedLen > 0) kv::ExecuteCommand(ed_, kv::cmd::Escape);
  }

  long ByGbCode(GbCode c) {
    Escape();
    kv::ExecuteCommand(ed_, kv::cmd::GBinput);
    char hex[5];
    std::snprintf(hex, sizeof hex, "%04x", c);
    for (int i = 0; i < 4; ++i) Key(hex[i]);
    kv::ExecuteCommand(ed_, kv::cmd::PYinput);
    return kGbCodeKeys;
  }

  void Check(const Run& text, size_t at, size_t n) {
    const kv::TextBuffer& b = ed_.text;
    const int from = b.Cursor - static_cast<int>(2 * n);
    bool same = from >= 0;
    for (size_t i = 0; same && i < n; ++i)
      same = (b.Text[from + 2 * i] << 8 | b.Text[from + 2 * i + 1]) == text[at + i];
    wrong += !same;
  }

  kv::HeadlessMachine machine_;
  kv::Editor ed_;
  const std::unordered_map<GbCode, dicts::Reading>& readings_;
  int target_ = 0;
};

struct Rows {
  Tally toned_alone, toneless_alone, toned_sequence, toneless_sequence, words;
  long wrong = 0;
};

// Each row starts from the files as built: choosing a candidate that an
// association brought forward moves it to the front of its toned group in
// the dictionary in memory, which the later characters of the row see.
Rows Measure(const fs::path& dict_dir, const std::vector<Run>& runs, const std::vector<std::vector<GbCode>>& words,
             const std::unordered_map<GbCode, dicts::Reading>& readings) {
  Rows rows;
  for (bool toned : {true, false}) {
    Typist alone(dict_dir, readings);
    for (const Run& run : runs) {
      for (size_t i = 0; i < run.size(); ++i) {
        alone.Reset();
        size_t n = 0;
        alone.TypeCharacter(run, i, toned, toned ? rows.toned_alone : rows.toneless_alone, &n);
      }
    }
    Typist sequence(dict_dir, readings);
    for (const Run& run : runs) {
      sequence.Reset();
      for (size_t i = 0; i < run.size();) {
        size_t n = 1;
        sequence.TypeCharacter(run, i, toned, toned ? rows.toned_sequence : rows.toneless_sequence, &n);
        i += n;
      }
    }
    rows.wrong += alone.wrong + sequence.wrong;
  }
  Typist typist(dict_dir, readings);
  for (const auto& w : words) typist.TypeWord(w, rows.words);
  rows.wrong += typist.wrong;
  return rows;
}

void PrintRow(const char* name, const Tally& ours, const Tally& peer) {
  auto cells = [](const Tally& t) {
    char buf[80];
    const double n = static_cast<double>(std::max(t.items, 1L));
    std::snprintf(buf, sizeof buf, "%6.1f%% %6.1f%% %5.2f %7.1f%%", 100.0 * t.first / n, 100.0 * t.first_page / n,
                  static_cast<double>(t.keys) / static_cast<double>(std::max(t.chars, 1L)), 100.0 * t.missing / n);
    return std::string(buf);
  };
  std::printf("%-40s %s   %s\n", name, cells(ours).c_str(), cells(peer).c_str());
}

}  // namespace

int main(int argc, char**) {
  if (argc > 1) {
    std::fprintf(stderr, "usage: kv_bench_pinyin (no arguments)\n");
    return 2;
  }
  std::string error;
  auto gb = dicts::GbTable::Build(&error);
  if (!gb) Fail(error);
  const std::vector<Run> all_runs = ReadCorpus(KV_BENCH_CORPUS);
  const auto readings = CorpusReadings(*gb);
  std::vector<Run> runs;
  long hanzi = 0, unread = 0;
  for (const Run& r : all_runs) {  // a character without a reading the editor can file ends a run
    runs.emplace_back();
    for (GbCode c : r) {
      if (readings.count(c)) {
        runs.back().push_back(c);
        ++hanzi;
      } else {
        ++unread;
        runs.emplace_back();
      }
    }
  }
  std::erase_if(runs, [](const Run& r) { return r.empty(); });
  const WordList list = ReadWordList(*gb);
  std::vector<std::vector<GbCode>> words;
  for (const Run& r : runs) {
    for (auto& w : Segment(r, list))
      if (w.size() == 2) words.push_back(std::move(w));
  }

  const fs::path ours = std::getenv("KV_BENCH_DICTS") ? std::getenv("KV_BENCH_DICTS") : kvbench::BuiltDictionaryDir();
  const fs::path peer = fs::temp_directory_path() / ("kv_bench_pinyin." + std::to_string(::getpid()));
  WritePeer(ours, peer, *gb);
  const Rows our = Measure(ours, runs, words, readings);
  const Rows their = Measure(peer, runs, words, readings);
  if (!std::getenv("KV_BENCH_KEEP")) fs::remove_all(peer);

  std::printf("corpus: %ld hanzi in %zu runs of running prose (manpages-zh, zh_CN), %zu two-character words "
              "(cut by jieba's word list)%s\n",
              hanzi, runs.size(), words.size(),
              unread ? (", " + std::to_string(unread) + " hanzi without a reading left out").c_str() : "");
  std::printf("%-40s %-32s   %-32s\n", "", "ours (built pinyin.dic, kavorlx.dic)", "peer (same entries, essay order)");
  std::printf("%-40s %7s %7s %5s %8s   %7s %7s %5s %8s\n", "input", "first", "page 1", "keys", "missing", "first",
              "page 1", "keys", "missing");
  PrintRow("toned (zhong1), each character alone", our.toned_alone, their.toned_alone);
  PrintRow("toneless (zhong), each character alone", our.toneless_alone, their.toneless_alone);
  PrintRow("toned, in sequence", our.toned_sequence, their.toned_sequence);
  PrintRow("toneless, in sequence", our.toneless_sequence, their.toneless_sequence);
  PrintRow("two-syllable entry, two-character words", our.words, their.words);
  if (our.wrong || their.wrong)
    std::printf("warning: %ld (ours) and %ld (peer) commits entered other text than wanted\n", our.wrong, their.wrong);
  return 0;
}
