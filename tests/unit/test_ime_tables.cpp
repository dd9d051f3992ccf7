// Table input methods on small hand-made tables: what each key sequence
// lists on the BottomLine and puts into the text, by key type, with
// automatic commit, prefix lists and phrases; damaged files refused while
// the dictionary in use stays; GetCode and switching back to PinYin.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/commands.h"
#include "common/key_names.h"
#include "common/table_format.h"
#include "core/key_loop.h"
#include "ime_fixture.h"
#include "input/code_input.h"
#include "input/ime_state.h"
#include "input/table_engine.h"
#include "input/table_method.h"

namespace {

using kv::InputStateValue;
using kvtest::Gb;
using kvtest::ImeFixture;
using kvtest::Seven;
using kvtest::WriteWholeFile;
namespace table = kv::table;

// The GbChar at row (1-94) and position (1-94).
std::string Char(int row, int pos) {
  return std::string{static_cast<char>(row + 0xA0), static_cast<char>(pos + 0xA0)};
}

struct Method {
  char letter = 'T';
  std::string name = "测试";
  int key_type = table::kLetters;
  int length = 4;
  bool auto_commit = true;
  int low = 'a', high = 'z';
  int first_row = 16, last_row = 17;
  bool code_table = true;
  std::map<std::string, std::string> codes;  // code -> its GbChars (GB2312)
  std::vector<std::pair<std::string, std::string>> phrases;  // code, UTF-8 text, in file order
};

table::Header HeaderOf(const Method& m) {
  table::Header h;
  h.CodeTable = m.code_table;
  const std::string name = Gb(m.name);
  name.copy(h.Name, table::kNameSize - 1);
  h.KeyType = m.key_type;
  h.Length = m.length;
  h.AutoCommit = m.auto_commit;
  h.LowKey = m.low;
  h.HighKey = m.high;
  h.FirstRow = m.first_row;
  h.LastRow = m.last_row;
  table::SetStandardWeights(h);
  return h;
}

std::string TableFile(const Method& m) {
  const table::Header h = HeaderOf(m);
  std::vector<uint32_t> codes(static_cast<size_t>(h.Rows()) * table::kRowCells);
  for (const auto& [code, chars] : m.codes)
    for (size_t i = 0; i + 1 < chars.size(); i += 2) {
      const int row = static_cast<uint8_t>(chars[i]) - 0xA0, pos = static_cast<uint8_t>(chars[i + 1]) - 0xA0;
      codes.at(static_cast<size_t>((row - h.FirstRow) * table::kRowCells + pos - 1)) =
          table::CodeValue(h, code.data(), static_cast<int>(code.size()));
    }
  const auto bytes = table::WriteTable(h, codes);
  return std::string(bytes.begin(), bytes.end());
}

std::string PhraseFile(const Method& m) {
  std::vector<std::vector<std::string>> buckets(table::kBuckets);
  for (const auto& [code, text] : m.phrases)
    buckets[static_cast<size_t>(table::PhraseHash(code.data(), static_cast<int>(code.size())))].push_back(
        table::PhraseRecord(code, Gb(text)));
  const auto bytes = table::WritePhrases(buckets);
  return std::string(bytes.begin(), bytes.end());
}

// A list of units as the engine lists phrases: bit 7 on the first byte of
// every unit, one character or more.
std::string PhraseUnits(const std::vector<std::string>& utf8) {
  std::string out;
  for (const auto& u : utf8) {
    std::string s = Seven(Gb(u));
    s[0] = static_cast<char>(s[0] | 0x80);
    out += s;
  }
  return out;
}

// The method of the table tests: letters, four keys, automatic commit,
// rows 16 and 17.
Method Letters() {
  Method m;
  m.codes = {
      {"abcd", Gb("啊")},
      {"abce", Gb("阿埃")},
      {"abcf", Gb("挨")},
      {"abd", Gb("哎")},
      {"abcg", Gb("薄")},  // row 17
      {"wglg", Gb("哀")},
      {"kaaa", Gb("唉")},
  };
  m.phrases = {
      {"khlg", "中国"},
      {"wglg", "全国"},
      {"k", "中"},  // a short code, filed as a one-character phrase
      {"mn", "我们"}, {"mn", "你们"},
      {"xyzw", "他们"}, {"xyzw", "她们"},
  };
  return m;
}

class TableFixture : public ImeFixture {
 public:
  // Writes the method's files and chooses it as EXinput does.
  explicit TableFixture(const Method& m, bool with_phrases = true) : ImeFixture(std::string(1, m.letter)) {
    ed.start.DicDir = dir.path();
    WriteWholeFile(TablePath(m.letter), TableFile(m));
    if (with_phrases) WriteWholeFile(PhrasePathOf(m.letter), PhraseFile(m));
    kv::SetInputMode(ed.ime, kv::kModeTable);
    ed.loop.CommandOk = true;
  }
  std::string TablePath(char letter) { return kv::TablePath(dir.path(), letter); }
  std::string PhrasePathOf(char letter) { return kv::PhrasePath(dir.path(), letter); }
  // Keys as typed: "#3" is the keypad's 3, "\r" the keypad Enter, "\b"
  // Backspace.
  void Type(const std::string& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == '#' && i + 1 < keys.size()) Press(static_cast<unsigned char>(keys[++i]), true);
      else if (keys[i] == '\r') Press(kv::cmd::HardReturn);
      else if (keys[i] == '\b') Press(kv::key::Backspace);
      else Press(static_cast<unsigned char>(keys[i]));
    }
  }
  bool LowTone() const {
    for (const auto& e : machine.SpeakerLog())
      if (e.find(" on 100") != std::string::npos) return true;
    return false;
  }
  // The candidates drawn on the BottomLine, from the candidate column.
  std::string Shown() {
    const std::string row = Status();
    const size_t from = static_cast<size_t>(kv::CandidateColumn(ed.ime));
    return from < row.size() ? row.substr(from, std::min<size_t>(row.size(), 70) - from) : "";
  }
};

