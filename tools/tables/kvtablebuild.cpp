// kvtablebuild: one table input method (kvinput<letter>.dic, kvcizu<letter>.dic)
// from rime dictionaries, plain "code TAB text TAB weight" files or a field
// of the Unihan database, ordered by the use the rime essay counts.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "common/table_format.h"
#include "gbcode.h"
#include "sources.h"
#include "table_build.h"
#include "table_sources.h"

namespace {

using namespace kv::tables;
using kv::dicts::GbTable;

void Usage() {
  std::cerr <<
      "usage: kvtablebuild --out DIR --letter L --name NAME --keys letters|digits|letters-digits --length N\n"
      "                    [--auto-commit] [--phrases-only] [--range LOW-HIGH] [--by-weight]\n"
      "                    [--map FROM=TO] [--strip-digits] [--initials] [--first-last] [--no-words] [--derive-words]\n"
      "                    [--romanise wade-giles|yale]\n"
      "                    (--rime FILE | --plain FILE | --unihan FILE FIELD)...\n"
      "                    [--essay FILE] [--variants FILE]\n"
      "       kvtablebuild --top-chars N FILE [--essay FILE] [--variants FILE]\n"
      "Sources are read in the order given; a character's codes come from the first that lists it.\n";
}

// The Debian package of a packaged source, for the message when it is missing.
std::string PackageOf(const std::string& path) {
  // file is looked for anywhere in the path and the first match wins, so the short "Unihan_"
  // covers Unihan_Variants.txt.bz2 as well as its sister files.
  struct Known {
    const char* file;
    const char* package;
  };
  static constexpr Known kKnown[] = {
      {"stroke.dict.yaml", "rime-data-stroke"},     {"wubi86.dict.yaml", "rime-data-wubi"},
      {"cangjie5.dict.yaml", "rime-data-cangjie5"}, {"quick5.dict.yaml", "rime-data-quick5"},
      {"jyut6ping3", "rime-data-jyut6ping3"},       {"luna_pinyin.dict.yaml", "rime-data-luna-pinyin"},
      {"terra_pinyin.dict.yaml", "rime-data-terra-pinyin"}, {"essay.txt", "rime-essay"},
      {"Unihan_", "unicode-data"},
  };
  for (const Known& k : kKnown)
    if (path.find(k.file) != std::string::npos) return std::string(" (install the Debian package ") + k.package + ")";
  return "";
}

// Prints the reason itself when it fails, with the package to install if the path is a known one,
// so that main only has to return its exit status.
bool Read(const std::string& path, std::string& text) {
  std::string error;
  if (kv::dicts::ReadSourceFile(path, text, error)) return true;
  std::cerr << "kvtablebuild: " << error << PackageOf(path) << "\n";
  return false;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string error;
  if (kv::dicts::WriteBuiltFile(path, bytes, error)) return true;
  std::cerr << "kvtablebuild: " << error << "\n";
  return false;
}

// The whole string must be a decimal number: "12x" and "" fail and leave v as it was.
bool Int(const std::string& s, int& v) {
  char* end = nullptr;
  const long n = std::strtol(s.c_str(), &end, 10);
  if (end == s.c_str() || *end) return false;
  v = static_cast<int>(n);
  return true;
}

}  // namespace

