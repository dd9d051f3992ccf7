/*
 * Turns the packaged text tables into maps keyed by decoded characters and words, and writes built
 * bytes back to disk. LoadSources drives the reading: each file goes into one text buffer that the
 * next read replaces, so a file's parsers must run before the next file is asked for. The parsers
 * take one line at a time and return early from the line callback to skip what they cannot use, so
 * an odd line costs that line and not the table. The Unihan parsers add to a shared UnihanData,
 * and the spelling forms are derived from it once the variants are in. Those forms let a
 * simplified text be looked up in a table keyed by traditional text.
 */
#include "sources.h"

#include <bzlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "text_lines.h"

namespace kv::dicts {

namespace {

// Splits at spaces, tabs and commas; a run of separators yields no empty item, so callers may use
// front and back unchecked. The items are views into s and are valid only as long as its text.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ',')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != ',') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// True only when the whole string is hex digits that fit, so "4E2G" fails although its first three
// digits parse. After a failure v must not be used.
bool ParseHex(std::string_view s, unsigned long& v) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// "U+4E2D" -> 0x4E2D
char32_t CodePoint(std::string_view s) {
  // 0 stands for "no code point", which the callers test for.
  if (s.size() < 3 || s[0] != 'U' || s[1] != '+') return 0;
  unsigned long v = 0;
  // Variant fields may append a source tag after '<'. For "U+70BA<kMatthews" the '<' is at 6, so 6
  // - 2 = 4 digits are taken: "70BA".
  if (!ParseHex(s.substr(2, s.find('<') == std::string_view::npos ? std::string_view::npos : s.find('<') - 2), v))
    return 0;
  return static_cast<char32_t>(v);
}

// Rime tables begin their entries after a line "...".
std::string_view RimeBody(std::string_view text) {
  // The match includes the preceding newline, so only dots at the start of a line count. A text
  // without such a line is returned whole, which lets short texts without a header be parsed too.
  size_t at = text.find("\n...");
  if (at == std::string_view::npos) return text;
  // Searching from at + 1 passes the newline just matched and finds the one that ends the "..."
  // line itself.
  size_t nl = text.find('\n', at + 1);
  return nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
}

}  // namespace

bool ReadSourceFile(const std::string& path, std::string& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string raw = ss.str();
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".bz2") != 0) {
    out = std::move(raw);
    return true;
  }
  bz_stream bz{};
  if (BZ2_bzDecompressInit(&bz, 0, 0) != BZ_OK) {
    error = "cannot unpack " + path;
    return false;
  }
  out.clear();
  std::vector<char> buf(1 << 20);
  bz.next_in = raw.data();
  bz.avail_in = static_cast<unsigned>(raw.size());
  int rc = BZ_OK;
  // All input is handed over once; each round only offers the output buffer afresh and appends the
  // part that was filled.
  while (rc == BZ_OK) {
    bz.next_out = buf.data();
    bz.avail_out = static_cast<unsigned>(buf.size());
    rc = BZ2_bzDecompress(&bz);
    out.append(buf.data(), buf.size() - bz.avail_out);
    // Used-up input alone does not end the loop, since a full output buffer may mean more is
    // waiting inside the decompressor. Only spare output room as well shows that no progress is
    // possible; rc is then still BZ_OK and the check below reports the file.
    if (rc == BZ_OK && bz.avail_in == 0 && bz.avail_out != 0) break;  // truncated stream
  }
  BZ2_bzDecompressEnd(&bz);
  if (rc != BZ_STREAM_END) {
    error = path + " is not a complete bzip2 file";
    return false;
  }
  return true;
}

bool WriteBuiltFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  // The temporary name lies in the target's own directory, so the rename stays within one file
  // system.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
      error = "cannot write " + tmp;
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    // The message is built before the cleanup, because remove may change errno.
    error = "cannot rename " + tmp + " to " + path + ": " + std::strerror(errno);
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