TEST(TableMethod, ChoosingShowsTheStoredNameAsTheLabel) {
  TableFixture f(Letters());
  EXPECT_EQ(f.ed.InputMode(), kv::kModeTable);
  EXPECT_EQ(f.ed.ime.LoadedTable, 'T');
  EXPECT_EQ(f.Status().substr(0, 4), Gb("测试"));
}

TEST(TableMethod, TheChoicePagesAlternateOnAnyOtherKey) {
  // The script ends while the second page is shown.
  ImeFixture f("1 2 3");
  f.ed.start.DicDir = f.dir.path();
  try {
    kv::SetInputMode(f.ed.ime, kv::kModeTable);
  } catch (const kvtest::ScriptEnded&) {
  }
  EXPECT_EQ(f.Status(), Gb("请选择： L日语 N用户词组 Q钱码 Yale耶鲁 Wade-Giles威翟 L-Z用户定义  →"));
  EXPECT_EQ(f.ed.InputMode(), kv::kModePinYin);
}

struct KeyCase {
  const char* keys;
  std::string text;        // what went into the text
  std::string candidates;  // the list shown afterwards, 7-bit
  InputStateValue state;
  bool beep, low_tone;
};

// Each case afresh on the method: its keys, then what they left.
template <size_t N>
void RunCases(const Method& m, const KeyCase (&cases)[N]) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.keys);
    TableFixture f(m);
    f.Type(c.keys);
    EXPECT_EQ(f.Text(), c.text);
    EXPECT_EQ(f.Candidates(), c.candidates);
    EXPECT_EQ(f.State(), c.state);
    EXPECT_EQ(f.Beeped(), c.beep);
    EXPECT_EQ(f.LowTone(), c.low_tone);
  }
}

