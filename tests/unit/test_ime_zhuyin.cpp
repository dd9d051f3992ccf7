// ZhuYin input on tiny hand-made dictionaries: the layouts, reading and
// spelling symbols, and the key handler's lists, tones, words and refusals,
// each checked against what PinYin shows for the same syllable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/commands.h"
#include "common/key_names.h"
#include "ime_fixture.h"
#include "input/code_input.h"
#include "input/ime_state.h"
#include "input/pinyin.h"
#include "input/zhuyin_spelling.h"

namespace kvtest {
namespace {

using kv::InputStateValue;

// Checks the ZhuYin parser, speller and key tables by direct calls, then the same code through an
// editor fixture with a few hand-written dictionary groups. The spelling tests hold each parsed
// syllable against ParsePinYin; the key tests hold the candidate list against a second fixture
// that types PinYin over the same groups. Most tests walk a table and build a new fixture for each
// case, so no typed code, mode or list carries over. kE, kK and kV are layout arguments and also
// positions in the string "ekv", from which the fixture takes the letter it answers with, so the
// two must stay in step.
constexpr int kE = 0, kK = 1, kV = 2;
// Indices for the groups added below. A reading's code is final * 5 + tone, so wan3 is 25 * 5 + 3
// = 128.
enum { kInitialE = 1, kInitialW = 4, kFinalE = 5, kFinalUan = 25, kFinalUng = 29 };

// Each symbol becomes two GB bytes; the lengths and offsets expected further down count these
// bytes.
std::string Symbols(const std::string& utf8) { return Gb(utf8); }

TEST(ZhuYinSpelling, ReadsSymbolsAsTheSyllablesPinYinFiles) {
  struct Case {
    const char* symbols;
    const char* pinyin;  // the same syllable typed in PinYin
  } cases[] = {
      {"ㄓㄨㄥ", "zhong"}, {"ㄨㄢ", "wan"},   {"ㄅㄚ", "ba"},     {"ㄐㄩ", "ju"},     {"ㄐㄩㄢ", "juan"},
      {"ㄌㄩㄝ", "lue"},  {"ㄋㄩ", "nuu"},   {"ㄒㄧㄢ", "xian"}, {"ㄉㄨㄟ", "dui"},  {"ㄐㄧㄡ", "jiu"},
      {"ㄐㄩㄥ", "jiong"}, {"ㄧ", "yi"},     {"ㄧㄣ", "yin"},    {"ㄧㄥ", "ying"},   {"ㄧㄡ", "you"},
      {"ㄧㄚ", "ya"},     {"ㄧㄝ", "ye"},    {"ㄧㄛ", "yo"},     {"ㄩ", "yu"},       {"ㄩㄢ", "yuan"},
      {"ㄩㄥ", "yong"},   {"ㄨ", "wu"},      {"ㄨㄛ", "wo"},     {"ㄨㄟ", "wei"},    {"ㄨㄣ", "wen"},
      {"ㄚ", "a"},        {"ㄤ", "ang"},     {"ㄜ", "e"},        {"ㄝ", "e"},        {"ㄦ", "er"},
      {"ㄟ", "ei"},       {"ㄡ", "ou"},       {"ㄨㄥ", "weng"},   {"ㄓ", "zh"},
      {"ㄅ", "b"},        {"ㄙ", "s"},
  };
  for (const Case& c : cases) {
    const kv::Syllable z = kv::ParseZhuYin(Symbols(c.symbols).c_str());
    const kv::Syllable p = kv::ParsePinYin(c.pinyin);
    // Without this check two failed parses would compare equal and the case would pass.
    ASSERT_GE(p.Result, 0) << c.pinyin;
    EXPECT_EQ(z.Result, p.Result) << c.symbols;
    EXPECT_EQ(z.Initial, p.Initial) << c.symbols;
    EXPECT_EQ(z.FinalIndex, p.FinalIndex) << c.symbols;
  }
  // PinYin's o alone is an initial; ㄛ is the syllable o.
  const kv::Syllable o = kv::ParseZhuYin(Symbols("ㄛ").c_str());
  // PinYin's plain "o" cannot serve as the reference here, so the expected syllable is put
  // together from two others: the initial of "ou" and the final of "bo".
  EXPECT_EQ(o.Result, 0);
  EXPECT_EQ(o.Initial, kv::ParsePinYin("ou").Initial);
  EXPECT_EQ(o.FinalIndex, kv::ParsePinYin("bo").FinalIndex);
  // Half a symbol, two consonants, a vowel doubled, a tone mark, a final too long.
  for (const std::string& bad : {std::string(""), Symbols("ㄓ").substr(0, 1), Symbols("ㄅㄅ"), Symbols("ㄚㄚ"),
                                std::string("- "), Symbols("ㄓㄨㄥㄥ"), Symbols("ㄨㄢ'")}) {
    // The parser takes one syllable without a tone. The tone-1 mark "- " and the apostrophe are
    // therefore errors here, although the key handler accepts both while typing.
    EXPECT_EQ(kv::ParseZhuYin(bad.c_str()).Result, -1) << bad;
  }
}

// ParseZhuYinToned differs from ParseZhuYin in supplying the vowel that Bopomofo leaves unwritten:
// ㄕ gives the same syllable as ㄕㄧ, namely shi. ㄅ and ㄐ have no such reading and stay incomplete.
TEST(ZhuYinSpelling, ATonePutOnALoneConsonantReadsItAsBopomofoWritesIt) {
  struct Case {
    const char* symbols;
    const char* pinyin;  // -: still no syllable to put a tone on
  } cases[] = {
      {"ㄕ", "shi"}, {"ㄓ", "zhi"}, {"ㄔ", "chi"}, {"ㄖ", "ri"}, {"ㄗ", "zi"}, {"ㄘ", "ci"},
      {"ㄙ", "si"},  {"ㄕㄧ", "shi"}, {"ㄓㄨㄥ", "zhong"}, {"ㄅ", "-"}, {"ㄐ", "-"},
  };
  for (const Case& c : cases) {
    const kv::Syllable z = kv::ParseZhuYinToned(Symbols(c.symbols).c_str());
    if (std::string(c.pinyin) == "-") {
      // Zero means a full syllable. Which other value comes back is left open.
      EXPECT_NE(z.Result, 0) << c.symbols;
      continue;
    }
    const kv::Syllable p = kv::ParsePinYin(c.pinyin);
    EXPECT_EQ(z.Result, 0) << c.symbols;
    EXPECT_EQ(z.Initial, p.Initial) << c.symbols;
    EXPECT_EQ(z.FinalIndex, p.FinalIndex) << c.symbols;
  }
}

// A spelling ends in three bytes: a two-byte tone mark and a space. Tone 1 is a hyphen with a
// space to fill the mark, which is why "-  " shows two spaces while "ˇ " shows one.
TEST(ZhuYinSpelling, SpellsAnEntryWithItsToneMark) {
  struct Case {
    const char* pinyin;
    int tone;
    const char* spelled;
  } cases[] = {
      {"zhong", 1, "ㄓㄨㄥ-  "}, {"zhong", 4, "ㄓㄨㄥ\\  "}, {"wan", 3, "ㄨㄢˇ "},  {"ma", 5, "ㄇㄚ・ "},
      {"ren", 2, "ㄖㄣ/  "},     {"yu", 2, "ㄩ/  "},         {"e", 2, "ㄜ/  "},    {"you", 3, "ㄧㄡˇ "},
      {"jue", 2, "ㄐㄩㄝ/  "},   {"weng", 1, "ㄨㄥ-  "},     {"er", 4, "ㄦ\\  "},  {"shi", 4, "ㄕㄧ\\  "},
  };
  for (const Case& c : cases) {
    const kv::Syllable s = kv::ParsePinYin(c.pinyin);
    ASSERT_EQ(s.Result, 0) << c.pinyin;
    // The arguments are built as the dictionary stores them, with the high bit set on the initial.
    // For wan3 that is 0x80 | 4 = 0x84 and 25 * 5 + 3 = 128.
    EXPECT_EQ(kv::SpellZhuYin(static_cast<uint8_t>(0x80 | s.Initial), static_cast<uint8_t>(s.FinalIndex * 5 + c.tone)),
              Gb(c.spelled))
        << c.pinyin << c.tone;
  }
  // Code 1 is final 0 with tone 1, hence ㄚ and the hyphen. An initial that has no symbol is
  // printed as a placeholder instead of failing.
  EXPECT_EQ(kv::SpellZhuYin(0x80 | 26, 1), "~ " + Gb("ㄚ-  "));  // the symbol lists under v
  EXPECT_EQ(kv::SpellZhuYin(0x80 | 40, 1), "?-  ");  // no such initial
}

TEST(ZhuYinLayouts, EveryLayoutTypesEverySymbolAndToneOnce) {
  for (int layout : {kE, kK, kV}) {
    std::vector<int> keys_of(kv::kZhuYinKeys, 0);
    // Runs over the printable ASCII characters, space included, since space is the tone-1 key of
    // two layouts.
    for (int key = 0x20; key <= 0x7E; ++key) {
      const int entry = kv::ZhuYinKeyIndex(layout, key);
      // A key that types nothing gives a value past the last entry; the test keeps it from
      // indexing outside the counters.
      if (entry < kv::kZhuYinKeys) ++keys_of[static_cast<size_t>(entry)];
    }
    // Exactly one key per entry: 0 would be a symbol that cannot be typed, 2 a key wasted on a
    // symbol that already has one.
    for (int entry = 0; entry < kv::kZhuYinKeys; ++entry)
      EXPECT_EQ(keys_of[static_cast<size_t>(entry)], 1) << "layout " << layout << " entry " << entry;
  }
  struct Case {
    int layout;
    int key;
    int entry;
  } cases[] = {
      {kE, 'x', 26}, {kE, '8', 32}, {kE, '3', 39}, {kE, ' ', 37}, {kE, '\'', 19}, {kE, '1', 42},
      {kK, '1', 0},  {kK, 'j', 26}, {kK, '0', 32}, {kK, ' ', 37}, {kK, '7', 41},  {kK, '\'', 42},
      {kV, ',', 14}, {kV, '.', 15}, {kV, '1', 37}, {kV, ' ', 42}, {kV, 'v', 42},  {kV, 'A', 42},
      {kE, kv::key::Backspace, 42}, {kE, kv::cmd::HardReturn, 42}, {3, 'x', 42},
  };
  // In the table 42 stands for no symbol. Tones follow one another from 37, so E's '3' is 37 + 2 =
  // 39. Codes outside ASCII and an unknown layout number must also give 42.
  for (const Case& c : cases) EXPECT_EQ(kv::ZhuYinKeyIndex(c.layout, c.key), c.entry) << c.layout << " " << c.key;
}

// The default groups and a few ZhuYin needs: wan, e and weng.
std::vector<PinYinGroup> Groups() {
  std::vector<PinYinGroup> g = DefaultGroups();
  // Kept ascending by initial and then by code: initial 1 first, then initial 4 with 127, 128 and
  // 146. New groups must fit into that order.
  const std::vector<PinYinGroup> more = {
      {kInitialE, kFinalE * 5 + 2, Gb("鹅额")},
      {kInitialW, kFinalUan * 5 + 2, Gb("完玩")},
      {kInitialW, kFinalUan * 5 + 3, Gb("晚碗")},
      {kInitialW, kFinalUng * 5 + 1, Gb("翁")},
  };
  g.insert(g.begin() + 1, more.begin(), more.end());  // behind a, in index order
  return g;
}

// ZhuYin mode in a layout, chosen as the user does: ZYinput and its letter.
class ZhuYinFixture : public ImeFixture {
 public:
  // The script handed to the base holds just the layout letter in quotes. SetInputMode uses it up
  // when it asks for the layout; later keys come through Key instead.
  explicit ZhuYinFixture(int layout) : ImeFixture(std::string("\"") + "ekv"[layout] + "\"", Groups()) {
    kv::SetInputMode(ed.ime, kv::kModeZhuYin);
    EXPECT_EQ(ed.InputMode(), kv::kModeZhuYin);
    EXPECT_EQ(ed.ime.ZhuYinLayout, layout);
  }
  // What PinYin shows for keys, from the same dictionaries.
  std::string PinYinCandidates(const std::string& keys) {
    // A separate editor, so the ZhuYin code under test is not disturbed. No mode is set, so this
    // relies on the one ImeFixture starts in.
    ImeFixture p("", Groups());
    p.Keys(keys);
    return p.Candidates();
  }
  void Key(int key, bool keypad = false, bool direct = false) {
    // Set back before each key, so a refusal earlier in the sequence does not show as the outcome
    // of this one.
    ed.loop.CommandOk = true;
    Press(key, keypad, direct);
  }
  void Keys(const std::string& keys) {
    for (unsigned char c : keys) Key(c);
  }
  std::string Typed() const { return ed.ime.TypedCode; }
};

// The same syllables as typed in each layout. Tone 1 is the space in E and K but the digit 1 in V,
// so tests must go through these fields and not assume a key.
struct LayoutKeys {
  int layout;
  const char* zhong;  // ㄓㄨㄥ
  const char* tone1;
  const char* guo;    // ㄍㄨㄛ
  const char* wan;    // ㄨㄢ
  const char* tone3;
};
const LayoutKeys kLayouts[] = {
    {kE, ",x-", " ", "vxo", "x8", "3"},
    {kK, "5j/", " ", "eji", "j0", "3"},
    {kV, ",u-", "1", "guo", "u8", "3"},
};

TEST(ZhuYinKey, EachLayoutListsTheSyllableItsKeysSpell) {
  for (const LayoutKeys& l : kLayouts) {
    SCOPED_TRACE(l.layout);
    ZhuYinFixture f(l.layout);
    f.Keys(l.wan);
    EXPECT_EQ(f.Typed(), Symbols("ㄨㄢ"));
    EXPECT_EQ(f.State(), InputStateValue::Choosing);
    EXPECT_EQ(f.Candidates(), f.PinYinCandidates("wan"));
    // The literal list backs up the comparison with PinYin, which would also hold if both sides
    // were wrong in the same way.
    EXPECT_EQ(f.Candidates(), Seven(Gb("完玩晚碗")));
    f.Keys(l.tone3);
    // The tone moves the state from Choosing to Settled and cuts the four characters of wan to the
    // two filed under tone 3.
    EXPECT_EQ(f.State(), InputStateValue::Settled);
    EXPECT_EQ(f.Candidates(), Seven(Gb("晚碗")));
    EXPECT_NE(f.Status().find(Gb("注音") + "EKV"[l.layout] + " " + Symbols("ㄨㄢˇ")), std::string::npos) << f.Status();
    f.Escape();

    f.Keys(l.zhong);
    f.Keys(l.tone1);
    EXPECT_EQ(f.Candidates(), f.PinYinCandidates("zhong1"));
    // The code holds the mark "- " whichever key typed it, the space or the 1.
    EXPECT_EQ(f.Typed(), Symbols("ㄓㄨㄥ") + "- ");
    f.Escape();

    // A consonant behind a syllable starts the second one: the words.
    f.Keys(l.zhong);
    f.Keys(l.guo);
    // ㄍ cannot continue ㄓㄨㄥ, so it opens a second syllable without any separator and the list
    // changes from characters to words.
    EXPECT_EQ(f.State(), InputStateValue::Compound);
    EXPECT_EQ(f.Candidates(), f.PinYinCandidates("zhongguo"));
    EXPECT_EQ(f.Candidates(), Units({"中国", "中国人", "中国家队"}));
    f.Key(' ');
    EXPECT_EQ(f.Text(), Gb("中国"));
    EXPECT_EQ(f.State(), InputStateValue::Idle);
  }
}

TEST(ZhuYinKey, SyllablesWithoutAConsonantAndAConsonantAlone) {
  struct Case {
    int layout;
    const char* keys;
    const char* pinyin;
  } cases[] = {
      {kE, "w", "e"},  {kV, "w", "e"},  {kK, ",", "e"},    // ㄝ alone is e
      {kE, "r", "e"},  {kE, "x-", "weng"}, {kK, "j/", "weng"},
      {kE, ",", "zh"}, {kV, ",", "zh"}, {kK, "5", "zh"},   // level 1 only
  };
  for (const Case& c : cases) {
    ZhuYinFixture f(c.layout);
    f.Keys(c.keys);
    EXPECT_EQ(f.Candidates(), f.PinYinCandidates(c.pinyin)) << c.keys;
    // Two empty lists would be equal, so the comparison above proves something only if a list is
    // shown.
    EXPECT_FALSE(f.Candidates().empty()) << c.keys;
  }
}

// The slash types ㄕ in E and 4 is tone 4. The tone makes the lone consonant a full syllable, so
// the list is that of shi4.
TEST(ZhuYinKey, ATonePutOnShAloneListsShi) {
  ZhuYinFixture f(kE);
  f.Keys("/4");
  EXPECT_EQ(f.State(), InputStateValue::Settled);
  EXPECT_EQ(f.Candidates(), Seven(Gb("是事市")));
}

// An unusable key ends in a beep or goes into the text, not both. After x83 another x beeps and
// ㄨㄢˇ stays. After xx, which spells nothing, 3 is inserted as text while ㄨㄨ stays typed.
TEST(ZhuYinKey, RefusedKeysBeepAndKeepWhatIsTyped) {
  struct Case {
    const char* what;
    int layout;
    const char* before;
    int key;
    const char* typed_after;  // UTF-8
    bool beep;
    const char* text;
  } cases[] = {
      {"a letter that is no key of V", kV, "", 'v', "", true, ""},
      {"an upper-case letter", kE, "", 'A', "", true, ""},
      {"a digit that is no key of E", kE, "", '1', "", true, ""},
      {"the keypad Enter with nothing shown", kE, "", kv::cmd::HardReturn, "", true, ""},
      {"a symbol after the tone", kE, "x83", 'x', "ㄨㄢˇ", true, ""},
      {"a tone the dictionary does not file", kE, "x8", '4', "ㄨㄢ", true, ""},
      {"a tone on a consonant alone", kE, "v", '3', "", true, ""},
      {"a tone after symbols that spell nothing is text", kE, "xx", '3', "ㄨㄨ", false, "3"},
      {"a tone with nothing typed is text", kE, "", '3', "", false, "3"},
      {"the tone-1 space with nothing typed is text", kK, "", ' ', "", false, " "},
      {"other keys are text", kV, "", '!', "", false, "!"},
      {"the apostrophe is a symbol in E", kE, "", '\'', "ㄘ", false, ""},
  };
  for (const Case& c : cases) {
    ZhuYinFixture f(c.layout);
    f.Keys(c.before);
    f.Key(c.key);
    EXPECT_EQ(f.Typed(), Gb(c.typed_after)) << c.what;
    EXPECT_EQ(f.Beeped(), c.beep) << c.what;
    EXPECT_EQ(f.Text(), c.text) << c.what;
  }
}

// Seven symbols at two bytes fill the code. The seventh, ㄨ behind ㄍㄨㄛ, spells no syllable and is
// still taken, so it is the length that refuses the same key the next time.
TEST(ZhuYinKey, TypedCodeStopsAtFourteenBytes) {
  ZhuYinFixture f(kE);
  f.Keys(",x-vxox");  // ㄓㄨㄥ ㄍㄨㄛㄨ: 14 bytes
  EXPECT_EQ(f.ed.ime.TypedLen, 14);
  EXPECT_FALSE(f.Beeped());
  f.Key('x');
  EXPECT_TRUE(f.Beeped());
  EXPECT_EQ(f.ed.ime.TypedLen, 14);
}

// A digit first serves the layout and selects only if it has no use there. In V, 3 behind u8 is a
// tone, but once the tone stands, 2 takes the second of 晚碗. The keypad and Alt skip the layout, so
// 2 selects 玩 in E.
TEST(ZhuYinKey, DigitsSelectOnlyWhereTheyAreNoSymbolOrTone) {
  struct Case {
    const char* what;
    int layout;
    const char* before;
    int key;
    bool keypad, direct;
    const char* text;
  } cases[] = {
      {"a keypad digit", kE, "x8", '2', true, false, "玩"},
      {"Alt and a digit", kE, "x8", '2', false, true, "玩"},
      {"a digit that is no key of E", kE, "x8", '1', false, false, "完"},
      {"a tone digit selects in a toned list", kV, "u83", '2', false, false, "碗"},
      {"a tone digit selects among words", kV, ",u-guo", '2', false, false, "中国人"},
      {"space in V takes the first", kV, "u8", ' ', false, false, "完"},
      {"the keypad Enter takes the first", kE, "x8", kv::cmd::HardReturn, false, false, "完"},
      {"a symbol digit types its symbol", kE, "x", '8', false, false, ""},
  };
  for (const Case& c : cases) {
    ZhuYinFixture f(c.layout);
    f.Keys(c.before);
    f.Key(c.key, c.keypad, c.direct);
    EXPECT_EQ(f.Text(), Gb(c.text)) << c.what;
    EXPECT_FALSE(f.Beeped()) << c.what;
  }
}

// The first space is tone 1 and the second takes 中. On the associations, which fill two pages,
// space turns the page and leaves the text alone.
TEST(ZhuYinKey, SpaceAfterACommitTurnsAPageBeforeItCommits) {
  for (int layout : {kE, kK}) {
    ZhuYinFixture f(layout);
    f.Keys(layout == kE ? ",x- " : "5j/ ");
    f.Key(' ');  // one page of zhong1: the first is taken
    EXPECT_EQ(f.Text(), Gb("中"));
    ASSERT_EQ(f.State(), InputStateValue::Association);
    EXPECT_EQ(f.ed.ime.PageStart, 0);
    f.Key(' ');  // 国 心 | 国人 国家队: the second page
    EXPECT_EQ(f.Text(), Gb("中"));
    // PageStart counts bytes: 国 and 心 take two each, so the second page begins at 4.
    EXPECT_EQ(f.ed.ime.PageStart, 4);
    f.Key(' ');  // the last page: back to the first
    EXPECT_EQ(f.ed.ime.PageStart, 0);
    EXPECT_EQ(f.Text(), Gb("中"));
  }
}

TEST(ZhuYinKey, AngleBracketsTurnPagesWhileCommaAndStopTypeSymbols) {
  ZhuYinFixture f(kV);
  f.Keys(",");
  EXPECT_EQ(f.Typed(), Symbols("ㄓ"));
  f.Escape();
  f.Keys(".");
  EXPECT_EQ(f.Typed(), Symbols("ㄔ"));
  f.Escape();
  // The associations of 中: 国 心 | 国人 国家队.
  f.Keys(",u-1");
  // The tone is already set by the 1 before it, so this 1 selects 中.
  f.Key('1');
  ASSERT_EQ(f.State(), InputStateValue::Association);
  f.Key('>');
  EXPECT_EQ(f.ed.ime.PageStart, 4);
  EXPECT_NE(f.Status().find('<'), std::string::npos) << f.Status();
  f.Key('<');
  EXPECT_EQ(f.ed.ime.PageStart, 0);
  EXPECT_EQ(f.Text(), Gb("中"));
}

// One Backspace removes one two-byte symbol or tone mark, and the list is then looked up again for
// what remains. The state follows: Settled to Choosing when the tone goes, Compound to Choosing
// when the second syllable is empty.
TEST(ZhuYinKey, BackspaceTakesBackWholeSymbolsTonesAndTheSecondSyllable) {
  ZhuYinFixture f(kE);
  f.Keys(",x-3");  // zhong3
  ASSERT_EQ(f.Candidates(), Seven(Gb("种肿")));
  f.Key(kv::key::Backspace);
  EXPECT_EQ(f.Typed(), Symbols("ㄓㄨㄥ"));
  EXPECT_EQ(f.State(), InputStateValue::Choosing);
  EXPECT_EQ(f.Candidates(), f.PinYinCandidates("zhong"));
  f.Keys("vx");
  ASSERT_EQ(f.State(), InputStateValue::Compound);
  f.Key(kv::key::Backspace);
  EXPECT_EQ(f.Typed(), Symbols("ㄓㄨㄥㄍ"));
  // ㄍ alone is enough to find the words whose second syllable begins with it.
  EXPECT_EQ(f.Candidates(), Units({"中国", "中国人", "中国家队"}));
  f.Key(kv::key::Backspace);
  EXPECT_EQ(f.Typed(), Symbols("ㄓㄨㄥ"));
  EXPECT_EQ(f.State(), InputStateValue::Choosing);
  EXPECT_EQ(f.Candidates(), f.PinYinCandidates("zhong"));
  f.Key(kv::key::Backspace);
  f.Key(kv::key::Backspace);
  f.Key(kv::key::Backspace);
  EXPECT_EQ(f.Typed(), "");
  EXPECT_EQ(f.State(), InputStateValue::Idle);
}

TEST(ZhuYinKey, TheApostrophePartsSyllablesWhereItIsNoSymbol) {
  {
    ZhuYinFixture f(kE);  // there it is ㄘ, a consonant: a second syllable
    f.Keys("x8'");
    EXPECT_EQ(f.Typed(), Symbols("ㄨㄢㄘ"));
    EXPECT_EQ(f.State(), InputStateValue::Compound);
    // The second syllable starts after the four bytes of ㄨㄢ.
    EXPECT_EQ(f.ed.ime.SylStart, 4);
  }
  for (int layout : {kK, kV}) {
    ZhuYinFixture f(layout);
    f.Keys(layout == kK ? "vu" : "xi");  // ㄒㄧ
    f.Key('\'');
    EXPECT_EQ(f.State(), InputStateValue::Compound);
    // Without the apostrophe ㄢ would join ㄒㄧ to make xian; with it the two are read as xi and an.
    f.Keys(layout == kK ? "0" : "8");  // ㄢ
    EXPECT_EQ(f.Candidates(), f.PinYinCandidates("xi'an"));
    EXPECT_EQ(f.Candidates(), Units({"西安", "西安市"}));
    f.Key(kv::key::Backspace);  // the apostrophe goes too: back to xi
    EXPECT_EQ(f.Typed(), Symbols("ㄒㄧ"));
    EXPECT_EQ(f.State(), InputStateValue::Choosing);
  }
}

TEST(ZhuYinMode, TheLayoutIsAskedEachTimeAndEscapeKeepsTheMode) {
  // The three calls below share this script. The first passes over q, which names no layout, and
  // takes v; the second meets Escape; the third takes k.
  ImeFixture f("\"q\" \"v\" ESC \"k\"", Groups());
  kv::SetInputMode(f.ed.ime, kv::kModeZhuYin);
  EXPECT_EQ(f.ed.InputMode(), kv::kModeZhuYin);
  EXPECT_EQ(f.ed.ime.ZhuYinLayout, kV);
  EXPECT_EQ(f.Status(), Gb("注音V"));
  // Escape: ZhuYin V stays.
  kv::SetInputMode(f.ed.ime, kv::kModeZhuYin);
  EXPECT_EQ(f.ed.ime.ZhuYinLayout, kV);
  EXPECT_EQ(f.Status(), Gb("注音V"));
  kv::SetInputMode(f.ed.ime, kv::kModeZhuYin);
  EXPECT_EQ(f.ed.ime.ZhuYinLayout, kK);
  EXPECT_EQ(f.Status(), Gb("注音K"));
}

TEST(ZhuYinMode, GetCodeSpellsEveryReadingInSymbols) {
  ZhuYinFixture f(kE);
  // The two bytes are the GB code of 中. It is filed under zhong1 and zhong4, and both readings
  // come before the arrow.
  EXPECT_EQ(kv::CodeText(f.ed.ime, 0xD6, 0xD0), Gb("ㄓㄨㄥ-  ㄓㄨㄥ\\  --> 中"));
  EXPECT_EQ(kv::CodeText(f.ed.ime, 0xCD, 0xEA), Gb("ㄨㄢ/  --> 完"));
  f.Set(Gb("中") + "\n", 0);
  f.ed.handlers.At[kv::cmd::GetCode](f.ed);
  EXPECT_NE(f.Status().find(Gb("注音E ㄓㄨㄥ-  ㄓㄨㄥ\\  --> 中")), std::string::npos) << f.Status();
  // The next key starts afresh.
  f.Keys("x8");
  // The spelling shown by GetCode is display only; x8 must not be appended to it.
  EXPECT_EQ(f.Candidates(), Seven(Gb("完玩晚碗")));
}

}  // namespace
}  // namespace kvtest
