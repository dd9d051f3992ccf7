// PinYin input on tiny hand-made dictionaries: parsing and spelling
// syllables, the filtered and toned lists, two-syllable words, numerals,
// the association hooks, dynamic ordering and the candidate pages.
#include <gtest/gtest.h>

#include <string>

#include "common/key_names.h"
#include "ime_fixture.h"
#include "input/ime_state.h"
#include "input/pinyin.h"

namespace kvtest {
namespace {

using kv::InputStateValue;

TEST(PinYinSyllable, ParsesAsTheEditorFilesThem) {
  struct Case {
    const char* typed;
    int result, initial, final_index;
  } cases[] = {
      {"zhong", 0, 25, 20}, {"xue", 0, 23, 33}, {"jun", 0, 12, 34}, {"quan", 0, 18, 32}, {"lue", 0, 14, 33},
      {"nue", 0, 16, 33},   {"xu", 0, 23, 31},  {"yu", 0, 2, 31},   {"yuan", 0, 2, 32},  {"wei", 0, 4, 27},
      {"wen", 0, 4, 28},    {"weng", 0, 4, 29}, {"wu", 0, 4, 22},   {"wa", 0, 4, 23},    {"you", 0, 2, 18},
      {"yong", 0, 2, 17},   {"yo", 0, 2, 36},   {"yi", 0, 2, 9},    {"ying", 0, 2, 16},  {"ya", 0, 2, 10},
      {"a", 0, 0, 0},       {"ang", 0, 0, 3},   {"er", 0, 1, 35},   {"ou", 0, 3, 21},    {"v", 0, 26, 0},
      {"zh", 1, 25, -1},    {"o", 1, 3, -1},    {"y", 1, 2, -1},    {"b", 1, 5, -1},     {"yia", -1, -1, -1},
      {"iu", -1, -1, -1},   {"u", -1, -1, -1},  {"", -1, -1, -1},   {"zhongx", -1, -1, -1}, {"xian", 0, 23, 11},
  };
  for (const Case& c : cases) {
    const kv::Syllable s = kv::ParsePinYin(c.typed);
    EXPECT_EQ(s.Result, c.result) << c.typed;
    if (c.result >= 0) {
      EXPECT_EQ(s.Initial, c.initial) << c.typed;
      EXPECT_EQ(s.FinalIndex, c.final_index) << c.typed;
    }
  }
}

TEST(PinYinSyllable, SpellsEveryFiledReading) {
  struct Case {
    const char* typed;
    int tone;
    const char* spelled;
  } cases[] = {
      {"zhong", 1, "zhong1 "}, {"yi", 4, "yi4 "},    {"you", 2, "you2 "},   {"wei", 4, "wei4 "}, {"jue", 2, "jue2 "},
      {"nuu", 3, "nuu3 "},     {"lue", 4, "lue4 "},  {"yuan", 2, "yuan2 "}, {"wu", 3, "wu3 "},   {"er", 2, "er2 "},
      {"wang", 2, "wang2 "},   {"ying", 1, "ying1 "}, {"yong", 3, "yong3 "}, {"qu", 4, "qu4 "},  {"shi", 4, "shi4 "},
  };
  for (const Case& c : cases) {
    const kv::Syllable s = kv::ParsePinYin(c.typed);
    ASSERT_EQ(s.Result, 0) << c.typed;
    EXPECT_EQ(kv::SpellPinYin(static_cast<uint8_t>(0x80 | s.Initial), static_cast<uint8_t>(s.FinalIndex * 5 + c.tone)),
              c.spelled);
  }
}

TEST(PinYinSyllable, SplitsWhereALetterCannotContinue) {
  struct Case {
    char prev, key;
    bool first_two, splits;
  } cases[] = {
      {'g', 'g', false, true},  {'u', 'u', false, false}, {'e', 'r', true, false}, {'e', 'r', false, true},
      {'i', 'a', false, false}, {'c', 'h', false, false}, {'t', 'h', false, true}, {'a', 'n', false, false},
      {'n', 'g', false, false}, {'i', 'x', false, true},  {'o', 'g', false, true}, {'n', 'n', false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kv::StartsNewSyllable(c.prev, c.key, c.first_two), c.splits) << c.prev << c.key;
}

TEST(PinYinInput, UntonedSyllablePutsLevelOneFirstAndHidesRowFifteen) {
  ImeFixture f;
  f.Keys("zhong");
  EXPECT_EQ(f.State(), InputStateValue::Choosing);
  // zhong1, zhong3, zhong4 in tone order, level 2 (螽) behind, 0xAF left out;
  // 中, filed under zhong1 and zhong4, only at its first place.
  EXPECT_EQ(f.Candidates(), Seven(Gb("中钟种肿重众螽")));
  EXPECT_NE(f.Status().find(Gb("拼音") + " zhong"), std::string::npos) << f.Status();
  EXPECT_NE(f.Status().find("1 " + Gb("中") + " 2 " + Gb("钟")), std::string::npos);

  f.ed.Settings().StartFanTi = 1;
  f.Press(kv::key::Backspace);
  f.Keys("g");
  EXPECT_EQ(f.Candidates(), Seven(Gb("中钟") + "\xAF\xA1" + Gb("种肿重众螽")));
}

TEST(PinYinInput, InitialAloneListsOnlyLevelOne) {
  ImeFixture f;
  f.Keys("zh");
  EXPECT_EQ(f.Candidates(), Seven(Gb("中钟种肿重众")));
}

TEST(PinYinInput, ToneDigitShowsTheToneGroupAndSpaceCommitsIt) {
  ImeFixture f;
  f.Keys("zhong3");
  EXPECT_EQ(f.State(), InputStateValue::Settled);
  EXPECT_EQ(f.Candidates(), Seven(Gb("种肿")));
  f.Keys(" ");
  EXPECT_EQ(f.Text(), Gb("种"));

  // A tone the dictionary does not have: the digit goes again, with a beep.
  f.Keys("zhong2");
  EXPECT_TRUE(f.Beeped());
  EXPECT_STREQ(f.ed.ime.TypedCode, "zhong");
  // A tone after something that is no syllable resets.
  f.ed.loop.CommandOk = true;
  f.Escape();
  f.Keys("zhonx1");
  EXPECT_TRUE(f.Beeped());
  EXPECT_EQ(f.ed.ime.TypedLen, 0);
}

TEST(PinYinInput, BackspaceGoesBackToTheListBeforeTheLastKey) {
  const std::string zhong = Seven(Gb("中钟种肿重众螽"));
  const struct {
    const char* typed;
    InputStateValue state;
    const char* code;
    std::string list;
  } cases[] = {
      {"zhong3", InputStateValue::Choosing, "zhong", zhong},  // the tone taken back
      {"zhongg", InputStateValue::Choosing, "zhong", zhong},  // the second syllable emptied
      {"zhong1g", InputStateValue::Settled, "zhong1", Seven(Gb("中螽钟") + "\xAF\xA1")},
  };
  for (const auto& c : cases) {
    ImeFixture f;
    f.Keys(c.typed);
    f.Press(kv::key::Backspace);
    EXPECT_EQ(f.State(), c.state) << c.typed;
    EXPECT_STREQ(f.ed.ime.TypedCode, c.code) << c.typed;
    EXPECT_EQ(f.Candidates(), c.list) << c.typed;
    EXPECT_EQ(f.Text(), "") << c.typed;
  }
}

TEST(PinYinInput, ErAtTheStartIsOneSyllableLaterRStartsTheNext) {
  const int kE = 1;
  ImeFixture f("", {{kE, 35 * 5 + 2, Gb("儿")},
                    {kG, 5 * 5 + 4, Gb("个")},
                    {kR, kFinalEn * 5 + 2, Gb("人")}});
  f.Keys("er");
  EXPECT_EQ(f.State(), InputStateValue::Choosing);
  EXPECT_EQ(f.Candidates(), Seven(Gb("儿")));
  f.Escape();
  f.Keys("ger");
  EXPECT_EQ(f.State(), InputStateValue::Compound);
  EXPECT_EQ(f.ed.ime.SylStart, 2);
}

TEST(PinYinInput, MainRowDigitsAreTonesKeypadAndAltDigitsSelect) {
  ImeFixture f;
  f.Keys("zhong");
  f.Press('2', /*keypad=*/true);
  EXPECT_EQ(f.Text(), Gb("钟"));
  f.Keys("zhong");
  f.Press('3', false, /*direct=*/true);
  EXPECT_EQ(f.Text(), Gb("钟种"));
}

TEST(PinYinInput, TwoSyllablesOfferWordsFromTheAssociationDictionary) {
  ImeFixture f;
  f.Keys("zhongguo");
  EXPECT_EQ(f.State(), InputStateValue::Compound);
  // 中 followed by what its list holds that reads guo: 国, 国人, 国家队.
  EXPECT_EQ(f.Candidates(), Units({"中国", "中国人", "中国家队"}));
  f.Keys(" ");
  EXPECT_EQ(f.Text(), Gb("中国"));
  EXPECT_EQ(f.State(), InputStateValue::Idle);

  // xian is one syllable; xi'an two.
  f.Keys("xian");
  EXPECT_EQ(f.State(), InputStateValue::Choosing);
  EXPECT_EQ(f.Candidates(), Seven(Gb("先仙")));
  f.Escape();
  f.Keys("xi'an");
  EXPECT_EQ(f.Candidates(), Units({"西安", "西安市"}));
  // Backspace back into the first syllable shows its list again.
  f.Press(kv::key::Backspace);
  f.Press(kv::key::Backspace);
  EXPECT_EQ(f.State(), InputStateValue::Choosing);
  EXPECT_STREQ(f.ed.ime.TypedCode, "xi");
  EXPECT_EQ(f.Candidates(), Seven(Gb("西希")));
}

TEST(PinYinInput, NoWordsWhenAssociationIsOff) {
  ImeFixture f;
  f.ed.ime.NoAssociation = true;
  f.Keys("zhongguo");
  EXPECT_EQ(f.Candidates(), "");
}

TEST(PinYinInput, NumeralsAfterI) {
  ImeFixture f;
  f.Keys("i2010n");
  EXPECT_EQ(f.Candidates(), Units({"二○一○年"}));
  f.Keys(" ");
  EXPECT_EQ(f.Text(), Gb("二○一○年"));
  // Twenty keys at most.
  f.Keys("i1234567890123456789");
  EXPECT_FALSE(f.Beeped());
  f.Keys("0");
  EXPECT_TRUE(f.Beeped());
  EXPECT_EQ(f.ed.ime.TypedLen, 20);
}

TEST(PinYinInput, AssociationAfterCommitAndItsLettersStartAfresh) {
  ImeFixture f;
  f.Keys("zhong1 ");
  EXPECT_EQ(f.State(), InputStateValue::Association);
  EXPECT_EQ(f.Candidates(), Units({"国", "心", "国人", "国家队"}));
  EXPECT_NE(f.Status().find(Gb("+ 联想")), std::string::npos);
  // A digit takes an association candidate.
  f.Keys("2");
  EXPECT_EQ(f.Text(), Gb("中心"));
  // Backspace right after a commit deletes in the text.
  f.Press(kv::key::Backspace);
  EXPECT_EQ(f.Text(), Gb("中"));
}

TEST(PinYinInput, PreviousCharacterBringsItsFollowersForward) {
  ImeFixture f;
  f.Keys("guo");
  EXPECT_EQ(f.Candidates(), Seven(Gb("锅国果")));
  f.Escape();
  f.Keys("zhong1 guo");
  // 中 lists 国: it comes first.
  EXPECT_EQ(f.Candidates(), Seven(Gb("国锅果")));
  f.Keys(" ");
  EXPECT_EQ(f.Text(), Gb("中国"));
  // 国's own list has nothing that reads ren, but 中's phrase 国人 does.
  f.Keys("ren");
  EXPECT_EQ(f.Candidates(), Seven(Gb("人仁任认")));
}

TEST(PinYinInput, ChosenPreferredCharacterMovesToTheFrontOfTheAssociationList) {
  ImeFixture f;
  f.Keys("zhong1 xin");
  EXPECT_EQ(f.Candidates(), Seven(Gb("心新")));
  f.Keys(" ");
  EXPECT_EQ(f.Text(), Gb("中心"));
  EXPECT_EQ(f.AssocOf("中"), Units({"心", "国", "国人", "国家队"}));
}

TEST(PinYinInput, DynamicOrderMovesAChosenLevelOneCharacterToTheFront) {
  ImeFixture f;
  f.ed.Settings().DynamicPinYinOrder = 1;
  const int shi4 = kFinalI * 5 + 4;
  f.Keys("shi43");
  EXPECT_EQ(f.Text(), Gb("市"));
  EXPECT_EQ(f.Group(kSh, shi4), Seven(Gb("市是事")));
  // Alt+digit moves nothing.
  f.Escape();
  f.Keys("shi4");
  f.Press('3', false, true);
  EXPECT_EQ(f.Group(kSh, shi4), Seven(Gb("市是事")));
  // Nor does a level-2 hanzi or a symbol.
  f.Escape();
  f.Keys("zhong12");
  EXPECT_EQ(f.Group(kZh, kFinalOng * 5 + 1), Seven(Gb("中螽钟") + "\xAF\xA1"));
  f.Escape();
  f.Keys("v12");
  EXPECT_EQ(f.Group(kV, 1), Seven(Gb("，。")));
  // A chosen phrase moves to the first phrase of its list, a character in
  // front of the phrases to the very front.
  f.Escape();
  f.Keys("zhong1 .");  // the phrases start the second page
  f.Press('2', true);
  EXPECT_EQ(f.AssocOf("中"), Units({"国", "心", "国家队", "国人"}));
  f.Escape();
  f.Keys("zhong1 ");
  f.Press('2', true);
  EXPECT_EQ(f.AssocOf("中"), Units({"心", "国", "国家队", "国人"}));
  // Off, nothing moves.
  f.ed.Settings().DynamicPinYinOrder = 0;
  f.Escape();
  f.Keys("shi43");
  EXPECT_EQ(f.Group(kSh, shi4), Seven(Gb("市是事")));
}

// --- the candidate pages --------------------------------------------------------

// A list shown as association lists are: PinYin keys page and select it
// with nothing typed.
class PageFixture : public ImeFixture {
 public:
  void Show(const std::string& list) {
    shown = list;
    ed.ime.InputState = InputStateValue::Association;
    kv::ShowList(ed.ime, reinterpret_cast<uint8_t*>(shown.data()), static_cast<int>(shown.size()), 0);
  }
  std::string shown;
};

// 23 level-1 hanzi: 啊 and the 22 after it.
std::string Singles(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += static_cast<char>(0x30);
    s += static_cast<char>(0x21 + i);
  }
  return s;
}

TEST(CandidatePages, TenAPageWithMarksAndWrapAround) {
  PageFixture f;
  f.Show(Singles(23));
  EXPECT_EQ(f.ed.ime.PageEnd, 20);
  const int x0 = kv::CandidateColumn(f.ed.ime);
  auto marks = [&] { return f.Status().substr(static_cast<size_t>(x0 - 3), 2); };
  EXPECT_EQ(marks(), " >");
  f.Keys(".");
  EXPECT_EQ(f.ed.ime.PageStart, 20);
  EXPECT_EQ(marks(), "<>");
  f.Keys(".");
  EXPECT_EQ(f.ed.ime.PageStart, 40);
  EXPECT_EQ(f.ed.ime.PageEnd, 46);
  EXPECT_EQ(marks(), "< ");
  f.Keys(",");
  EXPECT_EQ(f.ed.ime.PageStart, 20);
  f.Keys("..");
  EXPECT_EQ(f.ed.ime.PageStart, 0);  // past the last page: the first again
  f.Keys(",");
  EXPECT_EQ(f.ed.ime.PageStart, 0);
  // Space takes the first candidate of the page shown.
  f.Keys(".");
  f.Press(' ');
  EXPECT_EQ(f.Text(), "\xB0\xAB");
}

// The pages turned forward are remembered 50 deep: from the 50th page the
// next one is the first again, and going back from there works as before.
TEST(CandidatePages, FiftyPagesDeepTheNextPageIsTheFirst) {
  std::string list;
  for (int i = 0; i < 600; ++i) {  // 60 pages of ten level-1 hanzi
    list += static_cast<char>(0x30 + i / 94);
    list += static_cast<char>(0x21 + i % 94);
  }
  PageFixture f;
  f.Show(list);
  for (int page = 2; page <= 50; ++page) {
    f.Keys(".");
    ASSERT_EQ(f.ed.ime.PageStart, 20 * (page - 1)) << "page " << page;
  }
  f.Keys(",");
  EXPECT_EQ(f.ed.ime.PageStart, 960);
  f.Keys(".");
  EXPECT_EQ(f.ed.ime.PageStart, 980);
  f.Keys(".");
  EXPECT_EQ(f.ed.ime.PageStart, 0);
  EXPECT_EQ(f.ed.ime.PageDepth, 0);
  f.Keys(".");
  EXPECT_EQ(f.ed.ime.PageStart, 20);
  f.Keys(",");
  EXPECT_EQ(f.ed.ime.PageStart, 0);
}

TEST(CandidatePages, PhrasesStartAPageOfTheirOwnAndEndWhenTheyDoNotFit) {
  PageFixture f;
  // Behind four characters: phrases of 8, 6, 6 and 8 bytes fill columns 16
  // to 55; the fifth (14 bytes, 17 columns) would pass column 70.
  const std::string list = Singles(4) + Units({"中国人民", "国家队", "西安市", "中国家队", "中国人民国家队"});
  f.Show(list);
  EXPECT_EQ(f.ed.ime.PageEnd, 8);
  f.Keys(".");
  EXPECT_EQ(f.ed.ime.PageStart, 8);
  EXPECT_EQ(f.ed.ime.PageEnd, 36);
  EXPECT_EQ(f.ed.ime.LabelColumns[5], 56);
  f.Keys(".");
  EXPECT_EQ(f.ed.ime.PageStart, 36);
  EXPECT_EQ(f.ed.ime.PageEnd, static_cast<int>(list.size()));
  f.Keys(",");
  // '2' names the second phrase of the page.
  f.Press('2', true);
  EXPECT_EQ(f.Text(), Gb("国家队"));
}

// A damaged dictionary can hold a phrase longer than the candidate area and
// than any buffer a commit copies into: it is drawn up to the marks, and
// dynamic order still moves it whole.
TEST(CandidatePages, ALongPhraseIsDrawnUpToTheMarksAndMovedWhole) {
  PageFixture f;
  f.ed.Settings().DynamicPinYinOrder = 1;
  std::string longer = Singles(60) + Singles(60);
  longer[0] = static_cast<char>(longer[0] | 0x80);
  const std::string shorter = Units({"国家"});
  f.ed.loop.Recording = true;
  f.ed.Settings().StartPureChinese = 1;
  kv::RedrawInputStatus(f.ed.ime);
  const std::string marks = Gb("记录纯中文");
  ASSERT_EQ(f.Status().substr(70), marks);
  f.Show(Singles(2) + shorter + longer);
  f.Keys("..");
  ASSERT_EQ(f.ed.ime.PageStart, 8);
  // Drawn up to W-11, the marks behind it kept.
  EXPECT_EQ(f.Status().substr(68), "\xB0\xBA" + marks);  // its 26th character at 68
  f.Press(' ');
  EXPECT_EQ(f.shown, Singles(2) + longer + shorter);
}

TEST(CandidatePages, SelectionBeyondThePageBeepsAndKeepsTheList) {
  PageFixture f;
  f.Show(Singles(5));
  f.Press('7', true);
  EXPECT_TRUE(f.Beeped());
  EXPECT_EQ(f.Text(), "");
  EXPECT_EQ(f.State(), InputStateValue::Association);
  EXPECT_EQ(f.Candidates(), Singles(5));
}

TEST(CandidatePages, ClicksNameTheCandidateUnderThemAndTheMarks) {
  PageFixture f;
  f.Show(Singles(23));
  const int x0 = kv::CandidateColumn(f.ed.ime);
  EXPECT_EQ(kv::MouseToKey(f.ed.ime, x0), '1');
  EXPECT_EQ(kv::MouseToKey(f.ed.ime, x0 + 4), '1');
  EXPECT_EQ(kv::MouseToKey(f.ed.ime, x0 + 5), '2');
  EXPECT_EQ(kv::MouseToKey(f.ed.ime, x0 + 9 * 5), '0');
  EXPECT_EQ(kv::MouseToKey(f.ed.ime, x0 + 10 * 5), 0);
  EXPECT_EQ(kv::MouseToKey(f.ed.ime, x0 - 3), ',');
  EXPECT_EQ(kv::MouseToKey(f.ed.ime, x0 - 2), '.');
  // GetCode's display replaces the list: no column names a candidate.
  f.Set(Gb("啊"), 0);
  f.ed.handlers.At[kv::cmd::GetCode](f.ed);
  ASSERT_EQ(f.State(), InputStateValue::Compound);
  for (int column : {x0, x0 + 5, x0 - 3, x0 - 2}) EXPECT_EQ(kv::MouseToKey(f.ed.ime, column), 0) << column;
}

TEST(CandidatePages, PureChineseCommaWithNothingTypedIsFullWidth) {
  ImeFixture f;
  f.ed.Settings().StartPureChinese = 1;
  f.Keys(",");
  EXPECT_EQ(f.Text(), Gb("，"));
  // With a list shown it turns the page.
  f.Keys("zhong,");
  EXPECT_EQ(f.Text(), Gb("，"));
  EXPECT_EQ(f.State(), InputStateValue::Choosing);
}

}  // namespace
}  // namespace kvtest
