// ZhuYin with the dictionaries the build makes, through the headless editor
// as a user types: each layout's keys against PinYin typed in the same run,
// the code display, and every syllable filed reachable by its spelling.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "built_dicts.h"
#include "headless_run.h"
#include "ime_fixture.h"
#include "input/pinyin.h"
#include "input/zhuyin_spelling.h"

namespace {

using kvtest::HeadlessOptions;
using kvtest::InstallWithDictionaries;
using kvtest::ReadWholeFile;
using kvtest::RunHeadless;
using kvtest::TempDir;

// The candidate area of a BottomLine dump: the page markers, the labels and
// the candidates; "" when no list is shown. (A typed code holds no " 1 ".)
std::string Page(const std::string& bottom) {
  const size_t at = bottom.find(" 1 ");
  return at == std::string::npos || at < 2 ? "" : bottom.substr(at - 2);
}

struct Row {
  const char* what;
  const char* zhuyin;  // keys in the layout
  const char* pinyin;  // the same in PinYin
};

struct Layout {
  char letter;
  std::vector<Row> rows;
};

// Every row ends with something typed or a list shown, so that Escape
// clears it rather than open the menu.
const Layout kLayouts[] = {
    {'e',
     {{"wan", "x8", "wan"},
      {"wan3", "x83", "wan3"},
      {"zhong1, space as tone 1", ",x- ", "zhong1"},
      {"a consonant alone", ",", "zh"},
      {"the next page", ",>", "zh."},
      {"two syllables", ",x-vxo", "zhongguo"},
      {"e alone", "w", "e"},
      {"weng", "x-", "weng"},
      {"shi4 as sh alone", "/4", "shi4"},
      {"associations after a commit, paged", ",x-  >", "zhong1 ."}}},
    {'k',
     {{"wan", "j0", "wan"},
      {"wan3", "j03", "wan3"},
      {"zhong1, space as tone 1", "5j/ ", "zhong1"},
      {"a consonant alone", "5", "zh"},
      {"the next page", "5>", "zh."},
      {"two syllables", "5j/eji", "zhongguo"},
      {"two syllables by the apostrophe", "vu'0", "xi'an"},
      {"e alone", ",", "e"},
      {"weng", "j/", "weng"},
      {"shi4 as sh alone", "g4", "shi4"},
      {"space pages the associations", "5j/   ", "zhong1 ."}}},
    {'v',
     {{"wan", "u8", "wan"},
      {"wan3", "u83", "wan3"},
      {"zhong1", ",u-1", "zhong1"},
      {"the comma types zh", ",", "zh"},
      {"the full stop types ch", ".", "ch"},
      {"the next page and back", ",><", "zh.,"},
      {"two syllables", ",u-guo", "zhongguo"},
      {"two syllables by the apostrophe", "xi'8", "xi'an"},
      {"e alone", "w", "e"},
      {"weng", "u-", "weng"},
      {"shi4 as sh alone", "/4", "shi4"},
      {"a tone digit takes a candidate in a toned list", ",u-11>", "zhong11."}}},
};

TEST(ZhuYinSession, EachLayoutShowsWhatPinYinShowsForTheSameSyllable) {
  REQUIRE_DICTIONARIES();
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.letter);
    TempDir dir;
    // Each row's keys, a screen named by its number, Escape.
    auto rows = [&](const char* Row::*keys, const std::string& screen) {
      std::string script;
      for (size_t i = 0; i < layout.rows.size(); ++i)
        script += "\"" + std::string(layout.rows[i].*keys) + "\" screen=" + screen + std::to_string(i) + " ESC ";
      return script;
    };
    const std::string script = std::string("@F7 \"") + layout.letter + "\" screen=mode " + rows(&Row::zhuyin, "z") +
                               "@F5 " + rows(&Row::pinyin, "p");
    auto r = RunHeadless(dir.path(), script, InstallWithDictionaries(dir));
    ASSERT_EQ(r.status, 3) << r.errors;
    EXPECT_EQ(r.Row(10, "mode"), "注音" + std::string(1, static_cast<char>(std::toupper(layout.letter))));
    for (size_t i = 0; i < layout.rows.size(); ++i) {
      const std::string z = r.Row(10, "z" + std::to_string(i)), p = r.Row(10, "p" + std::to_string(i));
      EXPECT_FALSE(Page(z).empty()) << layout.rows[i].what << ": " << z;
      EXPECT_EQ(Page(z), Page(p)) << layout.rows[i].what << "\n" << z << "\n" << p;
    }
  }
}