RimeReadings ParseRimeReadings(std::string_view text, bool toned) {
  RimeReadings out;
  ForEachLine(RimeBody(text), [&](std::string_view line) {
    if (line.empty() || line[0] == '#') return;
    auto cols = Split(line, '\t');
    if (cols.size() < 2) return;
    std::u32string t = DecodeUtf8(cols[0]);
    // Keeps single characters with a single syllable; a space in the code means several syllables.
    if (t.size() != 1 || cols[1].find(' ') != std::string_view::npos) return;
    std::string code(cols[1]);
    // A reading needs a tone to be parsed, so "zhong" becomes "zhong1". The tone of such readings
    // carries no information.
    if (!toned) code += '1';
    auto r = ReadingFromNumbered(code);
    if (!r) return;
    // An entry without a usable percentage keeps weight 0 and weighted false, which tells "no
    // share given" from a stated 0%. "35%" is stored as 0.35.
    WeightedReading w{*r, 0, false};
    if (cols.size() >= 3 && !cols[2].empty() && cols[2].back() == '%') {
      double pct = 0;
      if (ParseDouble(cols[2].substr(0, cols[2].size() - 1), pct)) {
        w.weight = pct / 100.0;
        w.weighted = true;
      }
    }
    auto& list = out[t[0]];
    for (auto& e : list) {
      if (e.reading == w.reading) return;  // first spelling of a reading wins
    }
    list.push_back(w);
  });
  return out;
}

RimeWordReadings ParseRimeWordReadings(std::string_view text) {
  RimeWordReadings out;
  ForEachLine(RimeBody(text), [&](std::string_view line) {
    if (line.empty() || line[0] == '#') return;
    auto cols = Split(line, '\t');
    if (cols.size() < 2) return;
    std::u32string t = DecodeUtf8(cols[0]);
    // The first usable entry of a word wins. An entry rejected further down never reaches the map,
    // so a later line for the same word still gets its chance.
    if (t.size() < 2 || out.count(t)) return;
    std::vector<Reading> readings;
    for (auto syllable : Words(cols[1])) {
      auto r = ReadingFromNumbered(syllable);
      if (!r) return;
      readings.push_back(*r);
    }
    if (readings.size() == t.size()) out[t] = std::move(readings);
  });
  return out;
}

std::unordered_map<std::u32string, double> ParseRimeWeights(std::string_view text) {
  std::unordered_map<std::u32string, double> out;
  ForEachLine(RimeBody(text), [&](std::string_view line) {
    if (line.empty() || line[0] == '#') return;
    auto cols = Split(line, '\t');
    if (cols.size() < 3) return;
    double w = 0;
    if (!ParseDouble(cols[2], w)) return;
    // A new slot starts at 0. A text listed under two codes with weights 120 and 300 ends at 300:
    // the codes are alternative ways to type it, so adding them would count it twice.
    auto& slot = out[DecodeUtf8(cols[0])];
    if (w > slot) slot = w;
  });
  return out;
}

// Unlike the rime tables, this text is read from its first line with no header skipped, and
// repeated entries add up instead of the largest winning.
WeightTable ParseEssay(std::string_view text) {
  WeightTable out;
  ForEachLine(text, [&](std::string_view line) {
    auto cols = Split(line, '\t');
    double w = 0;
    if (cols.size() < 2 || cols[0].empty() || !ParseDouble(cols[1], w)) return;
    out[DecodeUtf8(cols[0])] += w;
  });
  return out;
}

