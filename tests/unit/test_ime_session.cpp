// Chinese input with the dictionaries the build makes, through the headless
// editor as a user types: the candidates a modern user expects first, words,
// numerals, codes, associations, learning that survives a restart, and
// damaged dictionaries that are refused while the editor goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/key_names.h"
#include "core/startup.h"
#include "built_dicts.h"
#include "headless_run.h"
#include "ime_fixture.h"
#include "input/assoc.h"
#include "input/ime_state.h"
#include "input/pinyin.h"
#include "platform/charset.h"

namespace {

using kvtest::Candidate;
using kvtest::HeadlessOptions;
using kvtest::HeadlessResult;
using kvtest::InstallWithDictionaries;
using kvtest::ReadWholeFile;
using kvtest::RunHeadless;
using kvtest::TempDir;

// The tests read row 10 of a named screen for the candidate list, the code display and the name of
// the input mode; messages are read from row 8.
std::string Bottom(const HeadlessResult& r, const std::string& screen) { return r.Row(10, screen); }

TEST(ImeSession, ToneListsPutTheMostUsedCharacterFirst) {
  REQUIRE_DICTIONARIES();
  TempDir dir;
  HeadlessOptions opt = InstallWithDictionaries(dir);
  opt.args = {"-v"};  // the dictionary's own order, no associations
  // Each space inside the quotes takes the first candidate of the syllable before it, so the text
  // shows which character leads each list.
  auto r = RunHeadless(dir.path(), "\"zhong1 guo2 shi4 de5 zhong3 ren2 zhong \" screen=s \"zhong\" screen=u", opt);
  // Status 3 is how a run ends when its script runs out with the editor still open; the run below
  // that quits with ^F3 ends with 0.
  ASSERT_EQ(r.status, 3) << r.errors;
  // Rows come back as UTF-8, three bytes for each of the seven characters.
  EXPECT_EQ(r.Row(0).substr(0, 7 * 3), "中国是的种人中") << r.Screen("s");
  EXPECT_EQ(Candidate(Bottom(r, "u"), 1), "中") << Bottom(r, "u");
}

TEST(ImeSession, TwoSyllablesNumeralsAndTheApostrophe) {
  REQUIRE_DICTIONARIES();
  TempDir dir;
  auto r = RunHeadless(dir.path(),
                       "\"zhongguo\" screen=zg ESC \"xi'an\" screen=xa ESC \"xian\" screen=x ESC \"i2010n\" screen=n SPACE",
                       InstallWithDictionaries(dir));
  ASSERT_EQ(r.status, 3) << r.errors;
  const std::string zg = Bottom(r, "zg");
  // The dictionaries' ranking may shift a little, so any of the first three places will do for the
  // word.
  EXPECT_TRUE(Candidate(zg, 1) == "中国" || Candidate(zg, 2) == "中国" || Candidate(zg, 3) == "中国") << zg;
  EXPECT_EQ(Candidate(Bottom(r, "xa"), 1), "西安") << Bottom(r, "xa");
  const std::string x = Bottom(r, "x");
  EXPECT_NE(x.find("xian"), std::string::npos);
  // Without the apostrophe "xian" is read as one syllable. A two-syllable word such as 西安 would be
  // 6 bytes long here instead of 3.
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(Candidate(x, n).size(), 3u) << "one character each: " << x;
  EXPECT_EQ(Candidate(Bottom(r, "n"), 1), "二○一○年");
  EXPECT_EQ(r.Row(0).substr(0, 15), "二○一○年");
}

TEST(ImeSession, GbAndQuWeiCodes) {
  REQUIRE_DICTIONARIES();
  TempDir dir;
  // Both code modes must reach the same character: row 16 position 01 is 0xA0 + 16, 0xA0 + 1, that
  // is b0a1. ESC drops the half-typed 163 before 1601 is typed in full.
  auto r = RunHeadless(dir.path(), "@F4 \"b0a1\" @F3 \"16\" screen=row \"3\" screen=narrow ESC \"1601\"", InstallWithDictionaries(dir));
  ASSERT_EQ(r.status, 3) << r.errors;
  EXPECT_EQ(r.Row(0).substr(0, 6), "啊啊");
  EXPECT_EQ(Candidate(Bottom(r, "row"), 1), "啊");
  EXPECT_EQ(Candidate(Bottom(r, "row"), 2), "阿");
  EXPECT_EQ(Candidate(Bottom(r, "narrow"), 1), "翱");  // row 16, position 31
}

TEST(ImeSession, AssociationAfterZhongOffersGuo) {
  REQUIRE_DICTIONARIES();
  TempDir dir;
  // The space commits 中, which brings up its associations. ^HOME then takes the cursor back to it,
  // so that @Z shows the code of 中 with both its readings.
  auto r = RunHeadless(dir.path(), "\"zhong1 \" screen=a ^HOME @Z screen=code", InstallWithDictionaries(dir));
  ASSERT_EQ(r.status, 3) << r.errors;
  const std::string a = Bottom(r, "a");
  EXPECT_NE(a.find("+ 联想"), std::string::npos) << a;
  bool guo = false;
  for (int n = 1; n <= 3; ++n) guo = guo || Candidate(a, n) == "国";
  EXPECT_TRUE(guo) << a;
  EXPECT_NE(Bottom(r, "code").find("zhong1 zhong4 --> 中"), std::string::npos) << Bottom(r, "code");
}

TEST(ImeSession, ChosenThirdCandidateStaysFirstAfterSaveAndRestart) {
  REQUIRE_DICTIONARIES();
  TempDir dir;
  // Installed once for both runs: the second must read the files that the first one saved.
  HeadlessOptions opt = InstallWithDictionaries(dir);
  auto first = RunHeadless(dir.path(), "\"shi4\" screen=before \"3\" ^F2 screen=saved", opt);
  ASSERT_EQ(first.status, 3) << first.errors;
  const std::string third = Candidate(Bottom(first, "before"), 3);
  // Stops here if there is no third candidate; otherwise an empty string could match another empty
  // one in the second run.
  ASSERT_EQ(third.size(), 3u) << Bottom(first, "before");
  EXPECT_EQ(first.Row(0).substr(0, 3), third);
  EXPECT_NE(Bottom(first, "saved").find("字典存盘完毕"), std::string::npos) << Bottom(first, "saved");
  auto second = RunHeadless(dir.path(), "\"shi4\" screen=after", opt);
  ASSERT_EQ(second.status, 3) << second.errors;
  EXPECT_EQ(Candidate(Bottom(second, "after"), 1), third) << Bottom(second, "after");
}

TEST(ImeSession, DictionariesAreSavedAtANormalEnd) {
  REQUIRE_DICTIONARIES();
  TempDir dir;
  HeadlessOptions opt = InstallWithDictionaries(dir);
  // QuitAll, and N: the text is not kept, the dictionaries are.
  auto first = RunHeadless(dir.path(), "\"de5\" screen=before \"3\" ^F3 \"N\"", opt);
  ASSERT_EQ(first.status, 0) << first.errors;
  const std::string third = Candidate(Bottom(first, "before"), 3);
  auto second = RunHeadless(dir.path(), "\"de5\" screen=after", opt);
  EXPECT_EQ(Candidate(Bottom(second, "after"), 1), third) << Bottom(second, "after");
}

TEST(ImeSession, DamagedDictionariesAreRefusedAndTheEditorGoesOn) {
  REQUIRE_DICTIONARIES();
  {
    TempDir dir;
    const std::string cut = ReadWholeFile(kvtest::BuiltDictionary("pinyin.dic")).substr(0, 5000);
    // SPACE answers the message about the refused dictionary. With no PinYin to load, the editor
    // falls back to ASCII and the letters go straight into the text.
    auto r = RunHeadless(dir.path(), "screen=start SPACE \"abc\" screen=typed", InstallWithDictionaries(dir, &cut));
    ASSERT_EQ(r.status, 3) << r.errors;
    EXPECT_NE(r.Row(8, "start").find("找不到拼音字典或内存不够"), std::string::npos) << r.Screen("start");
    EXPECT_EQ(r.Row(0, "typed").substr(0, 3), "abc");
    EXPECT_EQ(Bottom(r, "typed").substr(0, 5), "ASCII");
  }
  {
    TempDir dir;
    std::string index = ReadWholeFile(kvtest::BuiltDictionary("kavorlx.dic"));
    // Offset 64 + 2 * 2000 + 1 = 4065 is the second byte of entry 2000, counting two-byte entries
    // from offset 64. The file keeps its full length, so only a check of the contents can refuse
    // it.
    index[64 + 2 * 2000 + 1] = '\x7F';  // one list start far past the data
    auto r = RunHeadless(dir.path(), "screen=start SPACE \"zhong1 \" screen=typed", InstallWithDictionaries(dir, nullptr, &index));
    ASSERT_EQ(r.status, 3) << r.errors;
    EXPECT_NE(r.Row(8, "start").find("找不到联想词典或内存不够"), std::string::npos) << r.Screen("start");
    // Losing the associations must not take PinYin down with it: the syllable still gives its
    // character, and no association list follows.
    EXPECT_EQ(r.Row(0, "typed").substr(0, 3), "中");
    EXPECT_EQ(Bottom(r, "typed").find("联想"), std::string::npos) << Bottom(r, "typed");
  }
}

// --- how often the intended character is on the first page -----------------------

// Everyday text with the reading of each character as it is spoken here.
constexpr const char* kEveryday =
    "今jin1 天tian1 天tian1 气qi4 很hen3 好hao3 我wo3 们men5 一yi1 起qi3 去qu4 公gong1 园yuan2 散san4 步bu4 "
    "公gong1 园yuan2 里li3 有you3 很hen3 多duo1 人ren2 有you3 的de5 在zai4 跑pao3 步bu4 有you3 的de5 在zai4 "
    "下xia4 棋qi2 还hai2 有you3 几ji3 个ge4 小xiao3 朋peng2 友you3 在zai4 放fang4 风feng1 筝zheng1 "
    "我wo3 觉jue2 得de5 生sheng1 活huo2 中zhong1 最zui4 重zhong4 要yao4 的de5 是shi4 健jian4 康kang1 和he2 "
    "快kuai4 乐le4 下xia4 午wu3 我wo3 们men5 去qu4 商shang1 店dian4 买mai3 了le5 一yi1 些xie1 水shui3 果guo3 "
    "和he2 面mian4 包bao1 然ran2 后hou4 回hui2 家jia1 做zuo4 饭fan4 晚wan3 上shang4 看kan4 了le5 一yi1 会hui4 "
    "儿er2 电dian4 视shi4 就jiu4 早zao3 早zao3 地de5 睡shui4 觉jiao4 了le5 "
    "中zhong1 国guo2 是shi4 一yi1 个ge4 历li4 史shi3 悠you1 久jiu3 的de5 国guo2 家jia1 有you3 着zhe5 丰feng1 "
    "富fu4 的de5 文wen2 化hua4 传chuan2 统tong3 随sui2 着zhe5 经jing1 济ji4 的de5 发fa1 展zhan3 人ren2 民min2 "
    "的de5 生sheng1 活huo2 水shui3 平ping2 不bu4 断duan4 提ti2 高gao1";

// One character of the sample: its two GB bytes, and its syllable ending in the tone digit.
struct Typed {
  std::string gb;
  std::string toned;
};

// Splits each word of kEveryday after its first three bytes: "今jin1" gives 今 and "jin1". An entry
// must therefore be one hanzi of three UTF-8 bytes, a syllable and exactly one tone digit, which
// Measure cuts off for untoned typing.
std::vector<Typed> Everyday() {
  std::vector<Typed> out;
  std::istringstream words(kEveryday);
  std::string w;
  while (words >> w) {
    Typed t;
    EXPECT_TRUE(kv::Utf8ToGb(w.substr(0, 3), t.gb)) << w;
    t.toned = w.substr(3);
    out.push_back(t);
  }
  return out;
}

// The counts are nested: a character counted in first is also in page1, and one in page1 is also
// in chars.
struct Share {
  int chars = 0, first = 0, page1 = 0, elsewhere = 0;
};

enum class Way { kUntoned, kUntonedInSequence, kToned };

// Where the character is on the pages of what is shown: page 0, 1... and
// position 1-10; false when no page has it as a single character.
bool Find(kv::Editor& ed, const std::string& want, int* page, int* position) {
  // The bound ends the search even if paging never reaches the end of the list.
  for (*page = 0; *page < 50; ++*page) {
    const kv::ImeState& ime = ed.ime;
    // PageStart and PageEnd are byte offsets into the list and a character takes two bytes, so the
    // third character of a page is at PageStart + 4.
    for (int a = ime.PageStart, n = 1; a + 1 < ime.PageEnd; a += 2, ++n) {
      // Single characters are held with the high bits clear, so want must be in that form too: 中,
      // D6 D0, is looked for as 56 50.
      if (ime.CandidateList.Data[a] == static_cast<uint8_t>(want[0]) &&
          ime.CandidateList.Data[a + 1] == static_cast<uint8_t>(want[1])) {
        *position = n;
        return true;
      }
    }
    // The page shown reaches the end of the list, so there is nothing to turn to; an empty list
    // ends here at once.
    if (ime.PageEnd >= ime.CandidateList.Length) return false;
    kv::HandleTextKey(ed, '.');
  }
  return false;
}

// Types each character's syllable, finds the character and takes it with
// the keypad digit. kUntonedInSequence keeps what the character before
// brings forward; when that replaced the list by phrases the user escapes
// and types the syllable again (counted as not found on the first page).
Share Measure(Way way) {
  kvtest::EditFixture f;
  kv::Editor& ed = f.ed;
  const kvtest::ProgramDir program;
  ed.start.ProgramDir = program.path();
  // AllocParagraphs counts in units of 16 bytes, hence the division. The buffer has to be there
  // before the two dictionaries are loaded.
  ed.ime.DictBuffer = static_cast<uint8_t*>(kv::AllocParagraphs(ed.memory, kv::kDictBufferSize / 16));
  std::string reason;
  EXPECT_EQ(kv::LoadPinYin(ed.ime, &reason), 0) << reason;
  EXPECT_EQ(kv::LoadAssoc(ed.ime, &reason), 0) << reason;
  kv::SetInputMode(ed.ime, kv::kModePinYin);
  auto escape = [&] { ed.handlers.At[kv::cmd::Escape](ed); };
  auto type = [&](const std::string& keys) {
    for (char c : keys) kv::HandleTextKey(ed, c);
  };
  Share s;
  for (const Typed& t : Everyday()) {
    const std::string untoned = t.toned.substr(0, t.toned.size() - 1);
    const std::string want = kvtest::Seven(t.gb);
    // Clears what the previous character left on the BottomLine, so that each one is judged alone;
    // in sequence it is kept, since its effect is what is measured.
    if (way != Way::kUntonedInSequence) escape();
    type(way == Way::kToned ? t.toned : untoned);
    int page = 0, position = 0;
    bool found = Find(ed, want, &page, &position);
    // The failed search has paged away from the start of the list, so the syllable is typed
    // afresh, without its tone. Even a hit on page 0 is then raised to page 1, because the user
    // had to type twice.
    if (!found) {
      escape();
      type(untoned);
      found = Find(ed, want, &page, &position);
      page = std::max(page, 1);
    }
    // Counted before the check below, so a character that is never found still lowers the
    // percentages.
    ++s.chars;
    if (!found) {
      ADD_FAILURE() << untoned << " does not list it";
      escape();
      continue;
    }
    s.first += page == 0 && position == 1;
    s.page1 += page == 0;
    // Find leaves the page with the character on display, and the digit counts within that page:
    // position 3 is '3', position 10 is '0'. The flag is cleared right after, because the tone
    // digits typed next must not arrive as keypad keys.
    ed.loop.KeypadKey = true;
    kv::HandleTextKey(ed, position == 10 ? '0' : '0' + position);
    ed.loop.KeypadKey = false;
  }
  // Each character must have added exactly its two bytes; a phrase taken by mistake or a stray key
  // would change the length.
  EXPECT_EQ(f.Text().size(), 2 * Everyday().size());
  return s;
}

TEST(ImeSession, EverydayTextIsMostlyOnTheFirstPage) {
  REQUIRE_DICTIONARIES();
  // The limits are percentages of all characters typed, set lower the less the typing tells the
  // dictionary.
  struct Case {
    Way way;
    const char* what;
    double page1_at_least, first_at_least;
  } cases[] = {
      {Way::kToned, "with tones", 95, 70},
      {Way::kUntonedInSequence, "without tones, in sequence", 80, 40},
      {Way::kUntoned, "without tones, each alone", 70, 15},
  };
  for (const Case& c : cases) {
    // Measure builds its own editor and loads the dictionaries again, so the choices made in one
    // way of typing do not reorder the lists for the next.
    const Share s = Measure(c.way);
    // Starting from 100.0 keeps the division in floating point, so 189 of 200 is 94.5 and not cut
    // to 94.
    const double page1 = 100.0 * s.page1 / s.chars, first = 100.0 * s.first / s.chars;
    std::cout << c.what << ": " << s.chars << " characters, " << page1 << "% on page 1, " << first << "% first\n";
    EXPECT_GE(page1, c.page1_at_least) << c.what;
    EXPECT_GE(first, c.first_at_least) << c.what;
  }
}

}  // namespace
