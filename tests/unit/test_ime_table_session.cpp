// The shipped table methods in the headless editor, as a user types: the
// method chosen with EXinput, the codes typed, what the BottomLine lists and
// what reaches the text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "built_dicts.h"
#include "headless_run.h"
#include "platform/charset.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;

// Runs the editor headless on the built dictionaries, one fresh temporary installation per
// session, and compares what a key script leaves behind. Install sets up the directory and the
// options, RunHeadless plays the script, and the checks read named screens, the final text row and
// the speaker log. RunCases repeats this for short SessionCase rows, while the last three tests
// call RunHeadless themselves because they need a text file, a reduced dictionary directory or a
// second screen.
const std::string kDataDir = KV_DATA_DIR;

bool HaveTables() {
  for (const char* f : {"kvinputA.dic", "kvinputB.dic", "kvinputC.dic", "kvinputD.dic", "kvinputE.dic",
                        "kvinputF.dic", "kvinputI.dic", "kvinputJ.dic", "kvinputW.dic", "kvinputY.dic", "pinyin.dic",
                        "kavorlx.dic"})
    if (!fs::exists(kDataDir + "/" + f)) return false;
  return true;
}

// A macro because GTEST_SKIP returns from the function it expands in: inside a helper it would
// leave only the helper and the test would run on.
#define REQUIRE_TABLES() \
  if (!HaveTables()) GTEST_SKIP() << "no table methods built in " << kDataDir

// A copy of the editor with the built PinYin and association dictionaries
// beside it and the table methods of dic_dir.
HeadlessOptions Install(const TempDir& dir, const std::string& dic_dir = kDataDir) {
  HeadlessOptions opt = InstallWithDictionaries(dir);
  opt.env = {{"KVDIC", dic_dir}};
  opt.args = {"-v"};  // no association lists after a commit
  return opt;
}

struct SessionCase {
  const char* what;
  // Keys placed after screen=s change the final text but not the BottomLine checked, so one case
  // can test both the list and the selection from it.
  const char* script;  // after choosing the method; ends with the screen "s"
  const char* bottom;  // a part of the BottomLine on screen "s"
  // Compared as a prefix of the row, so an empty string matches any row and leaves the text
  // unchecked.
  const char* text;    // the first text row at the end
  // Compared for equality: a case that leaves it out also requires that "on 100" appears nowhere
  // in the speaker log.
  bool low_tone = false;
};

// The letter must be upper case, since the script needs its lower-case key: 'B' - 'A' + 'a' gives
// "@F2 b ". A failed ASSERT_EQ leaves this function, skipping the remaining cases of this call,
// but the calling test goes on.
void RunCases(char letter, std::initializer_list<SessionCase> cases) {
  for (const SessionCase& c : cases) {
    SCOPED_TRACE(std::string(1, letter) + ": " + c.what);
    TempDir dir;
    const std::string script = std::string("@F2 ") + static_cast<char>(letter - 'A' + 'a') + " " + c.script;
    auto r = RunHeadless(dir.path(), script, Install(dir));
    ASSERT_EQ(r.status, 3) << r.errors;
    const std::string bottom = r.Row(10, "s");
    EXPECT_NE(bottom.find(c.bottom), std::string::npos) << bottom;
    EXPECT_EQ(r.Row(0).substr(0, std::string(c.text).size()), c.text) << r.Row(0);
    EXPECT_EQ(ReadWholeFile(dir / "speaker.txt").find("on 100") != std::string::npos, c.low_tone);
  }
}

TEST(TableSession, WubiCommitsFullCodesAndListsWordsAndShortCodes) {
  REQUIRE_TABLES();
  RunCases('B', {
      {"a word code commits its word", "\"khlg\" screen=s", "五笔 khlg", "中国"},
      {"a word that shares a character's code comes first", "\"wglg\" screen=s", "1 全国 2 僵", "", true},
      {"the second of them by its digit", "\"wglg\" screen=s \"2\"", "1 全国", "僵", true},
      {"a one-key short code", "\"k\" screen=s", "1 中", ""},
      {"a keypad digit selects", "\"k\" screen=s KP1", "1 中", "中"},
      {"so does a main-row digit", "\"k\" screen=s \"1\"", "1 中", "中"},
      {"an upper-case letter is text", "\"k\" screen=s \"M\"", "1 中", "M"},
      {"the label and the typed code", "\"wgl\" screen=s", "五笔 wgl", ""},
  });
}

