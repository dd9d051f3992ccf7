// Tests of the dictionary builder: the syllable rules, the source parsers,
// the layout of pinyin.dic and kavorlx.dic on small made-up data, the readers'
// refusal of damaged files, and the quality of the dictionaries the build made.
#include <bzlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "assoc_build.h"
#include "dict_reader.h"
#include "lexicon.h"
#include "pinyin_build.h"
#include "sources.h"
#include "symbols.h"
#include "syllable.h"

namespace kv::dicts {
namespace {

namespace fs = std::filesystem;

// The table is built once, on the first call, and shared by the tests of this process. A failed
// build throws out of the initialiser, so the static stays uninitialised and the next call tries
// again; the exception carries the builder's own message.
const GbTable& Gb() {
  static const GbTable table = [] {
    std::string error;
    auto t = GbTable::Build(&error);
    if (!t) throw std::runtime_error(error);
    return *t;
  }();
  return table;
}

// Names a character in test data by its UTF-8 text. Text that does not convert, or converts to
// none or several codes, throws, so a typing slip in an expected value stops the test instead of
// comparing against a wrong code.
GbCode G(const char* utf8) {
  auto codes = Gb().FromUtf8(utf8);
  if (!codes || codes->size() != 1) throw std::runtime_error(std::string("not one GB2312 character: ") + utf8);
  return codes->front();
}

// Shorthand for a reading with a tone digit, as in zhong1. It unwraps the optional and throws on
// an empty one, so it suits only spellings the dictionary files; the refused ones are tested
// through ReadingFromNumbered itself.
Reading R(std::string_view numbered) {
  auto r = ReadingFromNumbered(numbered);
  if (!r) throw std::runtime_error("not a reading: " + std::string(numbered));
  return *r;
}

std::string Text(const std::vector<GbCode>& codes) { return Gb().Utf8(codes); }

// The process id keeps test processes running side by side apart. Tests inside one process get the
// same directory, so the tests that use it remove it at their end; an ASSERT that returns early
// leaves it behind for the next caller.
fs::path TempDir() {
  fs::path dir = fs::temp_directory_path() / ("kv_dicts_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

// Binary mode writes the bytes unchanged, which the packed bzip2 data needs as much as the text.
// The stream closes on return, so the file is complete when the caller goes on to read it.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// ---------------------------------------------------------------- syllables

TEST(Syllable, ParsesTypedSyllablesAsTheEditorDoes) {
  // The result is 0 for a complete syllable, 1 for an initial still waiting for a final and -1 for
  // text that is no syllable. A null initial leaves that field unchecked, while a null final
  // demands index -1.
  struct Case {
    const char* typed;
    int result;
    const char* initial;  // as in the initials string
    const char* final_spelling;
  };
  // The finals are the full ones, not the typed letters: xue is x with uue, because u after j, q,
  // x and y means ü, while lu keeps a plain u and nuu asks for ü. A lone v is complete with the
  // final a, where a lone b or o is an initial waiting for more.
  const Case cases[] = {
      {"zhong", 0, "Z", "ong"}, {"xue", 0, "x", "uue"},   {"jun", 0, "j", "uun"},   {"quan", 0, "q", "uuan"},
      {"lue", 0, "l", "uue"},   {"nue", 0, "n", "uue"},   {"lu", 0, "l", "u"},      {"nuu", 0, "n", "uu"},
      {"you", 0, "y", "iu"},    {"yo", 0, "y", "io"},     {"yong", 0, "y", "iong"}, {"yu", 0, "y", "uu"},
      {"yuan", 0, "y", "uuan"}, {"yue", 0, "y", "uue"},   {"yun", 0, "y", "uun"},   {"yi", 0, "y", "i"},
      {"yin", 0, "y", "in"},    {"ying", 0, "y", "ing"},  {"ya", 0, "y", "ia"},     {"yan", 0, "y", "ian"},
      {"ye", 0, "y", "ie"},     {"wu", 0, "w", "u"},      {"wei", 0, "w", "ui"},    {"wen", 0, "w", "un"},
      {"weng", 0, "w", "ung"},  {"wa", 0, "w", "ua"},     {"wo", 0, "w", "uo"},     {"er", 0, "e", "er"},
      {"e", 0, "e", "e"},       {"a", 0, "a", "a"},       {"ou", 0, "o", "ou"},     {"xian", 0, "x", "ian"},
      {"v", 0, "v", "a"},       {"vi", 0, "v", "i"},      {"zh", 1, "Z", nullptr},  {"o", 1, "o", nullptr},
      {"y", 1, "y", nullptr},   {"w", 1, "w", nullptr},   {"b", 1, "b", nullptr},   {"i", -1, nullptr, nullptr},
      {"u", -1, nullptr, nullptr}, {"yia", -1, nullptr, nullptr}, {"zhx", -1, nullptr, nullptr},
      {"", -1, nullptr, nullptr}};
  for (const Case& c : cases) {
    Parsed p = ParsePinYin(c.typed);
    EXPECT_EQ(p.result, c.result) << c.typed;
    if (c.initial) {
      // An initial is a position in kInitials, so the expected letter is looked up there; the
      // capital Z is the single letter that stands for zh.
      EXPECT_EQ(p.initial, static_cast<int>(kInitials.find(c.initial[0]))) << c.typed;
    }
    if (c.final_spelling) {
      // This has to stop the test: going on with -1 would index kFinals out of range on the next
      // line.
      ASSERT_GE(p.final_index, 0) << c.typed;
      EXPECT_EQ(kFinals[p.final_index], c.final_spelling) << c.typed;
    } else {
      // An initial alone and a refused text both carry -1, so a caller can tell from the final
      // alone that there is no whole syllable.
      EXPECT_EQ(p.final_index, -1) << c.typed;
    }
  }
}

// Both kinds of source spelling must end in the same Reading, which is then spelled back. So nv3,
// nu:3 and nǚ all come out as nuu3, lve4 and lüè as lue4, and the neutral tone as 5 whether it was
// written 0, 5 or without a mark.
TEST(Syllable, ReadsDictionarySpellingsAndSpellsThemForTheCodeDisplay) {
  struct Case {
    const char* source;
    bool marked;
    const char* spelled;  // nullptr: not filed
  };
  const Case cases[] = {
      {"zhong1", false, "zhong1 "}, {"yi4", false, "yi4 "},     {"you2", false, "you2 "},  {"wei4", false, "wei4 "},
      {"jue2", false, "jue2 "},     {"nv3", false, "nuu3 "},    {"lve4", false, "lue4 "},  {"nu:3", false, "nuu3 "},
      {"de5", false, "de5 "},       {"de0", false, "de5 "},     {"er2", false, "er2 "},    {"o1", false, "o1 "},
      {"zhōng", true, "zhong1 "},   {"lüè", true, "lue4 "},     {"nǚ", true, "nuu3 "},     {"lǜ", true, "luu4 "},
      {"de", true, "de5 "},         {"xué", true, "xue2 "},     {"yǔ", true, "yu3 "},      {"wēng", true, "weng1 "},
      {"r5", false, nullptr},       {"m2", false, nullptr},     {"ng2", false, nullptr},   {"hm5", false, nullptr},
      {"eh1", false, nullptr},      {"ḿ", true, nullptr},       {"ńg", true, nullptr},     {"ê̄", true, nullptr}};
  // A null spelling marks a sound that has no initial and final in the editor's tables, such as m2
  // or ng2. The parser must return an empty optional for it, and the loop moves on before anything
  // is dereferenced.
  for (const Case& c : cases) {
    auto r = c.marked ? ReadingFromMarked(c.source) : ReadingFromNumbered(c.source);
    if (!c.spelled) {
      EXPECT_FALSE(r.has_value()) << c.source;
      continue;
    }
    ASSERT_TRUE(r.has_value()) << c.source;
    EXPECT_EQ(SpellPinYin(*r), c.spelled) << c.source;
  }
}

// ---------------------------------------------------------------- sources

TEST(Sources, RimeTablesGiveReadingsWithSharesAndWordWeights) {
  // Entries count from the line with three dots; what stands before is the file's own header. The
  // data mixes a percentage, a missing percentage, an unfiled syllable, a two-character word and a
  // commented entry, and the checks below tell them apart.
  const std::string table =
      "# comment\n---\nname: test\n...\n\n"
      "中\tzhong1\t97%\n中\tzhong4\t3%\n種\tzhong3\n種\tzhong4\t20%\n"
      "呣\tm2\n中國\tzhong1 guo2\n# 中\tzhong2\n";
  // The flag says that the syllables carry tone digits. The table further down has none and is
  // parsed with false.
  RimeReadings r = ParseRimeReadings(table, true);
  ASSERT_EQ(r[U'中'].size(), 2u);
  EXPECT_EQ(r[U'中'][0].reading, R("zhong1"));
  EXPECT_DOUBLE_EQ(r[U'中'][0].weight, 0.97);
  EXPECT_TRUE(r[U'中'][1].weighted);
  ASSERT_EQ(r[U'種'].size(), 2u);
  // zhong3 has no percentage in the table, so the flag must tell it from a reading whose share is
  // known. The weight alone could not say which of the two it is.
  EXPECT_FALSE(r[U'種'][0].weighted);
  EXPECT_EQ(r.count(U'呣'), 0u);  // m is no syllable the editor files
  EXPECT_EQ(r.count(U'國'), 0u);

  // Without tone digits the tone of the parsed reading means nothing, so the check below compares
  // just the final of zhe.
  RimeReadings untoned = ParseRimeReadings("...\n着\tzhe\t93.74%\n着\tzhao\t4.25%\n", false);
  ASSERT_EQ(untoned[U'着'].size(), 2u);
  EXPECT_EQ(untoned[U'着'][0].reading.Final(), R("zhe1").Final());

  // 中 is listed under two codes, with 563,673,763 and 2,720,000,000. The weights of one text are
  // not added up here, and a weight that is no number drops its line, as for 坏.
  auto w = ParseRimeWeights("...\n中\tk\t563673763\n中\tkhk\t2720000000\n中国\tkhlg\t1220000000\n坏\tx\tabc\n");
  EXPECT_DOUBLE_EQ(w[U"中"], 2720000000.0);  // the largest of its codes
  EXPECT_DOUBLE_EQ(w[U"中国"], 1220000000.0);
  EXPECT_EQ(w.count(U"坏"), 0u);
}

TEST(Sources, UnihanFieldsGiveCountsReadingsAndTraditionalForms) {
  UnihanData u;
  // Three notations are read: a marked syllable with its count in parentheses, a page position and
  // colon before a marked syllable, and a bare syllable. Both sounds given for 嗯 are ones the
  // editor cannot file, so its list has to end up empty.
  ParseUnihanReadings(
      "# x\nU+4E2D\tkHanyuPinlu\tzhōng(4875) zhòng(66)\nU+4E2D\tkXHC1983\t1494.100:zhōng 1501.040:zhòng\n"
      "U+4E2D\tkMandarin\tzhōng\nU+55EF\tkHanyuPinlu\tń(48) ňg(48)\nU+4E86\tkXHC1983\t0684.060:le 0711.150:liǎo\n",
      u);
  // A character may be its own traditional form: 种 lists itself and then 種, and both are kept in
  // the order of the line.
  ParseUnihanVariants("U+79CD\tkTraditionalVariant\tU+79CD U+7A2E\nU+79CD\tkSimplifiedVariant\tU+79CD\n", u);
  ASSERT_EQ(u.pinlu[U'中'].size(), 2u);
  EXPECT_DOUBLE_EQ(u.pinlu[U'中'][1].weight, 66);
  EXPECT_EQ(u.pinlu[U'中'][1].reading, R("zhong4"));
  EXPECT_TRUE(u.pinlu[U'嗯'].empty());
  EXPECT_EQ(u.xhc[U'中'], (std::vector<Reading>{R("zhong1"), R("zhong4")}));
  EXPECT_EQ(u.xhc[U'了'], (std::vector<Reading>{R("le5"), R("liao3")}));
  EXPECT_EQ(u.traditional[U'种'], (std::vector<char32_t>{U'种', U'種'}));
}

// Counts keyed by traditional text must be gathered for a simplified word over every mix of
// spellings, since the word list may write one word in several ways.
TEST(Sources, TraditionalKeyedCountsAreFoundUnderEveryFormOfASimplifiedText) {
  UnihanData u;
  // 为 leads to 為 by its traditional form, and 為 leads on to 爲 by a semantic variant, whose source
  // note after the < has to be cut off. The forms of 为 are therefore reached in two steps.
  ParseUnihanVariants(
      "U+4E3A\tkTraditionalVariant\tU+70BA\nU+70BA\tkSemanticVariant\tU+7232<kHKGlyph\n"
      "U+4E2D\tkTraditionalVariant\tU+4E2D\nU+56FD\tkTraditionalVariant\tU+570B\n"
      "U+4E7E\tkSimplifiedVariant\tU+4E7E U+5E72\n",
      u);
  const TraditionalForms forms = TraditionalSpellingForms(u);
  // 作为 collects 300 of 作爲, 20 of 作為 and 1 of 作为, which makes 321. The two lines of 中國 add up to
  // 55, unlike the repeated texts in Wubi's table. The line of 国 holds no number and counts
  // nothing.
  const WeightTable essay = ParseEssay("作爲\t300\n作為\t20\n作为\t1\n中國\t50\n中國\t5\n国\tx\n\n");
  struct Case {
    std::u32string simplified;
    double weight;
  };
  const Case cases[] = {{U"作为", 321}, {U"中国", 55}, {U"中心", 0}, {U"国", 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TraditionalKeyedWeight(c.simplified, essay, forms), c.weight);
  EXPECT_EQ(u.simplified[U'乾'], (std::vector<char32_t>{U'乾', U'干'}));

  // A word is kept when it has at least two characters and one fileable syllable for each of them.
  // The share behind 銀行 does not get in the way of its syllables.
  RimeWordReadings words = ParseRimeWordReadings(
      "...\n重新\tchong2 xin1\n銀行\tyin2 hang2\t80%\n重\tzhong4\n行行\thang2\n呣呣\tm2 m2\n");
  EXPECT_EQ(words[U"重新"], (std::vector<Reading>{R("chong2"), R("xin1")}));
  EXPECT_EQ(words[U"銀行"], (std::vector<Reading>{R("yin2"), R("hang2")}));
  EXPECT_EQ(words.size(), 2u);  // one character, too few syllables, or a syllable the editor cannot file
}

// A bad line is counted and skipped, and the lines after it are still read. Comment lines and
// empty lines are not counted as bad, and a carriage return at the end of a line is accepted.
TEST(Sources, ExtraFormLinesAreCheckedOneByOne) {
  int bad = 0;
  auto lines = ParseExtraForms(
      "# slot trad partner\nAFA1 U+7A2E D6D6\nAFA2 U+5E79 B8C9\r\nB0A1 U+5E79 B8C9\nAFA3 7A2E D6D6\n"
      "AFA4 U+7A2E A1A1\nAFA5 U+7A2E\n\n",
      &bad);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].slot, 0xAFA1);
  EXPECT_EQ(lines[0].traditional, U'種');
  EXPECT_EQ(lines[0].partner, 0xD6D6);
  EXPECT_EQ(lines[1].partner, 0xB8C9);
  // The four are a slot outside row 0xAF (B0A1), a code point without U+, the partner A1A1, which
  // is no hanzi, and a line without a partner.
  EXPECT_EQ(bad, 4);
}

TEST(Sources, Bzip2FilesAreUnpackedAndTruncatedOnesRefused) {
  fs::path dir = TempDir();
  std::string text = "U+4E2D\tkMandarin\tzhōng\n";
  for (int i = 0; i < 2000; ++i) text += "U+4E00\tkMandarin\tyī\n";
  std::vector<char> packed(text.size() + 1000);
  // This is the room in the buffer on the way in and the packed length on the way out, so the
  // writes below use len and not the size of the vector.
  unsigned len = static_cast<unsigned>(packed.size());
  ASSERT_EQ(BZ2_bzBuffToBuffCompress(packed.data(), &len, text.data(), static_cast<unsigned>(text.size()), 9, 0, 0),
            BZ_OK);
  WriteText(dir / "whole.txt.bz2", std::string(packed.data(), len));
  // Half of the packed bytes still begin with a proper bzip2 header, so the fault shows only when
  // the data ends too soon. Text unpacked up to that point must not pass for a whole source.
  WriteText(dir / "cut.txt.bz2", std::string(packed.data(), len / 2));
  std::string out, error;
  ASSERT_TRUE(ReadSourceFile((dir / "whole.txt.bz2").string(), out, error)) << error;
  EXPECT_EQ(out, text);
  EXPECT_FALSE(ReadSourceFile((dir / "cut.txt.bz2").string(), out, error));
  EXPECT_NE(error.find("not a complete bzip2 file"), std::string::npos) << error;
  fs::remove_all(dir);
}

// The set is loaded once complete, to show that the small files suffice, and then once per field
// with just that path broken. A failure can then come only from the path under test.
TEST(Sources, AMissingSourceNamesTheDebianPackage) {
  fs::path dir = TempDir();
  WriteText(dir / "terra.yaml", "...\n中\tzhong1\n");
  WriteText(dir / "luna.yaml", "...\n中\tzhong\n");
  WriteText(dir / "wubi.yaml", "...\n中\tk\t5\n");
  WriteText(dir / "essay.txt", "中\t5\n");
  WriteText(dir / "readings.txt", "U+4E2D\tkXHC1983\t1494.100:zhōng\n");
  WriteText(dir / "variants.txt", "U+79CD\tkTraditionalVariant\tU+7A2E\n");
  // Returns a fresh set of good paths on each call, so a path broken in one case does not carry
  // over into the next.
  auto complete = [&] {
    SourcePaths p;
    p.terra = (dir / "terra.yaml").string();
    p.luna = (dir / "luna.yaml").string();
    p.wubi = (dir / "wubi.yaml").string();
    p.essay = (dir / "essay.txt").string();
    p.unihan_readings = (dir / "readings.txt").string();
    p.unihan_variants = (dir / "variants.txt").string();
    p.extra_forms = (dir / "fanti-extra.txt").string();  // absent: no traditional forms
    return p;
  };
  std::string error, notes;
  ASSERT_TRUE(LoadSources(complete(), error, notes).has_value()) << error;
  // The extra forms are the one source that may be missing: loading goes on and says so in the
  // notes instead of failing.
  EXPECT_NE(notes.find("absent"), std::string::npos);
  // A pointer to member lets one loop break each of the six paths in turn. Both Unihan files come
  // from the same package, so that name is expected twice.
  struct Case {
    std::string SourcePaths::*field;
    std::string_view package;
  };
  const Case cases[] = {{&SourcePaths::terra, kTerraPackage},
                        {&SourcePaths::luna, kLunaPackage},
                        {&SourcePaths::wubi, kWubiPackage},
                        {&SourcePaths::essay, kEssayPackage},
                        {&SourcePaths::unihan_readings, kUnihanPackage},
                        {&SourcePaths::unihan_variants, kUnihanPackage}};
  for (const Case& c : cases) {
    SourcePaths p = complete();
    p.*(c.field) = (dir / "nowhere").string();
    // Clearing the message makes sure the text checked below was written for this case and not
    // left over from the one before.
    error.clear();
    EXPECT_FALSE(LoadSources(p, error, notes).has_value());
    EXPECT_NE(error.find("install the Debian package " + std::string(c.package)), std::string::npos) << error;
    EXPECT_NE(error.find("nowhere"), std::string::npos) << error;
  }
  fs::remove_all(dir);
}

// Runs the real builder as a process of its own, which also covers its exit status and its promise
// to leave no half-made dictionary behind.
TEST(Sources, TheBuilderStopsWithThePackageToInstallAndWritesNothing) {
  fs::path dir = TempDir();
  // The Wubi path names a file that does not exist. Standard error is joined to standard output
  // because popen hands back only the latter, and the message may be on either.
  std::string command = std::string(KV_DICTBUILD) + " --out " + dir.string() + " --wubi " + (dir / "nowhere").string() +
                        " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  char buf[256];
  while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  // pclose returns a wait status and not the exit code, so it is taken apart with the macros.
  // WIFEXITED comes first because WEXITSTATUS means nothing for a process ended by a signal.
  int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(output.find("install the Debian package rime-data-wubi"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(dir / "pinyin.dic"));
  EXPECT_FALSE(fs::exists(dir / "kavorlx.dic"));
  fs::remove_all(dir);
}

// ---------------------------------------------------------------- lexicon

// A handful of characters with what the real sources say about them.
Sources SmallSources() {
  // 中, 种, 是 and 国 have counts and dictionary readings, while 钟 has neither. The text 中x is given
  // the largest weight of the list, so it would stand first among the words if entries with other
  // signs were not dropped.
  Sources s;
  auto wr = [](const char* r, double w, bool weighted) { return WeightedReading{R(r), w, weighted}; };
  s.unihan.pinlu[U'中'] = {wr("zhong1", 4875, true), wr("zhong4", 66, true)};
  s.unihan.pinlu[U'种'] = {wr("zhong3", 3481, true), wr("zhong4", 285, true)};
  s.unihan.pinlu[U'是'] = {wr("shi4", 27098, true), wr("shi5", 1032, true)};
  s.unihan.pinlu[U'国'] = {wr("guo2", 2173, true)};
  s.unihan.xhc[U'中'] = {R("zhong1"), R("zhong4")};
  s.unihan.xhc[U'种'] = {R("chong2"), R("zhong3"), R("zhong4")};
  s.unihan.xhc[U'是'] = {R("shi4")};
  s.unihan.xhc[U'国'] = {R("guo2")};
  // 钟 has no count and no dictionary reading here: it reads as its traditional forms in the rime table.
  s.unihan.traditional[U'钟'] = {U'鐘', U'鍾'};
  s.terra[U'鐘'] = {wr("zhong1", 1, true)};
  s.terra[U'鍾'] = {wr("zhong1", 0.9, true), wr("zhong3", 0.1, true)};
  for (auto [text, weight] : std::initializer_list<std::pair<std::u32string, double>>{
           {U"中", 2.7e9}, {U"种", 8.6e8}, {U"是", 2.2e9}, {U"国", 5.2e8}, {U"钟", 2.4e8}, {U"中国", 1.2e9},
           {U"中心", 9.5e8}, {U"中国人", 3.0e8}, {U"国家", 4e8}, {U"中华人民共和国", 6.7e7}, {U"中x", 9e9}})
    s.wubi[text] = weight;
  return s;
}

// The sources are first used as they are, to show that a hanzi without a reading fails the whole
// build, and then with the gaps filled.
TEST(Lexicon, SharesComeFromCountsOrFromTheTraditionalForms) {
  std::string error;
  Lexicon lex = BuildLexicon(SmallSources(), Gb(), error);
  // The other GB2312 hanzi have no reading in these sources.
  EXPECT_TRUE(lex.chars.empty());
  EXPECT_NE(error.find("have no reading"), std::string::npos);

  Sources s = SmallSources();
  for (GbCode c : Gb().Hanzi()) {
    char32_t u = Gb().ToUnicode(c);
    // Characters with a dictionary reading or a traditional form are passed over, so 钟 still has
    // to find its reading through 鐘 and 鍾. The others get the placeholder a1, which is enough to
    // let the build succeed.
    if (!s.unihan.xhc.count(u) && !s.unihan.traditional.count(u)) s.unihan.mandarin[u] = {R("a1")};
  }
  lex = BuildLexicon(s, Gb(), error);
  // GB2312 has 3755 hanzi in level 1 and 3008 in level 2, which makes 6763. The check stops the
  // test on failure, since the pointers from Find are used below without a check for null.
  ASSERT_EQ(lex.chars.size(), 6763u) << error;
  const LexChar* zhong = lex.Find(G("中"));
  ASSERT_EQ(zhong->readings.size(), 2u);
  EXPECT_EQ(zhong->readings[0].reading, R("zhong1"));
  // The share is the reading's part of the character's counts: 66 of 4875 + 66, or about 1.3
  // percent.
  EXPECT_NEAR(zhong->readings[1].share, 66.0 / 4941, 1e-9);
  const LexChar* zhong3 = lex.Find(G("种"));
  ASSERT_EQ(zhong3->readings.size(), 3u);  // chong2 is listed though not counted
  EXPECT_EQ(zhong3->readings[0].reading, R("zhong3"));
  EXPECT_EQ(zhong3->readings[2].reading, R("chong2"));
  const LexChar* shi = lex.Find(G("是"));
  // shi5 has 1032 of 28,130 counts, under 4 percent, and the dictionary readings given for 是 hold
  // just shi4.
  ASSERT_EQ(shi->readings.size(), 1u);  // a rare neutral tone that no dictionary lists stays out
  const LexChar* bell = lex.Find(G("钟"));
  ASSERT_EQ(bell->readings.size(), 2u);
  EXPECT_EQ(bell->readings[0].reading, R("zhong1"));
  // The traditional forms are averaged: 鐘 reads zhong1 wholly and 鍾 to nine tenths, and (1 + 0.9)
  // / 2 is 0.95. The remaining 0.05 belongs to zhong3.
  EXPECT_NEAR(bell->readings[0].share, 0.95, 1e-9);
  EXPECT_GT(lex.Find(G("是"))->usage, lex.Find(G("国"))->usage);
  // 钟 has no count, but Wubi's table knows it, and that must already lift it above 啊, which
  // neither source mentions.
  EXPECT_GT(lex.Find(G("钟"))->usage, lex.Find(G("啊"))->usage);
  // Words are hanzi only, heaviest first.
  ASSERT_EQ(lex.words.size(), 5u);
  EXPECT_EQ(Text(lex.words[0].chars), "中国");
}

// Two figures are kept per character. usage takes in the essay's running text, while filing_usage
// leaves it out, so the essay may change the order of characters without changing which further
// readings are worth their space.
TEST(Lexicon, UsageCountsTheEssaysWordsButFurtherReadingsAreFiledWithoutThem) {
  Sources s = SmallSources();
  for (GbCode c : Gb().Hanzi()) {
    char32_t u = Gb().ToUnicode(c);
    if (!s.unihan.xhc.count(u) && !s.unihan.traditional.count(u)) s.unihan.mandarin[u] = {R("a1")};
  }
  // Four characters the count and Wubi's table find equally common.
  for (auto [u, reading] : {std::pair{U'甲', "jia3"}, {U'乙', "yi3"}, {U'丙', "bing3"}, {U'发', "fa1"}}) {
    // With the same count and the same Wubi weight, a difference in usage among these four can
    // come only from the essay.
    s.unihan.pinlu[u] = {WeightedReading{R(reading), 100, true}};
    s.wubi[std::u32string(1, u)] = 1e8;
  }
  // rime-essay writes 发 as 發 and 髮: it stands 30 times in running text, 甲 40 (twice in 甲甲), 乙 20.
  s.unihan.traditional[U'发'] = {U'發', U'髮'};
  // The forms are worked out from the Unihan data as it stands at this moment, so 发 must have its
  // two traditional forms before this call, or 發現 and 頭髮 would count for nothing.
  s.essay_forms = TraditionalSpellingForms(s.unihan);
  s.essay = {{U"甲", 10}, {U"甲甲", 15}, {U"發現", 15}, {U"頭髮", 15}, {U"乙", 20}};
  std::string error;
  Lexicon lex = BuildLexicon(s, Gb(), error);
  ASSERT_FALSE(lex.chars.empty()) << error;
  const LexChar *jia = lex.Find(G("甲")), *yi = lex.Find(G("乙")), *bing = lex.Find(G("丙")), *fa = lex.Find(G("发"));
  EXPECT_GT(jia->usage, fa->usage);
  EXPECT_GT(fa->usage, yi->usage);
  EXPECT_GT(yi->usage, bing->usage);
  for (const LexChar* c : {jia, yi, fa}) EXPECT_DOUBLE_EQ(c->filing_usage, bing->filing_usage);
}

// Wubi's list is simplified and the essay traditional, so words are matched across the two scripts
// before they are weighed. 中国 stands in both, 国人 just in the essay and 中心 just in Wubi's list.
TEST(Lexicon, WordsComeFromBothListsWeighedByBothAndReadAsThePinYinTableSpellsThem) {
  Sources s = SmallSources();
  for (GbCode c : Gb().Hanzi()) {
    char32_t u = Gb().ToUnicode(c);
    if (!s.unihan.xhc.count(u) && !s.unihan.traditional.count(u)) s.unihan.mandarin[u] = {R("a1")};
  }
  s.unihan.traditional[U'国'] = {U'國'};
  s.unihan.simplified[U'國'] = {U'国'};
  s.unihan.simplified[U'乾'] = {U'乾', U'干'};
  s.essay_forms = TraditionalSpellingForms(s.unihan);
  s.essay = {{U"中國", 1000}, {U"國人", 900}, {U"乾淨", 800}, {U"中", 4000}};
  // zhong4 is not the main reading of 中. Finding it in the finished word shows that the reading
  // came from the word table and was not put together from the characters.
  s.terra_words = {{U"中國", {R("zhong4"), R("guo2")}}};
  std::string error;
  Lexicon lex = BuildLexicon(s, Gb(), error);
  ASSERT_FALSE(lex.chars.empty()) << error;
  std::vector<std::string> words;
  for (const LexWord& w : lex.words) words.push_back(Text(w.chars));
  // 国人 is only in rime-essay, yet it is used more there than 中心 is in Wubi's list alone;
  // 乾淨 could be 乾净 or 干净 and is left out.
  EXPECT_EQ(words, (std::vector<std::string>{"中国", "国人", "中心", "国家", "中国人", "中华人民共和国"}));
  EXPECT_EQ(lex.words[0].readings, (std::vector<Reading>{R("zhong4"), R("guo2")}));
  // 国家 is in no word table, so it takes the main reading of each character: guo2, and for 家 the
  // placeholder a1.
  EXPECT_EQ(lex.words[3].readings, (std::vector<Reading>{R("guo2"), R("a1")}));
  // The share of running text in which 中 is a word by itself: 4000 of 1000 + 900 + 800 + 4000. The
  // 800 of 乾淨 stay in the total although the word itself is left out.
  EXPECT_NEAR(lex.Find(G("中"))->alone, 4000.0 / 6700, 1e-9);
  // A word both lists hold weighs the geometric mean of its shares; one only a list holds, a
  // tenth of its share there (the essay counts 6,700, Wubi's words 1.1917e10).
  EXPECT_NEAR(lex.words[0].weight, std::sqrt(1000.0 / 6700 * 1.2e9 / 1.1917e10), 1e-9);
  EXPECT_NEAR(lex.words[1].weight, 900.0 / 6700 / 10, 1e-9);
  EXPECT_NEAR(lex.words[2].weight, 9.5e8 / 1.1917e10 / 10, 1e-9);
}

// One way of spoiling a good file. The function changes the bytes in place, and message is a part
// of the error text that the parser must answer with.
struct Damage {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> damage;
  const char* message;
};

// Each damaged copy of a good file is refused with its message; the good file is taken.
template <typename Dic>
void ExpectRefused(const std::vector<uint8_t>& good, const std::vector<Damage>& cases) {
  for (const Damage& c : cases) {
    // Each case starts from a fresh copy, so the damages do not pile up.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    std::string error;
    EXPECT_FALSE(Dic::Parse(bytes, error).has_value()) << c.what;
    // The message is checked as well as the refusal, since a file refused for some other reason
    // would leave the intended check untested.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
  // The untouched file is parsed last, which shows that the refusals above come from the damage
  // and not from the file they started with.
  std::string error;
  EXPECT_TRUE(Dic::Parse(good, error).has_value()) << error;
}

// ---------------------------------------------------------------- pinyin.dic layout

LexChar Char(const char* c, double usage, std::vector<std::pair<const char*, double>> readings) {
  LexChar lc{G(c), usage, {}};
  // Both usages are set to the same figure, so the layout tests can reckon the use of a reading as
  // usage times share, as in 2000 * 0.08 = 160 for 种 zhong4.
  lc.filing_usage = usage;
  for (auto [r, share] : readings) lc.readings.push_back({R(r), share});
  return lc;
}

Lexicon SmallLexicon() {
  Lexicon lex;
  lex.chars = {Char("中", 3490, {{"zhong1", 0.987}, {"zhong4", 0.013}}),
               Char("钟", 900, {{"zhong1", 1}}),
               Char("忪", 10, {{"song1", 0.6}, {"zhong1", 0.4}}),  // level 2
               Char("终", 600, {{"zhong1", 1}}),
               Char("种", 2000, {{"zhong3", 0.92}, {"zhong4", 0.08}, {"chong2", 0.001}}),
               Char("重", 1100, {{"zhong4", 0.85}, {"chong2", 0.15}}),
               Char("国", 2170, {{"guo2", 1}}),
               Char("庄", 300, {{"zhuang1", 1}}),
               Char("装", 500, {{"zhuang1", 0.5}, {"zhuang4", 0.3}, {"zhuang3", 0.1}, {"zhuang2", 0.1}})};
  // The characters are written above in groups that are easy to read and are then put in code
  // order. The other lexicons made by hand here do the same, and sort again whenever a test adds a
  // character.
  std::sort(lex.chars.begin(), lex.chars.end(), [](const LexChar& a, const LexChar& b) { return a.gb < b.gb; });
  // An extra form has its slot, its simplified partner and its own readings. The ting2 of the
  // third is no reading of 重, which brings out the rule for forms that share nothing with their
  // partner.
  lex.extras = {{0xAFA1, G("钟"), {R("zhong1")}}, {0xAFA2, G("种"), {R("zhong3"), R("zhong4")}},
                {0xAFA3, G("重"), {R("ting2")}}};
  return lex;
}

// Symbols are filed like syllables, under the initial v. The group with final 0 and tone 1 is the
// one that a lone v reaches, because v parses with the final a.
std::vector<SymbolGroup> SmallSymbols() {
  return {{MakeReading(kInitialV, 0, 1), {G("，"), G("。")}}, {MakeReading(kInitialV, 9, 1), {G("①")}}};
}

// Reads a built file back through the real parser, so the layout tests see what a reader of the
// file would see. An empty or malformed build throws with the parser's message.
PinyinDic Reparse(const std::vector<uint8_t>& bytes) {
  std::string error;
  auto d = PinyinDic::Parse(bytes, error);
  if (!d) throw std::runtime_error(error);
  return *d;
}

TEST(PinyinLayout, HeaderIndexAndGroupsFollowTheFileFormat) {
  PinyinBuild b = BuildPinyinDic(SmallLexicon(), SmallSymbols(), {});
  ASSERT_FALSE(b.bytes.empty()) << b.error;
  const auto& bytes = b.bytes;
  // The number of index entries is a 16-bit value, low byte first, in the last two bytes of the
  // 64-byte header. It includes the end entry, hence one more than the groups.
  size_t n = bytes[62] | bytes[63] << 8;
  ASSERT_EQ(n, static_cast<size_t>(b.stats.groups) + 1);
  // The end entry: byte 0 above every initial, start = number of characters.
  size_t end_at = 64 + 4 * (n - 1);
  EXPECT_GT(bytes[end_at], 0x9A);
  size_t chars = bytes[end_at + 2] | bytes[end_at + 3] << 8;
  // Header, four bytes per index entry and two bytes per filed character account for the whole
  // file, with no padding and nothing after them.
  EXPECT_EQ(bytes.size(), 64 + 4 * n + 2 * chars);
  EXPECT_EQ(b.stats.bytes, bytes.size());
  // Entries sorted by initial byte and code; every byte of the character array below 0x80.
  for (size_t k = 1; k + 1 < n; ++k) {
    // Initial byte and code are joined with the initial on top, so one comparison checks the order
    // by both. Strictly rising keys also rule out two groups for the same reading.
    auto key = [&](size_t e) { return bytes[64 + 4 * e] << 8 | bytes[64 + 4 * e + 1]; };
    EXPECT_LT(key(k - 1), key(k));
  }
  for (size_t i = 64 + 4 * n; i < bytes.size(); ++i) EXPECT_LT(bytes[i], 0x80) << i;

  PinyinDic d = Reparse(bytes);
  // zhong1: level 1 by use, then level 2, then the traditional form of row 0xAF.
  EXPECT_EQ(d.FindToned(R("zhong1")), (std::vector<GbCode>{G("中"), G("钟"), G("终"), G("忪"), 0xAFA1}));
  EXPECT_EQ(d.FindToned(R("zhong3")), (std::vector<GbCode>{G("种"), 0xAFA2}));
  // By use, 重 has 1100 * 0.85 = 935, 种 has 160 and 中 about 45. Behind them the form of 重 stands
  // ahead of that of 种, just as the partners do.
  EXPECT_EQ(d.FindToned(R("zhong4")), (std::vector<GbCode>{G("重"), G("种"), G("中"), 0xAFA3, 0xAFA2}));
  // A traditional form whose own readings the partner lacks goes under the partner's main reading.
  EXPECT_EQ(d.ReadingsOf(0xAFA3), (std::vector<Reading>{R("zhong4")}));
  EXPECT_EQ(d.ReadingsText(G("中")), "zhong1 zhong4 ");
  EXPECT_EQ(d.FindToned(MakeReading(kInitialV, 0, 1)), (std::vector<GbCode>{G("，"), G("。")}));
  EXPECT_EQ(b.stats.hanzi, 9);
  EXPECT_EQ(b.stats.extra_forms, 3);
  // The first and the third form are filed once, the second under both zhong3 and zhong4.
  EXPECT_EQ(b.stats.extra_filings, 4);
}

// One small dictionary is asked with different input: a whole syllable, an initial alone, a toned
// syllable, the symbols and text that does not parse. The flag says whether the traditional font,
// and with it row 0xAF, is in use.
TEST(PinyinLayout, UntonedListsAreFilteredAsTheEditorShowsThem) {
  PinyinDic d = Reparse(BuildPinyinDic(SmallLexicon(), SmallSymbols(), {}).bytes);
  struct Case {
    const char* typed;
    bool fanti;
    const char* expected;
  };
  // For zhong the groups give 中钟终 for tone 1, 种 for tone 3 and 重 for tone 4. 种 and 中 come up again
  // in tone 4 and are dropped there, and 忪 moves from tone 1 to the end because it is level 2.
  const Case cases[] = {
      // tone groups in tone order, level 1 first, level 2 at the end, each character once
      {"zhong", false, "中钟终种重忪"},
      {"zhong", true, "中钟终\xEE\x80\x80种\xEE\x80\x80重\xEE\x80\x80忪"},
      {"zh", false, "中钟终种重庄装"},  // an initial alone: no level 2
      {"zhong3", false, "种\xEE\x80\x80"},       // toned lists are shown as filed
      {"v", false, "，。"},
      {"zhonk", false, ""},
  };
  for (const Case& c : cases) {
    std::string got;
    // Extra forms are written as the private-use character U+E000, so the expected strings can
    // show where in the list they stand.
    for (GbCode g : d.Candidates(c.typed, c.fanti)) got += IsExtraForm(g) ? "\xEE\x80\x80" : Gb().Utf8(g);
    EXPECT_EQ(got, c.expected) << c.typed << (c.fanti ? " (traditional font)" : "");
  }
}

// Main readings are always filed, and further ones compete for the space left, the most used
// first. The limits below are set relative to the size of the unrestricted build, so the cases
// hold without counting bytes by hand.
TEST(PinyinLayout, FurtherReadingsGiveWayByUseWhenSpaceRunsOut) {
  Lexicon lex = SmallLexicon();
  lex.extras.clear();
  PinyinBuildOptions open;
  // With the floor at zero no reading is turned away for being rare, and space alone decides.
  open.min_further_usage = 0;
  PinyinBuild all = BuildPinyinDic(lex, {}, open);
  ASSERT_FALSE(all.bytes.empty());
  EXPECT_EQ(all.stats.left_out, 0);
  // 装 has four readings; the display room of 39 bytes holds them all.
  EXPECT_EQ(Reparse(all.bytes).ReadingsOf(G("装")).size(), 4u);

  // Two bytes short: the least used further reading (种 chong2, in a group that 重 opened) goes.
  PinyinBuildOptions tight = open;
  tight.max_bytes = all.stats.bytes - 2;
  PinyinBuild b = BuildPinyinDic(lex, {}, tight);
  ASSERT_FALSE(b.bytes.empty()) << b.error;
  EXPECT_EQ(b.stats.left_out, 1);
  EXPECT_EQ(Reparse(b.bytes).ReadingsText(G("种")), "zhong3 zhong4 ");
  EXPECT_EQ(Reparse(b.bytes).ReadingsText(G("忪")), "song1 zhong1 ");
  // Eight bytes short: 装 zhuang2, which would open a group of its own (six bytes), goes too,
  // while the less used but smaller 中 zhong4 and 忪 zhong1 still fit.
  tight.max_bytes = all.stats.bytes - 8;
  b = BuildPinyinDic(lex, {}, tight);
  EXPECT_EQ(b.stats.left_out, 2);
  EXPECT_EQ(Reparse(b.bytes).ReadingsText(G("装")), "zhuang1 zhuang3 zhuang4 ");
  EXPECT_EQ(Reparse(b.bytes).ReadingsText(G("种")), "zhong3 zhong4 ");
  EXPECT_EQ(Reparse(b.bytes).ReadingsText(G("中")), "zhong1 zhong4 ");
  EXPECT_LE(b.bytes.size(), tight.max_bytes);

  // A further reading used less than the floor stays out even with room to spare.
  PinyinBuildOptions floor;
  floor.min_further_usage = 50;  // 中 zhong4 is used 45 times, 种 zhong4 160
  PinyinDic floored = Reparse(BuildPinyinDic(lex, {}, floor).bytes);
  EXPECT_EQ(floored.ReadingsText(G("中")), "zhong1 ");
  EXPECT_EQ(floored.ReadingsText(G("种")), "zhong3 zhong4 ");

  PinyinBuildOptions small_room = open;
  small_room.readings_text_room = 16;  // "zhuang1 zhuang4 " and no more
  // Each of these spellings takes eight bytes with its space. The second place goes to zhuang4,
  // whose share of 0.3 beats the 0.1 of the other two.
  EXPECT_EQ(Reparse(BuildPinyinDic(lex, {}, small_room).bytes).ReadingsText(G("装")), "zhuang1 zhuang4 ");

  PinyinBuildOptions no_room;
  // Main readings alone take 110 bytes: 64 of header, 28 for six groups and the end entry, and 18
  // for nine characters. A main reading is not given up to save space, so the build fails with no
  // bytes.
  no_room.max_bytes = 100;
  PinyinBuild none = BuildPinyinDic(lex, {}, no_room);
  EXPECT_TRUE(none.bytes.empty());
  EXPECT_NE(none.error.find("main readings alone"), std::string::npos);
}

TEST(PinyinReader, RefusesFilesTheEditorCouldNotUse) {
  std::vector<uint8_t> good = BuildPinyinDic(SmallLexicon(), SmallSymbols(), {}).bytes;
  size_t n = good[62] | good[63] << 8;
  // Index entry k starts at 64 + 4 * k with the initial byte, the code and a two-byte start. The
  // cases spoil one of these at a time, or the length of the file; 0xFFFF as the start of the
  // second entry makes the third start before it.
  const std::vector<Damage> cases = {
      {"cut inside the header", [](auto& b) { b.resize(40); }, "shorter than its header"},
      {"index larger than the file", [](auto& b) { b[62] = 0xFF, b[63] = 0x7F; }, "does not fit"},
      {"no index", [](auto& b) { b[62] = 0, b[63] = 0; }, "does not fit"},
      {"characters cut off", [](auto& b) { b.resize(b.size() - 2); }, "do not fit"},
      {"no end entry", [n](auto& b) { b[64 + 4 * (n - 1)] = 0x85; }, "not an end entry"},
      {"entries out of order", [](auto& b) { std::swap(b[64], b[68]), std::swap(b[65], b[69]); }, "out of order"},
      {"start going back", [](auto& b) { b[64 + 4 + 2] = 0xFF, b[64 + 4 + 3] = 0xFF; }, "starts before"},
      {"bad initial", [](auto& b) { b[64] = 0x9B; }, "no valid syllable"},
      {"bad code", [](auto& b) { b[65] = 0; }, "no valid syllable"},
      {"character with bit 7", [](auto& b) { b.back() |= 0x80; }, "7-bit form"},
      {"more than the editor reads", [](auto& b) { b.resize(27001, 0x21); }, "reads only 27000"},
  };
  ExpectRefused<PinyinDic>(good, cases);
}

// ---------------------------------------------------------------- kavorlx.dic layout

Lexicon WordLexicon(std::vector<std::pair<const char*, double>> words, std::vector<std::pair<const char*, double>> keys) {
  Lexicon lex;
  // The keys share the placeholder reading a1 and the words get no readings, which will do for
  // tests that do not depend on how a word is read.
  for (auto [k, usage] : keys) lex.chars.push_back(LexChar{G(k), usage, {{R("a1"), 1}}});
  std::sort(lex.chars.begin(), lex.chars.end(), [](const LexChar& a, const LexChar& b) { return a.gb < b.gb; });
  for (auto [w, weight] : words) lex.words.push_back({*Gb().FromUtf8(w), weight, {}});
  std::sort(lex.words.begin(), lex.words.end(), [](const LexWord& a, const LexWord& b) { return a.weight > b.weight; });
  return lex;
}

// Gives the units stored after a key, in file order, as text. A unit is what follows the key, so
// the word 中国人 appears as 国人 under 中.
std::vector<std::string> UnitTexts(const AssocDic& d, const char* key) {
  std::vector<std::string> out;
  for (const auto& u : d.Units(G(key))) out.push_back(Text(u));
  return out;
}

// 华人民共和国 weighs 95, more than 心 with 90 and 文 with 10, yet it must stand behind both: weight
// orders units only within the single characters and within the phrases.
TEST(AssocLayout, SingleCharactersFirstThenPhrasesEachByWeight) {
  Lexicon lex = WordLexicon({{"中国", 100}, {"中心", 90}, {"中华人民共和国", 95}, {"中国人", 80}, {"国家", 50},
                             {"啊呀", 1}, {"中文", 10}},
                            {{"中", 100}, {"国", 50}, {"啊", 1}});
  AssocBuildOptions words_only;  // followers across words have a test of their own
  words_only.next_word_chars = 0;
  AssocBuild b = BuildAssocDic(lex, words_only);
  ASSERT_FALSE(b.bytes.empty());
  std::string error;
  auto d = AssocDic::Parse(b.bytes, error);
  ASSERT_TRUE(d.has_value()) << error;
  EXPECT_EQ(UnitTexts(*d, "中"), (std::vector<std::string>{"国", "心", "文", "华人民共和国", "国人"}));
  EXPECT_EQ(UnitTexts(*d, "国"), (std::vector<std::string>{"家"}));
  EXPECT_EQ(UnitTexts(*d, "啊"), (std::vector<std::string>{"呀"}));
  EXPECT_TRUE(d->Units(G("吧")).empty());
  // The bytes of 中's list: 国 心 文 in 7-bit form, then the phrases with bit 7 on their first byte.
  int k = AssocKey(G("中"));
  // The index holds one 16-bit start per key, low byte first, counted in two-byte characters from
  // the start of the data. Hence the doubling.
  size_t from = kAssocDataAt + 2 * (b.bytes[64 + 2 * k] | b.bytes[65 + 2 * k] << 8);
  // B9FA with bit 7 cleared in both bytes is 39 7A. A set bit 7 is thus free to mark where a
  // phrase begins.
  EXPECT_EQ(b.bytes[from], 0x39);  // 国 B9FA
  EXPECT_EQ(b.bytes[from + 1], 0x7A);
  EXPECT_EQ(b.bytes[from + 6], 0xBB);  // 华 BBAA, phrase start
  EXPECT_EQ(b.bytes[from + 8], 0x48);  // 人 C8CB, inside the phrase
  EXPECT_EQ(b.stats.singles, 5);
  EXPECT_EQ(b.stats.phrases, 2);
  // 中 takes 6 bytes for three single characters, 12 for the phrase of six and 4 for 国人; 国 and 啊
  // take 2 each, which gives 26.
  EXPECT_EQ(b.stats.data_bytes, 26u);
  EXPECT_EQ(b.bytes.size(), kAssocDataAt + 26);
}

TEST(AssocLayout, EveryKeyTakesItsBestUnitThenTheMostUsedUnitsOfAllKeysTakeTheRest) {
  Lexicon lex = WordLexicon({{"中国", 100}, {"中心", 90}, {"中文", 80}, {"中华", 70}, {"啊呀", 60}, {"啊哈", 50},
                             {"啊哟", 40}, {"吧台", 30}},
                            {{"中", 10000}, {"啊", 100}, {"吧", 1}});
  AssocBuildOptions o;
  // Room for six single characters. 国, 呀 and 台 are taken first as the best of their keys, and the
  // other three places go to 心, 文 and 华, whose 90, 80 and 70 beat the 50 of 哈.
  o.data_bytes = 12;
  AssocBuild b = BuildAssocDic(lex, o);
  std::string error;
  auto d = AssocDic::Parse(b.bytes, error);
  ASSERT_TRUE(d.has_value()) << error;
  EXPECT_EQ(b.stats.data_bytes, 12u);
  EXPECT_EQ(d->DataLen(), 12u);
  EXPECT_EQ(UnitTexts(*d, "中"), (std::vector<std::string>{"国", "心", "文", "华"}));
  EXPECT_EQ(UnitTexts(*d, "啊"), (std::vector<std::string>{"呀"}));
  EXPECT_EQ(UnitTexts(*d, "吧"), (std::vector<std::string>{"台"}));

  // Beyond the first, a unit used more than the others wins its bytes however rare its key is.
  for (LexWord& w : lex.words) {
    if (Text(w.chars) == "啊呀") w.weight = 95;
    if (Text(w.chars) == "啊哈") w.weight = 85;
  }
  // The new weights break the falling order of the words, so it is restored before building again.
  // With 哈 at 85 the free places now go to 心, 哈 and 文, and 华 drops out.
  std::sort(lex.words.begin(), lex.words.end(), [](const LexWord& x, const LexWord& y) { return x.weight > y.weight; });
  d = AssocDic::Parse(BuildAssocDic(lex, o).bytes, error);
  ASSERT_TRUE(d.has_value()) << error;
  EXPECT_EQ(UnitTexts(*d, "中"), (std::vector<std::string>{"国", "心", "文"}));
  EXPECT_EQ(UnitTexts(*d, "啊"), (std::vector<std::string>{"呀", "哈"}));
  EXPECT_EQ(UnitTexts(*d, "吧"), (std::vector<std::string>{"台"}));

  o.data_bytes = 1000;
  o.key_bytes = 4;  // no list longer than two characters
  d = AssocDic::Parse(BuildAssocDic(lex, o).bytes, error);
  ASSERT_TRUE(d.has_value()) << error;
  EXPECT_EQ(UnitTexts(*d, "中"), (std::vector<std::string>{"国", "心"}));
  EXPECT_EQ(UnitTexts(*d, "吧"), (std::vector<std::string>{"台"}));
}

TEST(AssocReader, CompoundWordsJoinTheFirstListWithTheSecondSyllable) {
  Lexicon lex = WordLexicon({{"中国", 100}, {"中果", 5}, {"钟国", 3}, {"中国人", 50}, {"忪国", 9}, {"中心", 90}},
                            {{"中", 100}, {"钟", 50}});
  std::string error;
  auto d = AssocDic::Parse(BuildAssocDic(lex, {}).bytes, error);
  ASSERT_TRUE(d.has_value()) << error;
  // 中 is given twice, and its words must still be offered once. 过 ends no word here, 忪 is not
  // among the first characters and 心 not among the second, so 忪国 and 中心 stay out.
  std::vector<GbCode> first{G("中"), G("钟"), G("中")}, second{G("国"), G("果"), G("过")};
  std::vector<std::string> words;
  for (const auto& w : BuildCompound(*d, first, second)) words.push_back(Text(w));
  EXPECT_EQ(words, (std::vector<std::string>{"中国", "中果", "中国人", "钟国"}));

  // 200 bytes hold 50 two-character words; the 51st is not begun.
  std::vector<std::pair<std::string, double>> many;
  std::vector<GbCode> seconds;
  for (GbCode c : Gb().Hanzi()) {
    if (many.size() == 60) break;
    many.push_back({"中" + Gb().Utf8(c), 1000.0 - many.size()});
    seconds.push_back(c);
  }
  // These pairs point into the strings held by many, so many must not grow or go away while
  // word_list is in use. That is why the list is made in a second loop after the first has
  // finished.
  std::vector<std::pair<const char*, double>> word_list;
  for (const auto& [w, weight] : many) word_list.push_back({w.c_str(), weight});
  auto big = AssocDic::Parse(BuildAssocDic(WordLexicon(word_list, {{"中", 100}}), {}).bytes, error);
  ASSERT_TRUE(big.has_value()) << error;
  auto full = BuildCompound(*big, {G("中")}, seconds);
  // Ten more words would match, but a two-character word takes four bytes and 50 of them fill the
  // 200. The loop below checks that none was cut short to use up the space.
  ASSERT_EQ(full.size(), 50u);
  for (const auto& w : full) EXPECT_EQ(w.size(), 2u);
}

// 背 (bei1, bei4) comes before 北 (bei3) in the toneless list of bei, so 背景 stands ahead of 北京.
Lexicon HomophoneLexicon(double beijing, double beijing_behind) {
  Lexicon lex;
  lex.chars = {Char("背", 500, {{"bei4", 0.7}, {"bei1", 0.3}}), Char("北", 900, {{"bei3", 1}}),
               Char("景", 300, {{"jing3", 1}}), Char("京", 400, {{"jing1", 1}}), Char("包", 300, {{"bao1", 1}})};
  std::sort(lex.chars.begin(), lex.chars.end(), [](const LexChar& a, const LexChar& b) { return a.gb < b.gb; });
  // The first parameter is the weight of 背景, the word in front, and the second that of 北京 behind
  // it. 背包 is a third word with no rival, given the lowest weight, so its staying cannot be put
  // down to use.
  lex.words = {{{G("北"), G("京")}, beijing_behind, {R("bei3"), R("jing1")}},
               {{G("背"), G("景")}, beijing, {R("bei4"), R("jing3")}},
               {{G("背"), G("包")}, 1, {R("bei1"), R("bao1")}}};
  std::sort(lex.words.begin(), lex.words.end(), [](const LexWord& a, const LexWord& b) { return a.weight > b.weight; });
  return lex;
}

TEST(AssocChoice, AWordAheadOfAMuchMoreUsedHomophoneIsLeftOut) {
  struct Case {
    double beijing_front, beijing_behind;
    bool with_pinyin;
    std::vector<std::string> words;  // what typing beijing offers
  };
  // The outcome depends on two things at once: how much more the word behind is used, and whether
  // the PinYin lists are there to show which one stands in front.
  const Case cases[] = {
      {10, 50, true, {"北京"}},           // five times as often: 背景 goes
      {10, 20, true, {"背景", "北京"}},   // twice as often: both stay
      {10, 50, false, {"背景", "北京"}},  // without the PinYin lists nothing is known to stand ahead
      {50, 10, true, {"背景", "北京"}},   // the more used word is already first
  };
  for (const Case& c : cases) {
    Lexicon lex = HomophoneLexicon(c.beijing_front, c.beijing_behind);
    // The lists come from the same lexicon as the words, so 背 really stands ahead of 北 in them.
    // The builder is handed a pointer, so pinyin has to live until the build is done.
    PinyinDic pinyin = Reparse(BuildPinyinDic(lex, {}, {}).bytes);
    AssocBuildOptions o;
    o.next_word_chars = 0;
    o.pinyin = c.with_pinyin ? &pinyin : nullptr;
    AssocBuild b = BuildAssocDic(lex, o);
    std::string error;
    auto d = AssocDic::Parse(b.bytes, error);
    ASSERT_TRUE(d.has_value()) << error;
    std::vector<std::string> words;
    // 12 and 16 are the initial and the final of jing. Leaving out the tone lets 景 and 京 both
    // match, as they do when beijing is typed without tones.
    for (const auto& w : BuildCompound(*d, pinyin.Candidates("bei", false), pinyin.FindSyllable(12, 16)))
      words.push_back(Text(w));
    EXPECT_EQ(words, c.words) << c.beijing_front << " " << c.beijing_behind;
    // 背包 reads bei bao and has no homophone: it stays.
    EXPECT_EQ(UnitTexts(*d, "背").back(), "包");
  }
}

// After a character that can end a word, the next typed character begins another one, so the list
// of a key may also hold beginnings of words that form no word with it.
TEST(AssocChoice, CharactersThatBeginWordsFollowKeysThatEndThem) {
  Lexicon lex = WordLexicon({{"文件", 0.2}, {"中国", 0.1}}, {{"文", 10}, {"件", 10}, {"中", 10}, {"国", 10}});
  for (LexChar& c : lex.chars) {
    if (c.gb == G("文")) c.alone = 0.05;
  }
  lex.chars.push_back(LexChar{G("的"), 100, {{R("de5"), 1}}, 0.4});
  lex.chars.push_back(LexChar{G("是"), 100, {{R("shi4"), 1}}, 0.2});
  // 的 and 是 were appended at the end, out of code order, so the list has to be sorted again before
  // it is built from.
  std::sort(lex.chars.begin(), lex.chars.end(), [](const LexChar& a, const LexChar& b) { return a.gb < b.gb; });
  struct Case {
    size_t chars;
    const char* key;
    std::vector<std::string> units;
  };
  // As a beginning, 的 has 0.4, 文 has 0.2 from 文件 and 0.05 from standing alone, 是 has 0.2 and 中 has
  // 0.1 from 中国. That puts 文 between 的 and 是. A limit of 1 leaves just the first and 0 turns
  // followers off.
  const Case cases[] = {
      // 件 ends 文件: the next word begins with 的, 是, 文 (文件 and 文 alone) or 中, by how much each is used.
      {300, "件", {"的", "文", "是", "中"}},
      {1, "件", {"的"}},
      {0, "件", {}},
      // 文 begins 文件, and as a word of its own it ends too.
      {300, "文", {"件", "的", "文", "是", "中"}},
  };
  for (const Case& c : cases) {
    AssocBuildOptions o;
    o.next_word_chars = c.chars;
    std::string error;
    auto d = AssocDic::Parse(BuildAssocDic(lex, o).bytes, error);
    ASSERT_TRUE(d.has_value()) << error;
    EXPECT_EQ(UnitTexts(*d, c.key), c.units) << c.key << " " << c.chars;
  }
}

// 中 ends words, and 是, 师 and 市 begin them; 中时 is a word. In the toneless list of shi,
// 师 (shi1) comes before 时 (shi2) and 是 (shi4, ahead of 市 in its toned group).
Lexicon FollowerLexicon() {
  Lexicon lex;
  lex.chars = {Char("中", 100, {{"zhong1", 1}}), Char("师", 50, {{"shi1", 1}}), Char("时", 80, {{"shi2", 1}}),
               Char("是", 200, {{"shi4", 1}}), Char("市", 30, {{"shi4", 1}})};
  const std::pair<const char*, double> alone[] = {{"中", 0.1}, {"是", 0.5}, {"师", 0.4}, {"市", 0.1}};
  for (LexChar& c : lex.chars) {
    // A character that is not in the small table keeps the value it has, so 时 is no word by itself
    // here and can follow 中 only through the word 中时.
    for (auto [ch, share] : alone) c.alone = c.gb == G(ch) ? share : c.alone;
  }
  std::sort(lex.chars.begin(), lex.chars.end(), [](const LexChar& a, const LexChar& b) { return a.gb < b.gb; });
  lex.words = {{{G("中"), G("时")}, 0.04, {R("zhong1"), R("shi2")}}};
  return lex;
}

TEST(AssocChoice, AFollowerIsTakenForWhatItChangesInTheListsAfterTheKey) {
  Lexicon lex = FollowerLexicon();
  PinyinDic pinyin = Reparse(BuildPinyinDic(lex, {}, {}).bytes);
  // The cases below rest on this order, in which 师 and 时 stand ahead of 是. If the filing rules
  // ever changed it, the test should stop here and not fail in a puzzling way further on.
  ASSERT_EQ(Text(pinyin.Candidates("shi", false)), "师时是市");
  struct Case {
    size_t key_bytes;
    std::vector<std::string> units;  // of 中, heaviest first
  };
  // A unit of one character takes two bytes, so the limits of 2 and 4 leave room for one and for
  // two units. They show in which order units are admitted, which the long list alone would not.
  const Case cases[] = {
      // 市 follows 中 less often than 是, which already comes first in the lists of shi and shi4: it is left out.
      {1000, {"是", "时", "师", "中"}},
      // The word 中时 is worth most, yet without the more used 是 ahead of it, typing shi after 中 would
      // show 时 first: it waits until both fit.
      {2, {"是"}},
      {4, {"是", "时"}},
  };
  for (const Case& c : cases) {
    AssocBuildOptions o;
    o.pinyin = &pinyin;
    o.key_bytes = c.key_bytes;
    std::string error;
    auto d = AssocDic::Parse(BuildAssocDic(lex, o).bytes, error);
    ASSERT_TRUE(d.has_value()) << error;
    EXPECT_EQ(UnitTexts(*d, "中"), c.units) << c.key_bytes;
  }
  // Without the PinYin lists every follower counts by how often it follows.
  AssocBuildOptions blind;
  std::string error;
  auto d = AssocDic::Parse(BuildAssocDic(lex, blind).bytes, error);
  ASSERT_TRUE(d.has_value()) << error;
  // 市 returns, since nothing now tells the builder that it would change no list. 中 still stands
  // ahead of it: it begins a word with 0.1 alone and 0.04 in 中时, against 0.1 for 市.
  EXPECT_EQ(UnitTexts(*d, "中"), (std::vector<std::string>{"是", "时", "师", "中", "市"}));
}

TEST(AssocReader, RefusesFilesTheEditorCouldNotUse) {
  Lexicon lex = WordLexicon({{"中国", 100}, {"中国人", 50}}, {{"中", 100}});
  std::vector<uint8_t> good = BuildAssocDic(lex, {}).bytes;
  int k = AssocKey(G("中"));
  // Entry i of the index, at 64 + 2 * i, is the start of key i's list and also the end of the list
  // before it; entry 3755 closes the last one. Raising one start can therefore make its own list
  // end before it begins.
  const std::vector<Damage> cases = {
      {"cut inside the index", [](auto& b) { b.resize(7000); }, "shorter than its head"},
      {"index running past the data", [](auto& b) { b[64 + 2 * 3755] = 0x40; }, "runs past the data"},
      {"list ending before it starts", [k](auto& b) { b[64 + 2 * k] = 0xFF; }, "ends before it starts"},
      {"byte outside GB2312", [](auto& b) { b[kAssocDataAt + 1] = 0x7F; }, "outside GB2312"},
      {"phrase of one character",
       [k](auto& b) {
         b.resize(b.size() - 2);  // 国人 loses 人; every list after 中 starts one unit earlier
         // Changing the low byte is enough: the data holds just 国 and 国人, three characters, so the
         // starts are no larger than 3 and nothing is borrowed from the high byte.
         for (size_t i = k + 1; i <= 3755; ++i) b[64 + 2 * i] -= 1;
       },
       "phrase of one character"},
      {"more data than the editor reads", [](auto& b) { b.resize(kAssocDataAt + 65532, 0); }, "reads only 65530"},
  };
  ExpectRefused<AssocDic>(good, cases);
}

// ---------------------------------------------------------------- the built dictionaries

class BuiltDictionaries : public ::testing::Test {
 protected:
  // Missing dictionaries skip the tests, since a build may leave them out, but files that are
  // there and do not parse are a failure. Both readers are stored only after both files have
  // passed.
  void SetUp() override {
    // As built: the build's own editor learns into the copies beside it.
    const std::string built = KV_SHIPPED_DIR;
    std::string error;
    auto py = ReadFileBytes(built + "/pinyin.dic", error);
    auto lx = ReadFileBytes(built + "/kavorlx.dic", error);
    if (!py || !lx) GTEST_SKIP() << "dictionaries not built (KV_BUILD_DATA off?): " << error;
    auto p = PinyinDic::Parse(*py, error);
    ASSERT_TRUE(p.has_value()) << error;
    auto a = AssocDic::Parse(*lx, error);
    ASSERT_TRUE(a.has_value()) << error;
    pinyin_.emplace(std::move(*p));
    assoc_.emplace(std::move(*a));
    extra_forms_path_ = std::string(KV_DATA_DIR) + "/fanti-extra.txt";
  }

  // Returns the first n characters offered without the traditional font. A shorter list gives what
  // it has, so a missing entry shows up as a failed comparison and not as a read past the end.
  std::string First(std::string_view typed, size_t n = 1) const {
    auto list = pinyin_->Candidates(typed, false);
    list.resize(std::min(list.size(), n));
    return Text(list);
  }

  std::optional<PinyinDic> pinyin_;
  std::optional<AssocDic> assoc_;
  std::string extra_forms_path_;
};

TEST_F(BuiltDictionaries, FitTheEditorsBuffers) {
  EXPECT_LE(pinyin_->Size(), kPinyinMaxBytes);
  // Room is left for AddLX, which stops adding at 65,500 data bytes.
  EXPECT_LT(assoc_->DataLen(), kAssocEditLimit - 1000);
  // The lower bound catches a builder that stops early: a nearly empty file would pass the upper
  // bound just as well.
  EXPECT_GT(assoc_->DataLen(), 60000u);
  // Untoned lists are copied into 400 characters: every syllable and every initial typed alone fits.
  for (const auto& e : pinyin_->Entries()) {
    EXPECT_LT(pinyin_->Candidates(TypedSpelling(e.reading), true).size(), 400u) << TypedSpelling(e.reading);
  }
  for (char i : kInitials.substr(2, 24)) {
    // A capital in kInitials stands for a two-letter initial, so Z is typed as zh. The other
    // letters are typed as they are.
    std::string typed = i >= 'A' && i <= 'Z' ? std::string(1, static_cast<char>(i - 'A' + 'a')) + "h" : std::string(1, i);
    EXPECT_LT(pinyin_->Candidates(typed, true).size(), 400u) << typed;
  }
}

TEST_F(BuiltDictionaries, FileEveryHanziWhereItsSpellingFindsIt) {
  // The code display's text of each character, gathered in one pass over the groups.
  std::vector<std::string> text(65536);
  for (size_t k = 0; k < pinyin_->Entries().size(); ++k) {
    for (GbCode c : pinyin_->Group(k)) text[c] += SpellPinYin(pinyin_->Entries()[k].reading);
  }
  for (GbCode c : Gb().Hanzi()) {
    ASSERT_FALSE(text[c].empty()) << Gb().Utf8(c) << " is not filed";
    EXPECT_LE(text[c].size(), 39u) << Gb().Utf8(c);
  }
  // One character with several readings is compared with the reader's own text, which ties the
  // one-pass gathering above to what ReadingsText returns.
  EXPECT_EQ(pinyin_->ReadingsText(G("行")), text[G("行")]);
  for (const auto& e : pinyin_->Entries()) {
    if (e.reading.initial == kInitialV) continue;
    std::string typed = TypedSpelling(e.reading);
    Parsed p = ParsePinYin(typed);
    if (typed == "o") continue;  // reached through the initial o alone
    EXPECT_EQ(p.result, 0) << typed;
    // A typed spelling carries no tone, so the tone is taken from the entry. What is checked is
    // that parsing the spelling leads back to the same initial and final, and so to the group the
    // characters are filed in.
    EXPECT_EQ(MakeReading(p.initial, p.final_index, e.reading.Tone()), e.reading) << typed;
    // Each group lists level 1 before level 2 and row 0xAF last, with no repeats.
    auto g = pinyin_->FindToned(e.reading);
    auto rank = [](GbCode c) { return IsLevel1(c) ? 0 : IsLevel2(c) ? 1 : 2; };
    EXPECT_TRUE(std::is_sorted(g.begin(), g.end(), [&](GbCode a, GbCode b) { return rank(a) < rank(b); }))
        << SpellPinYin(e.reading);
    // Sorting brings repeats next to each other, where adjacent_find sees them. It destroys the
    // filed order, so it has to come after the check of the levels.
    std::sort(g.begin(), g.end());
    EXPECT_EQ(std::adjacent_find(g.begin(), g.end()), g.end()) << SpellPinYin(e.reading);
  }
}

TEST_F(BuiltDictionaries, PutTheMostUsedCharacterFirst) {
  struct Case {
    const char* typed;
    const char* first;
  };
  const Case cases[] = {{"zhong1", "中"}, {"guo2", "国"}, {"shi4", "是"}, {"de5", "的"}, {"zhong3", "种"},
                        {"ren2", "人"},   {"zhong", "中"},  {"ren", "人"},  {"wo3", "我"},
                        {"le5", "了"},    {"bu4", "不"},    {"zai4", "在"}, {"you3", "有"}, {"yi1", "一"}};
  for (const Case& c : cases) EXPECT_EQ(First(c.typed), c.first) << c.typed;
  EXPECT_EQ(pinyin_->ReadingsText(G("中")), "zhong1 zhong4 ");
  EXPECT_NE(pinyin_->ReadingsText(G("种")).find("zhong3 zhong4 "), std::string::npos);
}

TEST_F(BuiltDictionaries, OfferTheCommonWordsAfterTheirFirstCharacter) {
  struct Case {
    const char* first_syllable;
    const char* second_syllable;
    const char* word;
  };
  const Case cases[] = {{"zhong", "guo", "中国"}, {"ren", "min", "人民"}, {"shi", "jian", "时间"},
                        {"dian", "hua", "电话"},  {"peng", "you", "朋友"}};
  for (const Case& c : cases) {
    auto first = pinyin_->Candidates(c.first_syllable, false);
    Parsed p = ParsePinYin(c.second_syllable);
    auto words = BuildCompound(*assoc_, first, pinyin_->FindSyllable(p.initial, p.final_index));
    std::vector<std::string> top;
    // A word among the first three is good enough, since the exact order depends on the weights in
    // the sources installed where the build ran.
    for (size_t i = 0; i < words.size() && i < 3; ++i) top.push_back(Text(words[i]));
    EXPECT_NE(std::find(top.begin(), top.end(), c.word), top.end())
        << c.first_syllable << c.second_syllable << " offers " << ::testing::PrintToString(top);
  }
  auto units = UnitTexts(*assoc_, "中");
  // This must stop the test on failure, because begin() + 3 below would otherwise point past the
  // end of a shorter list.
  ASSERT_GE(units.size(), 3u);
  EXPECT_NE(std::find(units.begin(), units.begin() + 3, "国"), units.begin() + 3);
  // Phrases come after every single character.
  auto after = [&](const char* key) {
    auto u = UnitTexts(*assoc_, key);
    // A hanzi takes three bytes in UTF-8, so a longer text is a phrase. From the first phrase on,
    // no single character may follow; a list without phrases passes too.
    auto first_phrase = std::find_if(u.begin(), u.end(), [](const std::string& s) { return s.size() > 3; });
    return std::all_of(first_phrase, u.end(), [](const std::string& s) { return s.size() > 3; });
  };
  EXPECT_TRUE(after("中"));
  EXPECT_TRUE(after("人"));
  EXPECT_NE(std::find(units.begin(), units.end(), "华人民共和国"), units.end());
}

TEST_F(BuiltDictionaries, KeepSymbolsUnderV) {
  EXPECT_EQ(First("v", 3), "，。、");
  // A lone v offers the symbols of the final a, and a digit behind it picks the group of that
  // tone, just as with syllables. vi and ve reach further sets through their finals.
  EXPECT_EQ(First("v2", 2), "（）");
  EXPECT_EQ(First("vi1", 1), "①");
  EXPECT_EQ(First("ve2", 1), "α");
  EXPECT_EQ(pinyin_->Candidates("vi", false).size(), 72u);
}

TEST_F(BuiltDictionaries, FileTheExtraTraditionalFormsWithTheirSimplifiedHanzi) {
  std::string text, error;
  if (!ReadSourceFile(extra_forms_path_, text, error)) GTEST_SKIP() << "no fanti-extra.txt: " << error;
  auto lines = ParseExtraForms(text, nullptr);
  ASSERT_FALSE(lines.empty());
  for (const ExtraFormLine& l : lines) {
    auto mine = pinyin_->ReadingsOf(l.slot);
    auto partner = pinyin_->ReadingsOf(l.partner);
    ASSERT_FALSE(mine.empty()) << std::hex << l.slot;
    // A form may be filed only under readings of its partner, so whoever knows the simplified
    // character finds it. It must show up there with the traditional font and stay hidden without
    // it, where its code would have no proper shape.
    for (Reading r : mine) {
      EXPECT_NE(std::find(partner.begin(), partner.end(), r), partner.end()) << std::hex << l.slot;
      std::string typed = TypedSpelling(r);
      auto with = pinyin_->Candidates(typed, true), without = pinyin_->Candidates(typed, false);
      EXPECT_NE(std::find(with.begin(), with.end(), l.slot), with.end()) << typed;
      EXPECT_EQ(std::find(without.begin(), without.end(), l.slot), without.end()) << typed;
    }
  }
}

// How an everyday paragraph fares: the share of its hanzi on the first page of
// their toneless syllable list, and first in it.
TEST_F(BuiltDictionaries, AnEverydayParagraphFindsItsCharactersEarly) {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/tests/tools/dicts_paragraph.txt");
  ASSERT_TRUE(in) << "fixture missing";
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  ASSERT_EQ(lines.size() % 2, 0u);
  int total = 0, first_page = 0, first = 0;
  std::string missed;
  // The fixture alternates between a line of text and a line with the toneless syllables of its
  // hanzi, hence the steps of two and the check above for an even number of lines.
  for (size_t i = 0; i < lines.size(); i += 2) {
    std::vector<GbCode> hanzi;
    for (char32_t u : DecodeUtf8(lines[i])) {
      // Punctuation and other signs fall out here, because the syllable line has entries for hanzi
      // only. The check on the sizes below catches a syllable too many or too few before the two
      // lists are walked in step.
      GbCode c = Gb().ToGb(u);
      if (IsLevel1(c) || IsLevel2(c)) hanzi.push_back(c);
    }
    std::istringstream syllables(lines[i + 1]);
    std::vector<std::string> readings{std::istream_iterator<std::string>(syllables), {}};
    ASSERT_EQ(hanzi.size(), readings.size()) << lines[i];
    for (size_t j = 0; j < hanzi.size(); ++j) {
      auto list = pinyin_->Candidates(readings[j], false);
      auto at = std::find(list.begin(), list.end(), hanzi[j]);
      // A hanzi that is not in its list at all is a filing error and stops the test; one that is
      // merely far down just lowers the shares.
      ASSERT_NE(at, list.end()) << Gb().Utf8(hanzi[j]) << " not under " << readings[j];
      size_t pos = at - list.begin();
      ++total;
      // The comparisons add 1 or 0. A page is taken as ten characters, so positions 0 to 9 count,
      // and the report below prints positions counted from 1.
      first_page += pos < 10;
      first += pos == 0;
      if (pos >= 10) missed += Gb().Utf8(hanzi[j]) + readings[j] + "@" + std::to_string(pos + 1) + " ";
    }
  }
  // A fixture without hanzi would make both shares 0 / 0, which is not a number and fails both
  // limits below, so an empty paragraph cannot pass.
  double page_share = 100.0 * first_page / total, first_share = 100.0 * first / total;
  std::printf("paragraph: %d hanzi, %.1f%% on the first page, %.1f%% first\nbeyond the first page: %s\n", total,
              page_share, first_share, missed.c_str());
  // The properties go into the test report, so the two shares can be followed from build to build
  // even while they stay above the limits.
  RecordProperty("first_page_percent", std::to_string(page_share));
  RecordProperty("first_percent", std::to_string(first_share));
  // Untoned lists run tone by tone, so a fourth-tone 是 comes after every level-1 shi1, shi2, shi3.
  EXPECT_GE(page_share, 75.0);
  EXPECT_GE(first_share, 18.0);
}

}  // namespace
}  // namespace kv::dicts