TEST(TableMethod, LetterKeysListCommitAndSelect) {
  const std::string cJ = Seven(Gb("啊")), cA = Seven(Gb("阿")), cAi = Seven(Gb("埃")), cN = Seven(Gb("挨")),
                    cHe = Seven(Gb("哎")), cB = Seven(Gb("薄"));
  using S = InputStateValue;
  const KeyCase cases[] = {
      // A unique full code commits at once, without a selection key.
      {"abcd", Gb("啊"), cJ, S::Settled, false, false},
      // A full code two characters share: the low tone, both listed.
      {"abce", "", cA + cAi, S::Choosing, false, true},
      {"abce2", Gb("埃"), cA + cAi, S::Settled, false, true},
      // An exact code shorter than the maximum lists its character only.
      {"abd", "", cHe, S::Choosing, false, false},
      // A prefix lists every code it begins, in row and position order.
      {"ab", "", cJ + cA + cAi + cN + cHe + cB, S::Choosing, false, false},
      {"abc", "", cJ + cA + cAi + cN + cB, S::Choosing, false, false},
      // Digits of either row select in a letter method; so do space and the
      // keypad Enter.
      {"ab3", Gb("埃"), cJ + cA + cAi + cN + cHe + cB, S::Settled, false, false},
      {"ab#3", Gb("埃"), cJ + cA + cAi + cN + cHe + cB, S::Settled, false, false},
      {"ab ", Gb("啊"), cJ + cA + cAi + cN + cHe + cB, S::Settled, false, false},
      {"ab\r", Gb("啊"), cJ + cA + cAi + cN + cHe + cB, S::Settled, false, false},
      {"ab.", "", cJ + cA + cAi + cN + cHe + cB, S::Choosing, false, false},
      // A selection key that names nothing beeps and keeps the list.
      {"abd7", "", cHe, S::Choosing, true, false},
      // Backspace shortens the code and lists again.
      {"abd\b", "", cJ + cA + cAi + cN + cHe + cB, S::Choosing, false, false},
      // Upper-case letters and digits with nothing shown are text.
      {"A", "A", "", S::Idle, false, false},
      {"ab A", Gb("啊") + "A", "", S::Idle, false, false},
      {"3", "3", "", S::Idle, false, false},
      // A code without characters: nothing listed; at full length the beep
      // and, with automatic commit, the whole code dropped.
      {"zz", "", "", S::Idle, false, false},
      {"zzzz", "", "", S::Idle, true, false},
      // A fifth key beeps.
      {"abcez", "", cA + cAi, S::Choosing, true, true},
      // The keypad Enter with nothing shown beeps.
      {"\r", "", "", S::Idle, true, false},
  };
  RunCases(Letters(), cases);
}

TEST(TableMethod, CandidatesAreDrawnOnTheBottomLine) {
  TableFixture f(Letters());
  f.Type("ab");
  EXPECT_EQ(f.Shown(), "1 " + Gb("啊") + " 2 " + Gb("阿") + " 3 " + Gb("埃") + " 4 " + Gb("挨") + " 5 " + Gb("哎") +
                           " 6 " + Gb("薄"));
  EXPECT_NE(f.Status().find(Gb("测试") + " ab"), std::string::npos) << f.Status();
}

TEST(TableMethod, PhrasesOfACodeComeBeforeItsCharacters) {
  using S = InputStateValue;
  const KeyCase cases[] = {
      // A word code no character has: its first phrase commits at once.
      {"khlg", Gb("中国"), PhraseUnits({"中国"}), S::Settled, false, false},
      {"xyzw", Gb("他们"), PhraseUnits({"他们", "她们"}), S::Settled, false, false},
      // A code shorter than the maximum lists its phrases.
      {"mn", "", PhraseUnits({"我们", "你们"}), S::Compound, false, false},
      // A word chosen from a list of words ends the entry.
      {"mn2", Gb("你们"), "", S::Idle, false, false},
      // A word sharing a character's full code: both listed, the low tone.
      {"wglg", "", PhraseUnits({"全国", "哀"}), S::Compound, false, true},
      {"wglg2", Gb("哀"), "", S::Idle, false, true},
      // A short code before the prefix list of its key.
      {"k", "", PhraseUnits({"中", "唉"}), S::Choosing, false, false},
      // A character chosen from it offers its associations.
      {"k ", Gb("中"), kvtest::Units({"国", "心", "国人", "国家队"}), S::Association, false, false},
  };
  RunCases(Letters(), cases);
}

