// The table methods the build ships, typed as a user types them: for each
// of the 1,000 most used hanzi, the code GetCode shows for it is typed into
// the method and the BottomLine is read. PinYin, typed by each character's
// first reading, is measured beside them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/commands.h"
#include "common/table_format.h"
#include "core/startup.h"
#include "edit_fixture.h"
#include "headless_run.h"
#include "input/assoc.h"
#include "input/code_input.h"
#include "input/ime_state.h"
#include "input/pinyin.h"
#include "input/table_method.h"

namespace {

namespace fs = std::filesystem;
using kv::InputStateValue;

const std::string kDataDir = KV_DATA_DIR;

bool HaveTables() {
  return fs::exists(kDataDir + "/top-hanzi.gb") && fs::exists(kDataDir + "/kvinputB.dic") &&
         fs::exists(kvtest::BuiltDictionary("pinyin.dic"));
}

#define REQUIRE_TABLES() \
  if (!HaveTables()) GTEST_SKIP() << "no table methods built in " << kDataDir

std::vector<std::string> TopHanzi() {
  const std::string all = kvtest::ReadWholeFile(kDataDir + "/top-hanzi.gb");
  std::vector<std::string> out;
  for (size_t i = 0; i + 1 < all.size(); i += 2) out.push_back(all.substr(i, 2));
  return out;
}

// Every GB2312 hanzi.
std::vector<std::string> AllHanzi() {
  std::vector<std::string> out;
  for (int b1 = 0xB0; b1 <= 0xF7; ++b1)
    for (int b2 = 0xA1; b2 <= 0xFE; ++b2)
      if (b1 != 0xD7 || b2 <= 0xF9) out.push_back({static_cast<char>(b1), static_cast<char>(b2)});
  return out;
}

// Where a character came out after its code was typed.
enum class Outcome { kCommitted, kFirst, kListed, kMissing };

class DataFixture : public kvtest::EditFixture {
 public:
  DataFixture() {
    ed.start.ProgramDir = dir.path();
    ed.start.DicDir = kDataDir;
    fs::copy_file(kvtest::BuiltDictionary("pinyin.dic"), dir / "pinyin.dic");
    ed.ime.DictBuffer = static_cast<uint8_t*>(kv::AllocParagraphs(ed.memory, kv::kDictBufferSize / 16));
    std::string reason;
    EXPECT_EQ(kv::LoadPinYin(ed.ime, &reason), 0) << reason;
    ed.ime.NoAssociation = true;
    ed.Settings().DynamicPinYinOrder = 0;
    kv::SetInputMode(ed.ime, kv::kModePinYin);
  }
  bool Load(int letter) {
    if (kv::LoadTableMethod(ed, letter) != 0) return false;
    ed.ime.LoadedTable = letter;
    ed.Settings().StartInputMode = kv::kModeTable;
    kv::RedrawInputStatus(ed.ime);
    ed.Settings().StartInputMode = kv::kModeTable;
    return true;
  }
  void Press(int key, bool keypad = false) {
    ed.loop.KeypadKey = keypad;
    kv::HandleTextKey(ed, key);
    ed.loop.KeypadKey = false;
  }
  // The code GetCode shows for the character in the current mode.
  std::string CodeOf(const std::string& ch) {
    const std::string text = kv::CodeText(ed.ime, static_cast<uint8_t>(ch[0]), static_cast<uint8_t>(ch[1]));
    return text.substr(0, text.find(" --> "));
  }
  // Types the keys afresh and tells where ch came out.
  Outcome TypeFor(const std::string& keys, const std::string& ch, bool keypad_digits) {
    Set("");
    ed.handlers.At[kv::cmd::Escape](ed);
    for (char k : keys) Press(static_cast<unsigned char>(k), keypad_digits && k >= '0' && k <= '9');
    if (Text() == ch) return Outcome::kCommitted;
    if (Text() != "") return Outcome::kMissing;
    // The units of the list: single characters, and phrases of one
    // character or more.
    const kv::ByteList& l = ed.ime.CandidateList;
    for (int a = 0, n = 0; a < l.Length; ++n) {
      int end = a + 2;
      if (l.Data[a] >= 0x80)
        for (end = a + 1; end < l.Length && l.Data[end] < 0x80;) ++end;
      const bool is_ch = end - a == 2 && (l.Data[a] & 0x7F) == (ch[0] & 0x7F) && l.Data[a + 1] == (ch[1] & 0x7F);
      if (is_ch && n == 0) {
        // First in the list, and drawn first on the BottomLine.
        const std::string bottom = Row(Bottom());
        const size_t at = static_cast<size_t>(ed.ime.LabelColumns[1] + 2);
        return bottom.compare(at, 2, ch) == 0 ? Outcome::kFirst : Outcome::kMissing;
      }
      if (is_ch) return Outcome::kListed;
      a = end;
    }
    return Outcome::kMissing;
  }
  // Whether the list shown holds the phrase (GB2312) as one of its units.
  bool ListHolds(const std::string& phrase) const {
    const kv::ByteList& l = ed.ime.CandidateList;
    std::string seven = phrase;
    for (char& c : seven) c = static_cast<char>(c & 0x7F);
    for (int a = 0; a < l.Length; ++a) {
      if (l.Data[a] < 0x80) continue;
      int end = a + 1;
      while (end < l.Length && l.Data[end] < 0x80) ++end;
      std::string unit(reinterpret_cast<const char*>(l.Data + a), static_cast<size_t>(end - a));
      unit[0] = static_cast<char>(unit[0] & 0x7F);
      if (unit == seven) return true;
    }
    return false;
  }
  kvtest::TempDir dir;
};

// The records of a phrase file: (code, phrase in GB2312).
std::vector<std::pair<std::string, std::string>> Records(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> out;
  const std::string bytes = kvtest::ReadWholeFile(path);
  if (bytes.size() < static_cast<size_t>(kv::table::kIndexBytes)) return out;
  std::vector<uint32_t> offsets(kv::table::kIndexEntries);
  if (kv::table::CheckPhraseIndex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), offsets.data()) !=
      kv::table::Fault::kNone)
    return out;
  for (size_t p = offsets.front(); p < offsets.back();) {
    std::string code, text;
    for (; static_cast<uint8_t>(bytes[p]) <= 0xA0; ++p) code += static_cast<char>(bytes[p] + kv::table::kRecordKeyBase);
    for (; bytes[p] != 0; ++p) text += static_cast<char>(bytes[p] | 0x80);
    out.emplace_back(code, text);
    ++p;
  }
  return out;
}