TEST(ZhuYinSession, LayoutEWanNarrowsToWan3AndGetCodeSpellsTheReadings) {
  REQUIRE_DICTIONARIES();
  TempDir dir;
  auto r = RunHeadless(dir.path(), "@F7 \"e\" \"x8\" screen=wan \"3\" screen=wan3 \"1\" ^HOME @Z screen=code \"x\"",
                       InstallWithDictionaries(dir));
  ASSERT_EQ(r.status, 3) << r.errors;
  const std::string wan = r.Row(10, "wan"), wan3 = r.Row(10, "wan3");
  EXPECT_EQ(wan.rfind("注音E ㄨㄢ ", 0), 0u) << wan;
  EXPECT_EQ(wan3.rfind("注音E ㄨㄢˇ ", 0), 0u) << wan3;
  EXPECT_NE(wan.find(" 1 弯 "), std::string::npos) << wan;
  EXPECT_NE(wan3.find(" 1 晚 2 碗 "), std::string::npos) << wan3;
  EXPECT_EQ(r.Row(0, "code").substr(0, 3), "晚");
  EXPECT_NE(r.Row(10, "code").find("ㄨㄢˇ --> 晚"), std::string::npos) << r.Row(10, "code");
  // The next key starts afresh.
  EXPECT_EQ(r.Row(10).rfind("注音E ㄨ ", 0), 0u) << r.Row(10);
}

// A table method took the dictionary buffer: ZhuYin reads pinyin.dic again.
TEST(ZhuYinSession, AfterATableMethodZhuYinHasPinYinsDictionaryAgain) {
  REQUIRE_DICTIONARIES();
  if (!std::filesystem::exists(kvtest::kBuiltDataDir + "/kvinputB.dic")) GTEST_SKIP() << "no table methods built";
  TempDir dir;
  HeadlessOptions opt = InstallWithDictionaries(dir);
  opt.env = {{"KVDIC", kvtest::kBuiltDataDir}};
  auto r = RunHeadless(dir.path(), "@F2 \"b\" screen=table @F7 \"e\" \"x8\" screen=wan", opt);
  ASSERT_EQ(r.status, 3) << r.errors;
  EXPECT_EQ(r.Row(10, "table").rfind("五笔", 0), 0u) << r.Row(10, "table");
  EXPECT_NE(r.Row(10, "wan").find(" 1 弯 2 湾 "), std::string::npos) << r.Row(10, "wan");
}

// Every reading pinyin.dic files, spelled as GetCode shows it, types that
// reading again: the symbols give its syllable and the tone mark its tone.
TEST(ZhuYinSession, EveryFiledReadingIsTypedByItsSpelling) {
  REQUIRE_DICTIONARIES();
  const std::string dict = ReadWholeFile(kvtest::BuiltDictionary("pinyin.dic"));
  ASSERT_EQ(kv::CheckPinYinDict(reinterpret_cast<const uint8_t*>(dict.data()), static_cast<int>(dict.size())),
            nullptr);
  const int n = static_cast<uint8_t>(dict[62]) | static_cast<uint8_t>(dict[63]) << 8;
  int checked = 0;
  for (int k = 0; k + 1 < n; ++k) {
    const auto initial = static_cast<uint8_t>(dict[64 + 4 * k]);
    const auto code = static_cast<uint8_t>(dict[64 + 4 * k + 1]);
    if ((initial & 0x7F) == kv::kInitialV) continue;  // symbol lists, not syllables
    const std::string spelled = kv::SpellZhuYin(initial, code);
    ASSERT_GE(spelled.size(), 5u);
    const std::string symbols = spelled.substr(0, spelled.size() - 3), mark = spelled.substr(spelled.size() - 3, 2);
    const kv::Syllable s = kv::ParseZhuYinToned(symbols.c_str());
    EXPECT_EQ(s.Result, 0) << kv::SpellPinYin(initial, code);
    EXPECT_EQ(0x80 | s.Initial, initial) << kv::SpellPinYin(initial, code);
    int tone = 0;
    for (int t = 1; t <= 5; ++t)
      if (kv::ZhuYinSymbol(kv::kZhuYinFirstTone + t - 1) == mark) tone = t;
    EXPECT_EQ(s.FinalIndex * 5 + tone, code) << kv::SpellPinYin(initial, code);
    ++checked;
  }
  EXPECT_GT(checked, 1000);
}

}  // namespace