TEST(TableMethod, WithoutPhrasesEveryCodeListsWhatItsCharactersGive) {
  // No kvcizu file: characters only, silently.
  TableFixture f(Letters(), false);
  EXPECT_FALSE(f.ed.ime.Table.PhraseFile);
  f.Type("wglg");
  EXPECT_EQ(f.Text(), Gb("哀"));
  f.Type("k");
  EXPECT_EQ(f.Candidates(), Seven(Gb("唉")));
  f.Type("\bkhlg");
  EXPECT_TRUE(f.Beeped());
  EXPECT_EQ(f.ed.ime.TypedLen, 0);
}

TEST(TableMethod, WithoutAutomaticCommitAFullCodeIsListedAndADeadEndDropsOneKey) {
  Method m = Letters();
  m.auto_commit = false;
  m.phrases.clear();
  TableFixture f(m);
  f.Type("abcd");
  EXPECT_EQ(f.Text(), "");
  EXPECT_EQ(f.Candidates(), Seven(Gb("啊")));
  f.Type("\bz");
  EXPECT_TRUE(f.Beeped());
  EXPECT_STREQ(f.ed.ime.TypedCode, "abc");
  f.Type("#1");
  EXPECT_EQ(f.Text(), Gb("啊"));
}

TEST(TableMethod, DigitMethodsTypeOnTheKeypadAndSelectWithTheMainRow) {
  Method m;
  m.key_type = table::kDigits;
  m.length = 3;
  m.auto_commit = false;
  m.low = '1';
  m.high = '5';
  m.codes = {{"123", Gb("啊")}, {"124", Gb("阿")}, {"125", Gb("埃")}};
  using S = InputStateValue;
  const std::string all = Seven(Gb("啊阿埃"));
  const KeyCase cases[] = {
      {"#1#2", "", all, S::Choosing, false, false},
      {"#1#22", Gb("阿"), all, S::Settled, false, false},
      // A main-row digit with nothing shown beeps: codes are typed on the keypad.
      {"1", "", "", S::Idle, true, false},
      // With the code at its length, a keypad digit selects.
      {"#1#2#4#1", Gb("阿"), Seven(Gb("阿")), S::Settled, false, false},
      // Digits outside the keys go into the text.
      {"#9", "9", "", S::Idle, false, false},
  };
  RunCases(m, cases);
}

TEST(TableMethod, LetterAndDigitMethodsSelectWithTheKeypad) {
  Method m;
  m.key_type = table::kLettersAndDigits;
  m.length = 2;
  m.auto_commit = false;
  m.low = '0';
  m.high = 'z';
  m.codes = {{"a1", Gb("啊")}, {"a2", Gb("阿")}, {"ab", Gb("埃")}};
  using S = InputStateValue;
  const KeyCase cases[] = {
      {"a", "", Seven(Gb("啊阿埃")), S::Choosing, false, false},
      {"a#2", Gb("阿"), Seven(Gb("啊阿埃")), S::Settled, false, false},
      // A main-row digit is a code key while the code is short...
      {"a2", "", Seven(Gb("阿")), S::Choosing, false, false},
      // ...and selects once it has its length.
      {"a21", Gb("阿"), Seven(Gb("阿")), S::Settled, false, false},
      // A full code without characters: the digit selects from the list shown.
      {"a3", Gb("埃"), Seven(Gb("啊阿埃")), S::Settled, false, false},
      {"B", "B", "", S::Idle, false, false},
  };
  RunCases(m, cases);
}

