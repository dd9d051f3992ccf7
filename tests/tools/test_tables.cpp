// The table-method builder on small hand-made sources: which code each
// character keeps, what goes into the phrase file and in which order, what
// is refused, and the files the editor's checks accept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "common/table_format.h"
#include "gbcode.h"
#include "romanise.h"
#include "table_build.h"
#include "table_sources.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::tables;
namespace table = kv::table;
using kv::dicts::DecodeUtf8;
using kv::dicts::GbTable;

// The conversion table is built on the first call and then shared, so each test works with the
// same instance without building it again.
const GbTable& Gb() {
  static const GbTable gb = *GbTable::Build(nullptr);
  return gb;
}

// Gives each character as two bytes, high byte first: 啊, 0xB0A1, becomes B0 A1. Expected texts
// pass through here because the built files hold GB bytes, not UTF-8.
std::string GbText(const std::string& utf8) {
  const auto codes = Gb().FromUtf8(utf8);
  std::string out;
  for (auto c : codes.value()) out += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
  return out;
}

// Baseline options, a letter-keyed method whose codes have at most length keys. Tests change
// single fields on the returned copy.
MethodOptions Letters(int length = 4) {
  MethodOptions o;
  o.letter = 'T';
  o.name = GbText("测试");
  o.key_type = table::kLetters;
  o.length = length;
  return o;
}

// Each plain line is code, tab, text and an optional tab and weight. The usage text holds
// character and count; left empty, only the weights in the plain lines can order entries.
BuildInput Input(const std::string& plain, const std::string& usage = "") {
  BuildInput in;
  in.sources.push_back(ParsePlain(plain));
  in.usage = ParseEssay(usage);
  return in;
}

// The code the table gives a character, decoded as GetCode decodes it.
std::string StoredCode(const BuildResult& r, const std::string& utf8) {
  const table::Header h = table::ReadHeader(r.table.data());
  const std::string gb = GbText(utf8);
  // Rows and positions count from 1, so 啊 (B0 A1) is row 16, position 1. The table starts at
  // FirstRow with 94 entries of four bytes per row, hence the subtraction of FirstRow and of 1
  // below.
  const int row = static_cast<uint8_t>(gb[0]) - 0xA0, pos = static_cast<uint8_t>(gb[1]) - 0xA0;
  const uint8_t* p = r.table.data() + table::kHeaderSize + 4 * ((row - h.FirstRow) * 94 + pos - 1);
  // The value is stored low byte first. The top byte is widened before its shift, since shifting
  // an int by 24 could run into the sign bit.
  uint32_t v = static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
  std::string code;
  // Each quotient is a key number plus one, so 3 stands for key 2 and a zero value means no key is
  // left. That is how codes shorter than Length end, and why a character without a code gives an
  // empty string.
  for (int k = 0; k < h.Length && v; ++k) {
    code += static_cast<char>(table::KeyOf(h.KeyType, static_cast<int>(v / h.Weights[k]) - 1));
    v %= h.Weights[k];
  }
  return code;
}

// The phrases filed under code, in file order, as UTF-8 joined by '/'.
std::string Filed(const BuildResult& r, const std::string& code) {
  if (r.phrases.empty()) return "";
  std::vector<uint32_t> offsets(table::kIndexEntries);
  // The check also fills offsets, which the walk below depends on. A bucket runs from its own
  // offset up to the next one.
  EXPECT_EQ(table::CheckPhraseIndex(r.phrases.data(), r.phrases.size(), offsets.data()), table::Fault::kNone);
  const int b = table::PhraseHash(code.data(), static_cast<int>(code.size()));
  std::string out;
  // A record is its keys, its text and a closing zero byte. Codes with the same hash share a
  // bucket, so the keys of each record are compared before its text is taken.
  for (uint32_t p = offsets[static_cast<size_t>(b)]; p < offsets[static_cast<size_t>(b) + 1];) {
    uint32_t e = p;
    while (r.phrases[e] != 0) ++e;
    std::string keys, text;
    uint32_t k = p;
    // Key bytes are stored less kRecordKeyBase and never exceed 0xA0, so the first byte above that
    // starts the text.
    for (; r.phrases[k] <= 0xA0; ++k) keys += static_cast<char>(r.phrases[k] + table::kRecordKeyBase);
    // Setting the high bit gives back plain GB bytes. The result is therefore GB text, to be
    // compared with GbText and not with a UTF-8 literal.
    for (; k < e; ++k) text += static_cast<char>(r.phrases[k] | 0x80);
    if (keys == code) out += (out.empty() ? "" : "/") + text;
    p = e + 1;
  }
  return out;
}