struct Figures {
  int covered = 0, first = 0, listed = 0, missing = 0, total = 0;
  double Rate() const { return total ? 100.0 * first / total : 0; }
};

TEST(TableData, FirstPositionOfTheMostUsedHanziInEveryMethodBesidePinYin) {
  REQUIRE_TABLES();
  const std::vector<std::string> top = TopHanzi();
  ASSERT_EQ(top.size(), 1000u);
  DataFixture f;
  // The peer: PinYin by each character's first reading, tone included.
  Figures pinyin;
  for (const std::string& ch : top) {
    const std::string readings = f.CodeOf(ch);
    const std::string first = readings.substr(0, readings.find(' '));
    ++pinyin.total;
    const Outcome o = f.TypeFor(first, ch, false);
    pinyin.first += o == Outcome::kFirst || o == Outcome::kCommitted;
  }
  std::printf("PinYin (first reading with tone): %.1f%% first\n", pinyin.Rate());

  std::map<char, Figures> figures;
  for (char letter : std::string("ABCDFIJWY")) {
    SCOPED_TRACE(std::string(1, letter));
    ASSERT_TRUE(f.Load(letter));
    const bool keypad = f.ed.ime.Table.Head.KeyType == kv::table::kDigits;
    Figures& fig = figures[letter];
    for (const std::string& ch : AllHanzi()) fig.covered += !f.CodeOf(ch).empty();
    for (const std::string& ch : top) {
      const std::string code = f.CodeOf(ch);
      if (code.empty()) continue;
      ++fig.total;
      switch (f.TypeFor(code, ch, keypad)) {
        case Outcome::kCommitted:
        case Outcome::kFirst: ++fig.first; break;
        case Outcome::kListed: ++fig.listed; break;
        case Outcome::kMissing: ++fig.missing; break;
      }
    }
    const std::string cizu = kDataDir + "/kvcizu" + letter + ".dic";
    int words = 0, chars = 0;
    for (const auto& [code, text] : Records(cizu)) ++(text.size() > 2 ? words : chars);
    std::printf("%c: %d hanzi coded; of the most used %d with a code, %.1f%% first, %d further down, %d not "
                "listed; %d words and %d characters filed as phrases; %ju + %ju bytes\n",
                letter, fig.covered, fig.total, fig.Rate(), fig.listed, fig.missing, words, chars,
                static_cast<uintmax_t>(fs::file_size(kDataDir + "/kvinput" + letter + ".dic")),
                static_cast<uintmax_t>(fs::exists(cizu) ? fs::file_size(cizu) : 0));
    // Whatever the code table gives for a character's code lists it.
    EXPECT_EQ(fig.missing, 0);
  }
  EXPECT_GE(figures['B'].Rate(), 95.0);
  std::printf("E: %zu words filed as phrases; %ju bytes\n", Records(kDataDir + "/kvcizuE.dic").size(),
              static_cast<uintmax_t>(fs::file_size(kDataDir + "/kvcizuE.dic")));
  EXPECT_EQ(figures['B'].covered, 6763);
  EXPECT_EQ(figures['C'].covered, 6763);
}