TEST(TableMethod, PrefixListsStopAt400CharactersAndPage) {
  // Every character of rows 16-20 under a code beginning with a.
  Method m;
  m.last_row = 20;
  m.length = 3;
  for (int row = 16; row <= 20; ++row)
    for (int pos = 1; pos <= 94; ++pos) {
      const int n = (row - 16) * 94 + pos - 1;
      std::string code = "a";
      code += static_cast<char>('a' + n / 26 % 26);
      code += static_cast<char>('a' + n % 26);
      m.codes[code] += Char(row, pos);
    }
  TableFixture f(m, false);
  f.Type("a");
  ASSERT_EQ(f.Candidates().size(), 800u);
  EXPECT_EQ(f.Candidates().substr(0, 2), Seven(Char(16, 1)));
  EXPECT_EQ(f.Candidates().substr(798), Seven(Char(20, 24)));  // the 400th in row order
  EXPECT_NE(f.Status().find(">"), std::string::npos);
  f.Type(".");
  EXPECT_EQ(f.Shown().substr(0, 4), "1 " + Char(16, 11));
  f.Type("0");
  EXPECT_EQ(f.Text(), Char(16, 20));
}

TEST(TableMethod, TheValueIndexListsWhatAScanOfTheCodeTableLists) {
  // Codes of every length over a few keys, shared by many characters.
  Method m;
  m.last_row = 22;
  m.length = 4;
  for (int row = 16; row <= 22; ++row)
    for (int pos = 1; pos <= 94; ++pos) {
      unsigned n = static_cast<unsigned>(row * 131 + pos * 7919);
      // Two in three begin with a: more than a prefix list holds.
      std::string code(1, n % 3 == 2 ? 'b' : 'a');
      for (int k = 1, len = 1 + static_cast<int>(n / 3 % 4); k < len; ++k, n /= 3) code += static_cast<char>('a' + n % 3);
      m.codes[code] += Char(row, pos);
    }
  TableFixture f(m, false);
  kv::TableMethod& t = f.ed.ime.Table;
  const table::Header& h = t.Head;
  auto scan = [&](const std::string& code, bool prefix) {
    const uint32_t v = table::CodeValue(h, code.data(), static_cast<int>(code.size()));
    const uint32_t end = prefix ? v + h.Weights[code.size() - 1] : v + 1;
    std::string out;
    for (int slot = 0; slot < h.Rows() * table::kRowCells && out.size() < 800; ++slot) {
      uint32_t c = 0;
      for (int b = 0; b < 4; ++b) c |= static_cast<uint32_t>(t.Codes[4 * slot + b]) << (8 * b);
      if (c >= v && c < end) out += Seven(Char(h.FirstRow + slot / 94, slot % 94 + 1));
    }
    return out;
  };
  uint8_t list[800];
  int codes = 0;
  for (const char* code : {"a", "b", "c", "d", "aa", "ab", "ca", "aaa", "abc", "cba", "aaaa", "cccc", "abca"}) {
    const int n = static_cast<int>(std::strlen(code));
    const std::string exact(reinterpret_cast<char*>(list), static_cast<size_t>(kv::ExactCharacters(t, code, n, list, 800)));
    EXPECT_EQ(exact, scan(code, false)) << code;
    const std::string prefix(reinterpret_cast<char*>(list), static_cast<size_t>(kv::PrefixCharacters(t, code, n, list, 800)));
    EXPECT_EQ(prefix, scan(code, true)) << code;
    codes += !exact.empty();
  }
  EXPECT_GE(codes, 6);
  EXPECT_EQ(kv::PrefixCharacters(t, "a", 1, list, 800), 800);
}