// 中 has three codes of equal weight, so length alone decides: khk goes into the table, k and kh
// into the phrase file. Coverage counts characters, not codes, hence 2 for four lines.
TEST(TableBuild, EachCharacterKeepsItsLongestCodeAndFilesTheOthers) {
  const BuildResult r = BuildMethod(Letters(), Input("k\t中\t5\nkh\t中\t5\nkhk\t中\t5\nkhkz\t种\t2\n"), Gb());
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(StoredCode(r, "中"), "khk");
  EXPECT_EQ(StoredCode(r, "种"), "khkz");
  EXPECT_EQ(Filed(r, "k"), GbText("中"));
  EXPECT_EQ(Filed(r, "kh"), GbText("中"));
  EXPECT_EQ(Filed(r, "khk"), "");  // its own code: the table gives it
  EXPECT_EQ(r.stats.chars_covered, 2);
  EXPECT_EQ(table::CheckTable(r.table.data(), r.table.size(), nullptr), table::Fault::kNone);
}

// With by_weight the share decides instead of the length: xing has 92% against 8% for hang.
// strip_digits removes the tone, so hang4 is filed as hang.
TEST(TableBuild, ReadingMethodsKeepTheMostUsedReading) {
  MethodOptions o = Letters(6);
  o.by_weight = true;
  o.strip_digits = true;
  const BuildResult r = BuildMethod(o, Input("hang4\t行\t8%\nxing4\t行\t92%\nhang4\t航\t100%\n"), Gb());
  EXPECT_EQ(StoredCode(r, "行"), "xing");
  // The other reading lists both characters by use.
  const BuildResult w =
      BuildMethod(o, Input("hang4\t行\t8%\nxing4\t行\t92%\nhang4\t航\t100%\n", "行\t1000\n航\t10\n"), Gb());
  // 航 is listed although hang is its own code, because another character shares it. 行 leads even
  // at its 8% share: 80 of 1000 uses against 10.
  EXPECT_EQ(Filed(w, "hang"), GbText("行") + "/" + GbText("航"));
}

TEST(TableBuild, WordsAndCharactersOfACodeAreFiledByUse) {
  const BuildResult r =
      BuildMethod(Letters(), Input("wglg\t僵\t7\nwglg\t全国\t487\nwjjg\t倡\t9\nwjjg\t但是\t3\naaaa\t工\t1\naaaa\t式\t2\n"), Gb());
  // One order covers words and characters alike: 487 puts 全国 before 僵, while 9 puts 倡 before 但是.
  EXPECT_EQ(Filed(r, "wglg"), GbText("全国") + "/" + GbText("僵"));
  EXPECT_EQ(Filed(r, "wjjg"), GbText("倡") + "/" + GbText("但是"));
  // Characters sharing a code, without words: by use, not by row.
  EXPECT_EQ(Filed(r, "aaaa"), GbText("式") + "/" + GbText("工"));
  // Only 全国 and 但是 count as word records; the single characters filed beside them do not.
  EXPECT_EQ(r.stats.word_records, 2);
}

// A code that is too long is cut, abcdef to abc, but one with a key outside the method's set is
// dropped whole. ab1 leaves 阿 without a code and yields one warning that quotes it.
TEST(TableBuild, CodesAreCutToTheLengthAndStrangeKeysNamed) {
  MethodOptions o = Letters(3);
  const BuildResult r = BuildMethod(o, Input("abcdef\t啊\nab1\t阿\n"), Gb());
  EXPECT_EQ(StoredCode(r, "啊"), "abc");
  EXPECT_EQ(StoredCode(r, "阿"), "");
  EXPECT_EQ(r.stats.skipped, 1);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("ab1"), std::string::npos) << r.warnings[0];
}

TEST(TableBuild, CodesLongerThan32BitsHoldAreRefused) {
  // 26 letters: six keys fit, seven do not; five digits of strokes fit eight.
  EXPECT_TRUE(BuildMethod(Letters(6), Input("zzzzzz\t中\n"), Gb()).error.empty());
  // Seven letters already make 26^7, about 8.0 billion codes, against 4.3 billion values in 32
  // bits; six keys with an empty place make 27^6, about 387 million. The refusal comes back as
  // error text with an empty table, not as an exception.
  const BuildResult r = BuildMethod(Letters(7), Input("zzzzzzz\t中\n"), Gb());
  EXPECT_NE(r.error.find("do not fit 32 bits"), std::string::npos) << r.error;
  EXPECT_TRUE(r.table.empty());
  MethodOptions digits = Letters(8);
  digits.key_type = table::kDigits;
  EXPECT_TRUE(BuildMethod(digits, Input("12345123\t中\n"), Gb()).error.empty());
}

