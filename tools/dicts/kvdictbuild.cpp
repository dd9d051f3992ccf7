// Builds pinyin.dic and kavorlx.dic from the packaged PinYin, Wubi and
// Unihan tables, and the extra traditional forms the font builder chose.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "assoc_build.h"
#include "dict_reader.h"
#include "lexicon.h"
#include "pinyin_build.h"
#include "sources.h"
#include "symbols.h"

namespace {

using namespace kv::dicts;

void Usage() {
  std::cerr << "usage: kvdictbuild --out DIR [--terra FILE] [--luna FILE] [--wubi FILE] [--essay FILE]\n"
               "                   [--unihan-readings FILE] [--unihan-variants FILE] [--extra-forms FILE]\n"
               "                   [--min-further-usage COUNT] [--next-word-chars N] [--phrase-value X]\n"
               "                   [--homophone-ratio X] [--key-bytes N] [--explain HANZI]\n";
}

// Prints the failure itself, so main only has to turn false into its exit code.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string error;
  if (kv::dicts::WriteBuiltFile(path, bytes, error)) return true;
  std::cerr << "kvdictbuild: " << error << "\n";
  return false;
}

}  // namespace

// Builds both dictionaries in memory before writing either, so a failed build leaves the output
// directory as it was. The order matters: the lexicon needs the GB table and the sources, and the
// association dictionary needs a reader over the finished pinyin.dic. Exit code 2 means a bad
// command line, 1 a failed build or write.
int main(int argc, char** argv) {
  SourcePaths paths;
  std::string out_dir, explain;
  PinyinBuildOptions py_options;
  AssocBuildOptions lx_options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Each option takes a value, so an argument standing last without one is refused before its
    // name is even looked at.
    if (i + 1 >= argc) {
      Usage();
      return 2;
    }
    std::string v = argv[++i];
    if (a == "--out") out_dir = v;
    else if (a == "--terra") paths.terra = v;
    else if (a == "--luna") paths.luna = v;
    else if (a == "--wubi") paths.wubi = v;
    else if (a == "--essay") paths.essay = v;
    else if (a == "--unihan-readings") paths.unihan_readings = v;
    else if (a == "--unihan-variants") paths.unihan_variants = v;
    else if (a == "--extra-forms") paths.extra_forms = v;
    else if (a == "--explain") explain = v;
    else if (a == "--min-further-usage" || a == "--next-word-chars" || a == "--phrase-value" ||
             a == "--homophone-ratio" || a == "--key-bytes") {
      char* end = nullptr;
      const double x = std::strtod(v.c_str(), &end);
      // The whole value has to be a number: "12x" stops at the x, an empty value consumes nothing,
      // and a negative one must not reach the size_t casts below.
      if (end == v.c_str() || *end || x < 0) {
        Usage();
        return 2;
      }
      if (a == "--min-further-usage") py_options.min_further_usage = x;
      else if (a == "--next-word-chars") lx_options.next_word_chars = static_cast<size_t>(x);
      else if (a == "--phrase-value") lx_options.phrase_value = x;
      else if (a == "--key-bytes") lx_options.key_bytes = static_cast<size_t>(x);
      else lx_options.homophone_ratio = x;
    }
    else {
      Usage();
      return 2;
    }
  }
  if (out_dir.empty()) {
    Usage();
    return 2;
  }

  std::string error, notes;
  auto gb = GbTable::Build(&error);
  if (!gb) {
    std::cerr << "kvdictbuild: " << error << "\n";
    return 1;
  }
  auto sources = LoadSources(paths, error, notes);
  if (!sources) {
    std::cerr << "kvdictbuild: " << error << "\n";
    return 1;
  }
  std::cout << notes;
  Lexicon lex = BuildLexicon(*sources, *gb, error);
  // BuildLexicon reports failure by returning no characters, as it does when some hanzi has no
  // reading; error then names up to 20 of them.
  if (lex.chars.empty()) {
    std::cerr << "kvdictbuild: " << error << "\n";
    return 1;
  }
  // Without --explain the string is empty and the loop does nothing. A character outside GB2312
  // maps to 0, which Find does not know, so it is skipped silently. The build carries on after the
  // printout.
  for (char32_t u : DecodeUtf8(explain)) {
    const LexChar* c = lex.Find(gb->ToGb(u));
    if (!c) continue;
    std::printf("%s usage %.1f:", EncodeUtf8(u).c_str(), c->usage);
    for (const auto& r : c->readings) std::printf(" %s%.3f", SpellPinYin(r.reading).c_str(), r.share);
    std::printf("\n");
  }
  auto symbols = SymbolGroups(*gb, error);
  if (symbols.empty()) {
    std::cerr << "kvdictbuild: " << error << "\n";
    return 1;
  }
  PinyinBuild py = BuildPinyinDic(lex, symbols, py_options);
  if (py.bytes.empty()) {
    std::cerr << "kvdictbuild: pinyin.dic: " << py.error << "\n";
    return 1;
  }
  // Parse takes its bytes by value, so the reader works on a copy and py.bytes stays intact for
  // writing.
  auto py_reader = PinyinDic::Parse(py.bytes, error);
  if (!py_reader) {
    std::cerr << "kvdictbuild: built a file the reader refuses: " << error << "\n";
    return 1;
  }
  // A bare pointer into py_reader, which therefore has to stay alive and unchanged until
  // BuildAssocDic has returned.
  lx_options.pinyin = &*py_reader;
  AssocBuild lx = BuildAssocDic(lex, lx_options);
  if (lx.bytes.empty()) {
    std::cerr << "kvdictbuild: kavorlx.dic: " << lx.error << "\n";
    return 1;
  }
  // Our own readers must accept what we write before it replaces anything.
  if (!PinyinDic::Parse(py.bytes, error) || !AssocDic::Parse(lx.bytes, error)) {
    std::cerr << "kvdictbuild: built a file the reader refuses: " << error << "\n";
    return 1;
  }
  // pinyin.dic goes first, and if it fails kavorlx.dic is not attempted. If only the second write
  // fails, the new pinyin.dic is already in place, so the two files may come from different
  // builds.
  if (!WriteFile(out_dir + "/pinyin.dic", py.bytes) || !WriteFile(out_dir + "/kavorlx.dic", lx.bytes)) return 1;

  // The statistics are printed only once both files are written, so seeing them on stdout means
  // the run succeeded.
  const PinyinBuildStats& p = py.stats;
  std::printf("pinyin.dic: %d hanzi (%d level 1) under %d readings (%d beyond the main one, %d left out), "
              "%d syllable groups, %d symbols, %d traditional forms under %d readings; %zu of 27000 bytes\n",
              p.hanzi, p.level1, p.filings, p.further_readings, p.left_out, p.groups, p.symbols, p.extra_forms,
              p.extra_filings, p.bytes);
  const AssocBuildStats& a = lx.stats;
  std::printf("kavorlx.dic: %d of 3755 keys with a list, %d following characters (%d from across words), %d phrases, "
              "%d items left out for a heavier homophone, longest list %zu bytes, %d of the %d most frequent "
              "two-character words; %zu of 65530 data bytes, %zu bytes in all\n",
              a.keys_with_list, a.singles, a.next_word_singles, a.phrases, a.homophone_losers, a.longest_list,
              a.top_words_offered, a.top_words, a.data_bytes, a.file_bytes);
  return 0;
}