TEST(TableMethod, GetCodeShowsTheLoadedMethodsCodeWithinItsRows) {
  TableFixture f(Letters());
  for (const auto& [ch, shown] : std::vector<std::pair<std::string, std::string>>{
           {Gb("埃"), "abce --> " + Gb("埃")},
           {Gb("薄"), "abcg --> " + Gb("薄")},
           {Gb("中"), ""},  // row 54: outside the method's rows
       }) {
    EXPECT_EQ(kv::CodeText(f.ed.ime, static_cast<uint8_t>(ch[0]), static_cast<uint8_t>(ch[1])), shown);
  }
  f.Set(Gb("埃"));
  f.ed.handlers.At[kv::cmd::GetCode](f.ed);
  EXPECT_NE(f.Status().find("abce --> " + Gb("埃")), std::string::npos) << f.Status();
  // The next code key starts afresh.
  f.Type("abd");
  EXPECT_EQ(f.Candidates(), Seven(Gb("哎")));
}

TEST(TableMethod, PinYinAfterATableReadsItsDictionaryAgain) {
  TableFixture f(Letters());
  ASSERT_EQ(f.ed.ime.LoadedTable, 'T');
  kv::SetInputMode(f.ed.ime, kv::kModePinYin);
  EXPECT_EQ(f.ed.ime.LoadedTable, 0);
  EXPECT_FALSE(f.ed.ime.Table.Loaded);
  // The phrase file stays open until another method is loaded.
  EXPECT_TRUE(f.ed.ime.Table.PhraseFile);
  f.Keys("guo");
  EXPECT_EQ(f.Candidates(), Seven(Gb("锅国果")));
}

TEST(TableMethod, APinYinDictionaryGoneWhileATableWasLoadedSwitchesToAscii) {
  TableFixture f(Letters());
  WriteWholeFile(f.dir / "pinyin.dic", "short");
  kv::SetInputMode(f.ed.ime, kv::kModePinYin);
  EXPECT_TRUE(f.ed.ime.NoPinYin);
  EXPECT_EQ(f.ed.InputMode(), kv::kModeAscii);
  EXPECT_FALSE(f.ed.ime.Table.Loaded);
  EXPECT_TRUE(f.Beeped());
  // Neither the damaged buffer nor the table it overwrote types anything.
  f.Type("abcd");
  EXPECT_EQ(f.Text(), "abcd");
  kv::SetInputMode(f.ed.ime, kv::kModeTable);
  EXPECT_EQ(f.ed.InputMode(), kv::kModeAscii);
}

TEST(TableMethod, AnotherMethodClosesThePhrasesOfTheFirst) {
  Method other = Letters();
  other.letter = 'U';
  other.name = "其它";
  other.phrases = {{"mn", "他们"}};
  TableFixture f(Letters());
  WriteWholeFile(f.TablePath('U'), TableFile(other));
  WriteWholeFile(f.PhrasePathOf('U'), PhraseFile(other));
  ASSERT_EQ(kv::LoadTableMethod(f.ed, 'U'), 0);
  f.ed.ime.LoadedTable = 'U';
  f.ed.Settings().StartInputMode = kv::kModeTable;
  kv::RedrawInputStatus(f.ed.ime);
  EXPECT_EQ(f.Status().substr(0, 4), Gb("其它"));
  f.Type("mn");
  EXPECT_EQ(f.Candidates(), PhraseUnits({"他们"}));
}

TEST(TableMethod, EscapeAndMissingFilesKeepTheModeAndTheDictionary) {
  for (const char* script : {"ESC", "q"}) {
    SCOPED_TRACE(script);
    ImeFixture f(script);
    f.ed.start.DicDir = f.dir.path();
    f.ed.loop.CommandOk = true;
    kv::SetInputMode(f.ed.ime, kv::kModeTable);
    EXPECT_EQ(f.ed.InputMode(), kv::kModePinYin);
    EXPECT_EQ(f.ed.ime.LoadedTable, 0);
    EXPECT_EQ(std::string(script) == "q", f.Beeped());
    f.Keys("guo");
    EXPECT_EQ(f.Candidates(), Seven(Gb("锅国果")));
  }
}