TEST(TableSession, StrokesAndTelegraphCodesAreTypedOnTheKeypad) {
  REQUIRE_TABLES();
  RunCases('A', {
      {"the four strokes of 中", "KP2 KP5 KP1 KP2 screen=s", "1 中", ""},
      {"a main-row digit selects", "KP2 KP5 KP1 KP2 screen=s \"1\"", "1 中", "中"},
      {"a prefix lists what it begins", "KP2 KP5 KP1 screen=s", "五划 251", ""},
      {"a main-row digit with nothing shown only beeps", "screen=s \"1\"", "五划", ""},
  });
  RunCases('D', {
      {"the telegraph code of 中", "KP0 KP0 KP2 KP2 screen=s", "1 中", ""},
      {"the keypad Enter takes it", "KP0 KP0 KP2 KP2 screen=s GREYENTER", "1 中", "中"},
  });
}

TEST(TableSession, ShapeAndSoundMethodsListByUse) {
  REQUIRE_TABLES();
  RunCases('C', {{"中 is l", "\"l\" screen=s", "1 中", ""}});
  RunCases('J', {{"中 is l", "\"l\" screen=s \" \"", "1 中", "中"}});
  RunCases('E', {{"initials of words", "\"zg\" screen=s", "中国", ""}});
  RunCases('F', {
      {"the most used first", "\"zhong\" screen=s", "1 中 2 种", ""},
      {"a further page", "\"zhong\" \".\" screen=s", "<", ""},
      {"words under their joined syllables", "\"zhongg\" screen=s", "中国", ""},
  });
  RunCases('I', {{"jyutping without tones", "\"zung\" screen=s", "1 中", ""}});
  RunCases('W', {{"Wade-Giles in letters", "\"chungkuo\" screen=s", "中国", ""}});
  RunCases('Y', {{"Yale", "\"jung\" screen=s", "1 中", ""}, {"a Yale word", "\"jung\" \"gwo\" screen=s", "中国", ""}});
}

TEST(TableSession, GetCodeShowsTheMethodsCode) {
  REQUIRE_TABLES();
  TempDir dir;
  HeadlessOptions opt = Install(dir);
  std::string zhong_a;
  ASSERT_TRUE(kv::Utf8ToGb("中a", zhong_a));
  WriteWholeFile(dir / "t.txt", zhong_a);
  opt.args.push_back("t.txt");
  // The cursor stays on 中 while the method changes from b to d, so the same character must show
  // two codes; one RIGHT then reaches the a.
  auto r = RunHeadless(dir.path(), "@F2 b @Z screen=b @F2 d @Z screen=d RIGHT @F2 b @Z screen=a", opt);
  ASSERT_EQ(r.status, 3) << r.errors;
  EXPECT_NE(r.Row(10, "b").find("khk --> 中"), std::string::npos) << r.Row(10, "b");
  EXPECT_NE(r.Row(10, "d").find("0022 --> 中"), std::string::npos) << r.Row(10, "d");
  EXPECT_NE(r.Row(10, "a").find("ASCII:[a]"), std::string::npos) << r.Row(10, "a");
}

TEST(TableSession, WithoutItsPhraseFileAMethodTypesCharactersOnly) {
  REQUIRE_TABLES();
  TempDir dir, dics;
  fs::copy_file(kDataDir + "/kvinputB.dic", dics / "kvinputB.dic");
  // The space opening the second string selects 中 from the list on screen s, before khlg is typed
  // as a new code.
  auto r = RunHeadless(dir.path(), "@F2 b \"khk\" screen=s \" khlg\" screen=t", Install(dir, dics.path()));
  ASSERT_EQ(r.status, 3) << r.errors;
  EXPECT_NE(r.Row(10, "s").find("1 中"), std::string::npos) << r.Row(10, "s");
  // No word: the full code beeps and is dropped.
  EXPECT_EQ(r.Row(0).substr(0, 3), "中");
  EXPECT_EQ(r.Row(10, "t").find("khlg"), std::string::npos);
  EXPECT_NE(ReadWholeFile(dir / "speaker.txt").find("on"), std::string::npos);
}

TEST(TableSession, AMethodWithoutFilesKeepsPinYin) {
  REQUIRE_TABLES();
  TempDir dir;
  auto r = RunHeadless(dir.path(), "@F2 g screen=s \"zhong\" screen=z", Install(dir));
  ASSERT_EQ(r.status, 3) << r.errors;
  // Rows are UTF-8, three bytes to each of these characters, so six bytes hold the two of the
  // label.
  EXPECT_EQ(r.Row(10, "s").substr(0, 6), "拼音");
  EXPECT_NE(r.Row(10, "z").find("1 中"), std::string::npos) << r.Row(10, "z");
  EXPECT_NE(ReadWholeFile(dir / "speaker.txt").find("on"), std::string::npos);
}

}  // namespace
}  // namespace kvtest