TEST(TableData, WubiCommitsUniqueFullCodesAndWords) {
  REQUIRE_TABLES();
  DataFixture f;
  ASSERT_TRUE(f.Load('B'));
  // 中国 from its word code, with no selection key.
  EXPECT_EQ(f.TypeFor("khlg", kvtest::kZhong + kvtest::kGuo, false), Outcome::kCommitted);
  // Every four-key code that only its character has commits it at once.
  std::map<std::string, int> holders;
  for (const std::string& ch : AllHanzi()) ++holders[f.CodeOf(ch)];
  int unique = 0, committed = 0;
  for (const std::string& ch : TopHanzi()) {
    const std::string code = f.CodeOf(ch);
    if (code.size() != 4 || holders[code] != 1) continue;
    f.TypeFor(code, ch, false);
    // Phrases of the same code make it shared after all.
    if (f.ed.ime.CandidateList.Length > 2) continue;
    ++unique;
    committed += f.Text() == ch;
  }
  std::printf("五笔: %d of the most used hanzi have a four-key code of their own: %d commit at its fourth key\n", unique,
              committed);
  EXPECT_GT(unique, 300);
  EXPECT_EQ(committed, unique);
}

TEST(TableData, WubiWordsAndShortCodesSharingCharacterCodesAreReachable) {
  REQUIRE_TABLES();
  // The same code table with and without its phrases: without them (or
  // with phrases read only where no character has the code) a word sharing
  // a character's full code is never listed, and a short code only gives
  // the prefix list in row order.
  kvtest::TempDir bare;
  fs::copy_file(kDataDir + "/kvinputB.dic", bare / "kvinputB.dic");
  DataFixture with, without;
  without.ed.start.DicDir = bare.path();
  ASSERT_TRUE(with.Load('B'));
  ASSERT_TRUE(without.Load('B'));
  std::map<std::string, int> char_codes;
  for (const std::string& ch : AllHanzi()) ++char_codes[with.CodeOf(ch)];
  int overlaps = 0, reached = 0, reached_without = 0;
  int short_codes[4] = {}, first[4] = {}, first_without[4] = {};  // by length
  std::map<std::string, bool> seen;
  for (const auto& [code, text] : Records(kDataDir + "/kvcizuB.dic")) {
    if (text.size() > 2 && char_codes.count(code)) {
      ++overlaps;
      reached += with.TypeFor(code, text, false) != Outcome::kMissing || with.ListHolds(text);
      reached_without += without.TypeFor(code, text, false) != Outcome::kMissing || without.ListHolds(text);
    } else if (text.size() == 2 && code.size() < 4 && !seen[code]) {
      // The first character filed under a short code.
      seen[code] = true;
      ++short_codes[code.size()];
      first[code.size()] += with.TypeFor(code, text, false) == Outcome::kFirst;
      first_without[code.size()] += without.TypeFor(code, text, false) == Outcome::kFirst;
    }
  }
  std::printf("五笔: %d words share a character's full code: %d listed (%d without the phrases first)\n", overlaps,
              reached, reached_without);
  for (int n = 1; n <= 3; ++n) {
    std::printf("五笔: %d short codes of %d keys: %d give their character first (%d without the phrases first)\n",
                short_codes[n], n, first[n], first_without[n]);
    EXPECT_EQ(first[n], short_codes[n]);
  }
  EXPECT_GT(overlaps, 500);
  EXPECT_EQ(reached, overlaps);
  EXPECT_EQ(reached_without, 0);
}

TEST(TableData, CangjieReachesEveryLevel1Hanzi) {
  REQUIRE_TABLES();
  DataFixture f;
  ASSERT_TRUE(f.Load('C'));
  EXPECT_EQ(f.CodeOf(kvtest::kZhong), "l");
  EXPECT_EQ(f.TypeFor("l", kvtest::kZhong, false), Outcome::kFirst);
  int unreachable = 0;
  for (const std::string& ch : AllHanzi()) {
    if (static_cast<uint8_t>(ch[0]) > 0xD7) break;
    const Outcome o = f.TypeFor(f.CodeOf(ch), ch, false);
    unreachable += o == Outcome::kMissing;
  }
  std::printf("仓颉: %d level-1 hanzi not listed by their code\n", unreachable);
  EXPECT_EQ(unreachable, 0);
}

TEST(TableData, TelegraphCodesFindTheirCharacterAlone) {
  REQUIRE_TABLES();
  DataFixture f;
  ASSERT_TRUE(f.Load('D'));
  int coded = 0, alone = 0;
  for (const std::string& ch : AllHanzi()) {
    const std::string code = f.CodeOf(ch);
    if (code.empty()) continue;
    ++coded;
    EXPECT_EQ(code.size(), 4u) << code;
    alone += f.TypeFor(code, ch, true) == Outcome::kFirst && f.ed.ime.CandidateList.Length == 2;
  }
  std::printf("电报: %d hanzi with a telegraph code, %d found alone by its four digits\n", coded, alone);
  EXPECT_GT(coded, 6000);
  EXPECT_EQ(alone, coded);
}

}  // namespace