TEST(TableMethod, MissingFileMessageNamesTheLetter) {
  ImeFixture f("");
  f.ed.start.DicDir = f.dir.path();
  EXPECT_EQ(kv::LoadTableMethod(f.ed, 'Q'), -1);
  EXPECT_EQ(f.Status(), Gb("字典不存在：［KVINPUTQ.DIC］"));
  EXPECT_TRUE(f.Beeped());
}

// A table file changed by edit, and the reason GetCode's loader gives.
struct Damage {
  const char* what;
  std::function<void(std::string&)> edit;
  const char* reason;
};

TEST(TableMethod, DamagedTablesAreRefusedWithTheirReason) {
  auto weight = [](std::string& t, int k, uint32_t v) {
    for (int i = 0; i < 4; ++i) t[static_cast<size_t>(table::kWeightsAt + 4 * k + i)] = static_cast<char>(v >> (8 * i));
  };
  const Damage damages[] = {
      {"cut inside its header", [](std::string& t) { t.resize(100); }, "文件比文件头短"},
      {"cut inside its rows", [](std::string& t) { t.resize(t.size() - 1); }, "文件比文件头短"},
      {"rows inverted", [](std::string& t) { t[table::kFirstRowAt] = 18; }, "行号不在1-94之间或首尾颠倒"},
      {"row 95", [](std::string& t) { t[table::kLastRowAt] = 95; }, "行号不在1-94之间或首尾颠倒"},
      {"length 0", [](std::string& t) { t[table::kLengthAt] = 0; }, "码长不在1-8之间"},
      {"length 9", [](std::string& t) { t[table::kLengthAt] = 9; }, "码长不在1-8之间"},
      {"key type 3", [](std::string& t) { t[table::kKeyTypeAt] = 3; }, "键的种类或范围无效"},
      {"letters from '0'", [](std::string& t) { t[table::kLowKeyAt] = '0'; }, "键的种类或范围无效"},
      {"weights that collide", [&](std::string& t) { weight(t, 2, 26); }, "权值使编码重复"},
      {"weights beyond 32 bits", [&](std::string& t) { weight(t, 0, 0xF0000000u); }, "权值使编码重复"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    ImeFixture f("x");  // the key that reads the reason
    f.ed.start.DicDir = f.dir.path();
    std::string t = TableFile(Letters());
    d.edit(t);
    WriteWholeFile(kv::TablePath(f.dir.path(), 'T'), t);
    const std::string before(reinterpret_cast<const char*>(f.ed.ime.DictBuffer), kv::kDictBufferSize);
    EXPECT_EQ(kv::LoadTableMethod(f.ed, 'T'), -1);
    EXPECT_FALSE(f.machine.SpeakerLog().empty());  // the error beep
    EXPECT_FALSE(f.ed.ime.Table.Loaded);
    // The reason was shown until the key; the dictionary in use is untouched.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.ed.ime.DictBuffer), kv::kDictBufferSize), before);
    EXPECT_TRUE(f.machine.ScriptDone());
    f.ed.Settings().StartInputMode = kv::kModePinYin;
    kv::RedrawInputStatus(f.ed.ime);
    f.Keys("guo");
    EXPECT_EQ(f.Candidates(), Seven(Gb("锅国果")));
  }
  // The line with the reason names the file.
  ImeFixture f("");
  f.ed.start.DicDir = f.dir.path();
  std::string t = TableFile(Letters());
  t[table::kLengthAt] = 0;
  WriteWholeFile(kv::TablePath(f.dir.path(), 'T'), t);
  try {
    kv::LoadTableMethod(f.ed, 'T');
  } catch (const kvtest::ScriptEnded&) {
  }
  EXPECT_EQ(f.Status(), Gb("字典 kvinputT.dic 不能使用：码长不在1-8之间"));
}

TEST(TableMethod, DamagedPhraseFilesSwitchOnlyThePhrasesOff) {
  auto entry = [](std::string& p, int i, uint32_t v) {
    for (int b = 0; b < 4; ++b) p[static_cast<size_t>(4 * i + b)] = static_cast<char>(v >> (8 * b));
  };
  auto offset = [](const std::string& p, int i) {
    uint32_t v = 0;
    for (int b = 0; b < 4; ++b) v |= static_cast<uint32_t>(static_cast<uint8_t>(p[static_cast<size_t>(4 * i + b)])) << (8 * b);
    return v;
  };
  const int kh = table::PhraseHash("khlg", 4);
  const Damage damages[] = {
      {"shorter than its index", [](std::string& p) { p.resize(39999); }, "文件比文件头短"},
      {"no bias", [&](std::string& p) { entry(p, 0, offset(p, 0) - table::kIndexBias); }, "索引指向数据之外"},
      {"past the file", [&](std::string& p) { entry(p, 9999, offset(p, 9999) + 1); }, "索引指向数据之外"},
      {"out of order", [&](std::string& p) { entry(p, 9999, offset(p, 9998) - 1); }, "索引次序错乱"},
      {"a bucket over 500 bytes",
       [&](std::string& p) {
         p += std::string(600, '\0');
         for (int i = kh + 1; i <= 9999; ++i) entry(p, i, offset(p, i) + 600);
       },
       "词组桶超过500字节"},
      {"a record without its 0 byte", [&](std::string& p) { p[offset(p, kh + 1) - table::kIndexBias - 1] = 'x'; },
       "词组记录缺少结尾的0字节"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    TableFixture f(Letters(), false);
    std::string p = PhraseFile(Letters());
    d.edit(p);
    WriteWholeFile(f.PhrasePathOf('T'), p);
    try {
      EXPECT_EQ(kv::LoadTableMethod(f.ed, 'T'), 0);
    } catch (const kvtest::ScriptEnded&) {
    }
    EXPECT_EQ(f.Status(), Gb("词组文件 kvcizuT.dic 不能使用：" + std::string(d.reason) + "，只用单字"));
    EXPECT_FALSE(f.ed.ime.Table.PhraseFile);
    EXPECT_TRUE(f.ed.ime.Table.Loaded);
  }
}

TEST(TableMethod, WithoutMemoryForTheIndexTheMethodWorksWithoutPhrases) {
  TableFixture f(Letters(), false);
  WriteWholeFile(f.PhrasePathOf('T'), PhraseFile(Letters()));
  f.machine.SetMemoryLimit(0);
  try {
    EXPECT_EQ(kv::LoadTableMethod(f.ed, 'T'), 0);
  } catch (const kvtest::ScriptEnded&) {
  }
  EXPECT_EQ(f.Status(), Gb("不能使用词组输入 － 缺少40K内存！"));
  EXPECT_FALSE(f.ed.ime.Table.PhraseFile);
  f.machine.SetMemoryLimit(SIZE_MAX);
  f.ed.Settings().StartInputMode = kv::kModeTable;
  kv::RedrawInputStatus(f.ed.ime);
  f.Type("abcd");
  EXPECT_EQ(f.Text(), Gb("啊"));
}

TEST(TableMethod, AChangedPhraseFileIsReadNoFurtherThanItsBucket) {
  // Bucket and record bounds hold even when the file changes under the
  // open handle: a lookup reads the bucket it was told of, no more.
  TableFixture f(Letters());
  std::string p = PhraseFile(Letters());
  for (size_t i = table::kIndexBytes; i < p.size(); ++i)
    if (p[i] == 0) p[i] = 'x';
  WriteWholeFile(f.PhrasePathOf('T'), p);
  f.Type("mn");
  EXPECT_LE(f.Candidates().size(), 500u);
}

}  // namespace