// Builds the spellings one character at a time, extending each head so far with each form of the
// next character. Forms 2 and 3 in number give 2 x 3 = 6 spellings, the simplified text itself
// first. An empty text gives one empty spelling.
std::vector<std::u32string> TraditionalSpellings(const std::u32string& simplified, const TraditionalForms& traditional) {
  std::vector<std::u32string> spellings{U""};
  for (char32_t s : simplified) {
    std::vector<char32_t> forms{s};
    if (auto it = traditional.find(s); it != traditional.end()) {
      for (char32_t t : it->second) {
        // Forms must be distinct, or the same spelling would arise twice and
        // TraditionalKeyedWeight would add its weight twice.
        if (std::find(forms.begin(), forms.end(), t) == forms.end()) forms.push_back(t);
      }
    }
    std::vector<std::u32string> longer;
    for (const std::u32string& head : spellings) {
      for (char32_t f : forms) {
        // The cap holds at each character, and the outer loop still runs to the end, so every
        // spelling has full length. Nine characters of two forms each would give 512; the ninth
        // step keeps 256, those from the first 128 heads.
        if (longer.size() < 256) longer.push_back(head + f);
      }
    }
    spellings = std::move(longer);
  }
  return spellings;
}

double TraditionalKeyedWeight(const std::u32string& simplified, const WeightTable& table,
                              const TraditionalForms& traditional) {
  double sum = 0;
  for (const std::u32string& s : TraditionalSpellings(simplified, traditional)) {
    if (auto it = table.find(s); it != table.end()) sum += it->second;
  }
  return sum;
}

void ParseUnihanReadings(std::string_view text, UnihanData& out) {
  ForEachLine(text, [&](std::string_view line) {
    if (line.empty() || line[0] == '#') return;
    auto cols = Split(line, '\t');
    if (cols.size() < 3) return;
    char32_t cp = CodePoint(cols[0]);
    if (!cp) return;
    if (cols[1] == "kHanyuPinlu") {
      auto& list = out.pinlu[cp];
      for (auto item : Words(cols[2])) {  // zhōng(4875)
        size_t open = item.find('(');
        double count = 0;
        // The length drops both brackets: "zhōng(4875)" is 12 bytes, as ō takes two, with '(' at
        // 6, so 12 - 6 - 2 = 4 bytes remain, "4875".
        if (open == std::string_view::npos || item.back() != ')' ||
            !ParseDouble(item.substr(open + 1, item.size() - open - 2), count))
          continue;
        if (auto r = ReadingFromMarked(item.substr(0, open))) list.push_back({*r, count, true});
      }
    } else if (cols[1] == "kXHC1983" || cols[1] == "kMandarin") {
      auto& list = cols[1] == "kXHC1983" ? out.xhc[cp] : out.mandarin[cp];
      for (auto item : Words(cols[2])) {  // 1494.100:zhōng
        size_t colon = item.find(':');
        // Drops a leading position such as "1494.100:"; items without a colon are taken as they
        // are.
        if (colon != std::string_view::npos) item = item.substr(colon + 1);
        auto r = ReadingFromMarked(item);
        if (!r) continue;
        bool seen = false;
        for (auto e : list) seen = seen || e == *r;
        if (!seen) list.push_back(*r);
      }
    }
  });
}

void ParseUnihanVariants(std::string_view text, UnihanData& out) {
  ForEachLine(text, [&](std::string_view line) {
    auto cols = Split(line, '\t');
    const bool traditional = cols.size() >= 3 && cols[1] == "kTraditionalVariant";
    const bool simplified = cols.size() >= 3 && cols[1] == "kSimplifiedVariant";
    // Other fields leave before the map lookup below, which would otherwise create an empty list
    // for their character.
    if (!traditional && !simplified && !(cols.size() >= 3 && cols[1] == "kSemanticVariant")) return;
    char32_t cp = CodePoint(cols[0]);
    if (!cp) return;
    auto& list = traditional ? out.traditional[cp] : simplified ? out.simplified[cp] : out.semantic[cp];
    for (auto item : Words(cols[2])) {
      if (char32_t t = CodePoint(item)) list.push_back(t);
    }
  });
}