TEST(TableBuild, KeysMappedFirstAndLastAndInitials) {
  MethodOptions strokes = Letters(8);
  strokes.key_type = table::kDigits;
  // Each key is replaced by the one at the same place in map_to: s, z, h, s are places 2, 5, 1, 2,
  // so szhs becomes 2512.
  strokes.map_from = "hspnz";
  strokes.map_to = "12345";
  EXPECT_EQ(StoredCode(BuildMethod(strokes, Input("szhs\t中\n"), Gb()), "中"), "2512");
  MethodOptions quick = Letters(2);
  quick.first_last = true;
  EXPECT_EQ(StoredCode(BuildMethod(quick, Input("wmgi\t国\nl\t中\n"), Gb()), "国"), "wi");
  MethodOptions initials = Letters(6);
  // Without a code table only the header is written. Initials take the first letter of each
  // syllable separated by spaces, so zhong guo is filed under zg.
  initials.code_table = false;
  initials.initials = true;
  const BuildResult e = BuildMethod(initials, Input("zhong guo\t中国\t9\nzhong\t中\t9\n"), Gb());
  EXPECT_EQ(Filed(e, "zg"), GbText("中国"));
  EXPECT_EQ(Filed(e, "z"), "");  // words only
  EXPECT_EQ(e.table.size(), static_cast<size_t>(table::kHeaderSize));
}

TEST(TableBuild, FullBucketsDropTheLeastUsedPhrasesAndCountThem) {
  // 100 two-character words under one code: 9 bytes each, 55 fit in 500.
  std::string plain;
  const std::string hanzi = "啊阿埃挨哎唉哀皑癌蔼矮艾碍爱隘鞍氨安俺按暗岸胺案肮昂盎凹敖熬翱袄傲奥懊澳芭捌扒叭吧笆八疤巴拔跋靶把耙坝霸罢爸白柏百摆佰败拜稗斑班搬扳般颁板版扮拌伴瓣半办绊邦帮梆榜膀绑棒磅蚌镑傍谤苞胞包褒剥";
  const std::u32string chars = DecodeUtf8(hanzi);
  // The second character changes from 阿 to 埃 at i = 90, which keeps all 100 words distinct.
  // Weights fall from 1000 to 901, so the order of use is the order of i.
  for (int i = 0; i < 100; ++i)
    plain += "abcd\t" + kv::dicts::EncodeUtf8(chars[static_cast<size_t>(i % 90)]) +
             kv::dicts::EncodeUtf8(chars[static_cast<size_t>(i / 90 + 1)]) + "\t" + std::to_string(1000 - i) + "\n";
  const BuildResult r = BuildMethod(Letters(), Input(plain), Gb());
  EXPECT_EQ(r.stats.word_records + r.stats.dropped_words, 100);
  // A record is four keys, four text bytes and a zero. 55 of them take 495 bytes and a 56th would
  // need 504, so 45 words are dropped.
  EXPECT_EQ(r.stats.word_records, 55);
  EXPECT_LE(r.stats.longest_bucket, table::kBucketLimit);
  // The most used are kept.
  EXPECT_EQ(Filed(r, "abcd").substr(0, 4), GbText("啊阿"));
}

TEST(TableBuild, RimeColumnsAsTheHeaderNamesThem) {
  const std::string yaml =
      "# comment\n---\nname: t\ncolumns:\n  - text\n  - code\n  - stem\n...\n\n中\tl\tl\n国\twmgi\tw'mgi\n";
  // The columns list gives the third field its meaning. Here it is a stem and must not be read as
  // a weight; the header below has no list, so the third field is a weight there.
  const auto entries = ParseRime(yaml);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].code, "wmgi");
  EXPECT_EQ(entries[1].kind, SourceEntry::kNone);  // a stem is no weight
  const auto weighted = ParseRime("---\nname: t\n...\n行\thang\t8.22%\n工\ta\t99\n");
  ASSERT_EQ(weighted.size(), 2u);
  EXPECT_EQ(weighted[0].kind, SourceEntry::kShare);
  // A percentage is a share, stored as a fraction, while a bare number such as 99 is a count.
  EXPECT_DOUBLE_EQ(weighted[0].weight, 0.0822);
  EXPECT_EQ(weighted[1].kind, SourceEntry::kCount);
}