// Works in stages: the options, then the variants and the essay that both modes need, then either
// the --top-chars list or the table and phrase file of one method. The exit status is 2 for a bad
// command line or name and 1 when reading, building or writing fails.
int main(int argc, char** argv) {
  MethodOptions o;
  // The essay and variants files are read in both modes, so these defaults must exist unless
  // --essay and --variants name others.
  std::string out_dir, name, keys, essay = "/usr/share/rime-data/essay.txt",
                                   variants = "/usr/share/unicode/Unihan_Variants.txt.bz2", top_file;
  int top = 0;
  struct Source {
    // field is filled for kUnihan alone.
    enum { kRime, kPlain, kUnihan } kind;
    std::string path, field;
  };
  std::vector<Source> sources;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i on to the argument it takes, so that the loop does not read the value again as an
    // option. Fails when the command line ends first.
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v, w;
    bool ok = true;
    // A branch that takes a value clears ok when the value is missing. The comma expressions
    // assign within the condition and yield their last operand: --range a-y sets low_key to a and
    // high_key to y and passes, while --map ab=cd passes because both sides have two characters.
    // An unknown option reaches the last branch and fails.
    if (a == "--auto-commit") o.auto_commit = true;
    else if (a == "--phrases-only") o.code_table = false;
    else if (a == "--by-weight") o.by_weight = true;
    else if (a == "--strip-digits") o.strip_digits = true;
    else if (a == "--initials") o.initials = true;
    else if (a == "--first-last") o.first_last = true;
    else if (a == "--no-words") o.words = false;
    else if (a == "--derive-words") o.derive_words = true;
    else if (a == "--romanise") ok = value(v) && (v == "wade-giles" || v == "yale") &&
                                     (o.romanise = v == "yale" ? Romanisation::kYale : Romanisation::kWadeGiles, true);
    else if (a == "--out") ok = value(out_dir);
    else if (a == "--name") ok = value(name);
    else if (a == "--keys") ok = value(keys);
    else if (a == "--essay") ok = value(essay);
    else if (a == "--variants") ok = value(variants);
    else if (a == "--letter") ok = value(v) && v.size() == 1 && (o.letter = std::toupper(static_cast<unsigned char>(v[0]))) >= 'A' && o.letter <= 'Z';
    else if (a == "--length") ok = value(v) && Int(v, o.length);
    else if (a == "--range") ok = value(v) && v.size() == 3 && v[1] == '-' && (o.low_key = v[0], o.high_key = v[2], true);
    else if (a == "--map") ok = value(v) && v.find('=') != std::string::npos && (o.map_from = v.substr(0, v.find('=')), o.map_to = v.substr(v.find('=') + 1), o.map_from.size() == o.map_to.size());
    else if (a == "--rime") ok = value(v) && (sources.push_back({Source::kRime, v, ""}), true);
    else if (a == "--plain") ok = value(v) && (sources.push_back({Source::kPlain, v, ""}), true);
    else if (a == "--unihan") ok = value(v) && value(w) && (sources.push_back({Source::kUnihan, v, w}), true);
    else if (a == "--top-chars") ok = value(v) && Int(v, top) && value(top_file);
    else ok = false;
    if (!ok) {
      Usage();
      return 2;
    }
  }
  // With --top-chars no method is built, so --keys may then be missing.
  if (keys == "letters") o.key_type = kv::table::kLetters;
  else if (keys == "digits") o.key_type = kv::table::kDigits;
  else if (keys == "letters-digits") o.key_type = kv::table::kLettersAndDigits;
  else if (top == 0) {
    Usage();
    return 2;
  }
  // top is 0 unless --top-chars sets it, so "--top-chars 0" is held to the options of a method
  // build.
  if (top == 0 && (out_dir.empty() || !o.letter || sources.empty() || o.length < 1 || o.length > kv::table::kMaxLength)) {
    Usage();
    return 2;
  }

  std::string error;
  auto gb = GbTable::Build(&error);
  if (!gb) {
    std::cerr << "kvtablebuild: " << error << "\n";
    return 1;
  }
  BuildInput input;
  std::string text;
  if (!Read(variants, text)) return 1;
  // Has to come before the essay, whose texts are simplified through this map.
  input.simplified = ParseSimplified(text);
  if (!Read(essay, text)) return 1;
  // Essay texts that simplify to the same text add up: forms counted 30 and 50 times give one
  // usage of 80.
  for (const auto& [t, w] : ParseEssay(text)) input.usage[Simplify(t, input.simplified)] += w;

  if (top > 0) {
    std::string out;
    // Two bytes a character, high byte first, without separators: code 0xB0A1 is written as B0 A1.
    for (kv::dicts::GbCode c : MostUsed(input.usage, *gb, static_cast<size_t>(top)))
      out += std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    return WriteFile(top_file, std::vector<uint8_t>(out.begin(), out.end())) ? 0 : 1;
  }

  const auto gb_name = gb->FromUtf8(name);
  // Counts two bytes for each character and keeps one byte of kNameSize free.
  if (!gb_name || gb_name->size() * 2 > kv::table::kNameSize - 1) {
    std::cerr << "kvtablebuild: the name must be at most two GB2312 characters\n";
    return 2;
  }
  for (kv::dicts::GbCode c : *gb_name) o.name += std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
  for (const Source& s : sources) {
    if (!Read(s.path, text)) return 1;
    // The order of the command line is kept, because the builder lets the first source that lists
    // a character supply its codes.
    input.sources.push_back(s.kind == Source::kRime    ? ParseRime(text)
                            : s.kind == Source::kPlain ? ParsePlain(text)
                                                       : ParseUnihanField(text, s.field));
    // Stops here rather than build a table that silently lacks one of its sources, as a mistyped
    // Unihan field would cause.
    if (input.sources.back().empty()) {
      std::cerr << "kvtablebuild: " << s.path << " holds no entries\n";
      return 1;
    }
  }

  BuildResult r = BuildMethod(o, input, *gb);
  // Printed before the error test, so that a failed build shows its warnings too.
  for (const std::string& w : r.warnings) std::cerr << "kvtablebuild: " << w << "\n";
  if (!r.error.empty()) {
    std::cerr << "kvtablebuild: method " << static_cast<char>(o.letter) << ": " << r.error << "\n";
    return 1;
  }
  const std::string letter(1, static_cast<char>(o.letter));
  const std::string phrase_path = out_dir + "/kvcizu" + letter + ".dic";
  if (!WriteFile(out_dir + "/kvinput" + letter + ".dic", r.table)) return 1;
  // A phrase file left by an earlier build must not stay beside a new table that has no phrases.
  // The result of remove is ignored, since usually there is no such file.
  if (r.phrases.empty()) std::remove(phrase_path.c_str());
  else if (!WriteFile(phrase_path, r.phrases)) return 1;

  // The dropped words and characters are not part of records, which counts what was written. A
  // derived word is counted a second time, among the word records or the dropped words.
  const BuildStats& s = r.stats;
  std::printf("kvinput%s.dic: %s, %d hanzi coded, %zu bytes; kvcizu%s.dic: %d phrases (%d words, %d characters), "
              "%d words and %d characters dropped from full buckets (longest %d bytes), %d words spelled from "
              "readings, %zu bytes; %d entries with other keys skipped\n",
              letter.c_str(), name.c_str(), s.chars_covered, s.table_bytes, letter.c_str(), s.records, s.word_records,
              s.char_records, s.dropped_words, s.dropped_chars, s.longest_bucket, s.derived_words, s.phrase_bytes,
              s.skipped);
  return 0;
}