// Follows semantic variants one step only, from each traditional form and not from the variants
// found. The character itself is left out of its list, as TraditionalSpellings puts it in anyway.
TraditionalForms TraditionalSpellingForms(const UnihanData& unihan) {
  TraditionalForms out;
  for (const auto& [s, forms] : unihan.traditional) {
    auto& list = out[s];
    auto add = [&](char32_t f) {
      if (f != s && std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
    };
    for (char32_t t : forms) {
      add(t);
      // A character can be listed as its own traditional form; its semantic variants are then not
      // followed.
      if (auto it = unihan.semantic.find(t); it != unihan.semantic.end() && t != s) {
        for (char32_t v : it->second) add(v);
      }
    }
  }
  return out;
}

std::vector<ExtraFormLine> ParseExtraForms(std::string_view text, int* bad) {
  std::vector<ExtraFormLine> out;
  int bad_lines = 0;
  ForEachLine(text, [&](std::string_view line) {
    auto w = Words(line);
    // Blank lines and comments are passed over without counting as malformed.
    if (w.empty() || w[0][0] == '#') return;
    unsigned long slot = 0, partner = 0;
    char32_t trad = w.size() == 3 ? CodePoint(w[1]) : 0;
    // The size test comes first because w[2] exists only with three items. The limits of 0xFFFF
    // are applied to the uncast numbers, so 1AFA1 is refused even where a cast would drop its
    // leading 1.
    if (w.size() != 3 || !ParseHex(w[0], slot) || !ParseHex(w[2], partner) || !trad ||
        !IsExtraForm(static_cast<GbCode>(slot)) || slot > 0xFFFF ||
        !(IsLevel1(static_cast<GbCode>(partner)) || IsLevel2(static_cast<GbCode>(partner))) || partner > 0xFFFF) {
      ++bad_lines;
      return;
    }
    out.push_back({static_cast<GbCode>(slot), trad, static_cast<GbCode>(partner)});
  });
  if (bad) *bad = bad_lines;
  return out;
}

std::optional<Sources> LoadSources(const SourcePaths& paths, std::string& error, std::string& notes) {
  Sources s;
  std::string text;
  // Leaves the file's content in text for the parse that follows, and on failure adds the package
  // to install to the reader's message.
  auto need = [&](const std::string& path, std::string_view package) {
    std::string why;
    if (ReadSourceFile(path, text, why)) return true;
    error = why + " (install the Debian package " + std::string(package) + ")";
    return false;
  };
  if (!need(paths.terra, kTerraPackage)) return std::nullopt;
  s.terra = ParseRimeReadings(text, true);
  s.terra_words = ParseRimeWordReadings(text);
  if (!need(paths.luna, kLunaPackage)) return std::nullopt;
  s.luna = ParseRimeReadings(text, false);
  if (!need(paths.wubi, kWubiPackage)) return std::nullopt;
  s.wubi = ParseRimeWeights(text);
  if (!need(paths.essay, kEssayPackage)) return std::nullopt;
  s.essay = ParseEssay(text);
  if (!need(paths.unihan_readings, kUnihanPackage)) return std::nullopt;
  ParseUnihanReadings(text, s.unihan);
  if (!need(paths.unihan_variants, kUnihanPackage)) return std::nullopt;
  ParseUnihanVariants(text, s.unihan);
  // Needs the traditional and semantic variants, so it has to follow ParseUnihanVariants.
  s.essay_forms = TraditionalSpellingForms(s.unihan);
  if (s.terra.empty() || s.wubi.empty() || s.essay.empty() || s.unihan.xhc.empty()) {
    error = "a source table holds no entries (reinstall rime-data-terra-pinyin, rime-data-wubi, rime-essay, unicode-data)";
    return std::nullopt;
  }
  // This list is optional: trouble with it goes to notes, and loading still succeeds with
  // extra_forms empty or holding just the well-formed lines.
  if (!paths.extra_forms.empty()) {
    std::string why;
    if (ReadSourceFile(paths.extra_forms, text, why)) {
      int bad = 0;
      s.extra_forms = ParseExtraForms(text, &bad);
      if (bad) notes += paths.extra_forms + ": " + std::to_string(bad) + " malformed lines skipped\n";
    } else {
      notes += "no extra traditional forms (" + paths.extra_forms + " absent)\n";
    }
  }
  return s;
}

}  // namespace kv::dicts