TEST(TableBuild, PinYinInWadeGilesAndYale) {
  struct Row {
    const char* pinyin;
    const char* wade_giles;
    const char* yale;
  };
  // Wade-Giles is spelled without apostrophes, so different syllables can coincide: zhi and chi
  // both give chih, ge and ke both ko. Yale keeps these apart. The letter v stands for ü, as in
  // lv.
  const Row rows[] = {
      {"zhong", "chung", "jung"},   {"guo", "kuo", "gwo"},      {"ren", "jen", "ren"},     {"de", "te", "de"},
      {"ge", "ko", "ge"},           {"zhi", "chih", "jr"},      {"chi", "chih", "chr"},    {"shi", "shih", "shr"},
      {"ri", "jih", "r"},           {"zi", "tzu", "dz"},        {"ci", "tzu", "tsz"},      {"si", "ssu", "sz"},
      {"xiang", "hsiang", "syang"}, {"jia", "chia", "jya"},     {"qiong", "chiung", "chyung"}, {"xue", "hsueh", "sywe"},
      {"ju", "chu", "jyu"},         {"lv", "lu", "lyu"},        {"lve", "lueh", "lywe"},   {"quan", "chuan", "chywan"},
      {"jun", "chun", "jyun"},      {"dui", "tui", "dwei"},     {"gui", "kuei", "gwei"},   {"duo", "to", "dwo"},
      {"shuo", "shuo", "shwo"},     {"dun", "tun", "dwun"},     {"bian", "pien", "byan"},  {"bie", "pieh", "bye"},
      {"liu", "liu", "lyou"},       {"biao", "piao", "byau"},   {"bo", "po", "bwo"},       {"yi", "i", "yi"},
      {"yin", "yin", "yin"},        {"yan", "yen", "yan"},      {"ye", "yeh", "ye"},       {"you", "yu", "you"},
      {"yu", "yu", "yu"},           {"yue", "yueh", "ywe"},     {"yuan", "yuan", "ywan"},  {"yong", "yung", "yung"},
      {"wu", "wu", "wu"},           {"wei", "wei", "wei"},      {"wen", "wen", "wen"},     {"wo", "wo", "wo"},
      {"er", "erh", "er"},          {"e", "o", "e"},            {"ao", "ao", "au"},        {"zhuang", "chuang", "jwang"},
      {"cong", "tsung", "tsung"},   {"xiu", "hsiu", "syou"},    {"xi", "hsi", "syi"},      {"ke", "ko", "ke"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Romanise(r.pinyin, Romanisation::kWadeGiles), r.wade_giles) << r.pinyin;
    EXPECT_EQ(Romanise(r.pinyin, Romanisation::kYale), r.yale) << r.pinyin;
  }
  // Words are spelled syllable by syllable.
  MethodOptions o = Letters(6);
  // The syllables are romanised and joined before the cut to six keys: zhong guo gives chungkuo,
  // filed as chungk.
  o.romanise = Romanisation::kWadeGiles;
  EXPECT_EQ(StoredCode(BuildMethod(o, Input("zhong\t中\n"), Gb()), "中"), "chung");
  EXPECT_EQ(Filed(BuildMethod(o, Input("zhong guo\t中国\t5\n"), Gb()), "chungk"), GbText("中国"));
}

TEST(TableBuild, TheProgramWritesBothFilesAndRefusesBadNames) {
  // The process id in the name keeps test runs at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("kvtables." + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before the program reads them.
  std::ofstream(dir / "my.txt") << "wo\t我\t100\nwom\t我们\t50\nni\t你\t90\n";
  std::ofstream(dir / "essay.txt") << "我\t10\n";
  std::ofstream(dir / "variants.txt") << "U+570B\tkSimplifiedVariant\tU+56FD\n";
  const std::string base = std::string(KV_TABLEBUILD) + " --out " + dir.string() + " --letter m --keys letters --length 4 --plain " +
                           (dir / "my.txt").string() + " --essay " + (dir / "essay.txt").string() + " --variants " +
                           (dir / "variants.txt").string();
  EXPECT_EQ(std::system((base + " --name 我的 >/dev/null").c_str()), 0);
  // The letter is given as m but appears in upper case in both file names.
  EXPECT_TRUE(fs::exists(dir / "kvinputM.dic"));
  EXPECT_TRUE(fs::exists(dir / "kvcizuM.dic"));
  // Only the name differs from the accepted run, so the failing exit status comes from its five
  // characters, where two were accepted.
  EXPECT_NE(std::system((base + " --name 太长的名字 2>/dev/null").c_str()), 0);
  fs::remove_all(dir);
}

}  // namespace
