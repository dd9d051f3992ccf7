// GB and QuWei code entry, GetCode, the status line of each mode and the
// commands of the input-method frame.
#include <gtest/gtest.h>

#include <string>

#include "common/commands.h"
#include "common/key_names.h"
#include "core/prompt_line.h"
#include "ime_fixture.h"
#include "input/code_input.h"
#include "input/ime_state.h"

namespace kvtest {
namespace {

using kv::InputStateValue;

class CodeFixture : public ImeFixture {
 public:
  explicit CodeFixture(kv::InputModeValue mode, const std::string& script = "") : ImeFixture(script) {
    kv::SetInputMode(ed.ime, mode);
  }
  // Calls the handler straight from the command table, with no key press involved.
  void Run(int command) { ed.handlers.At[command](ed); }
};

TEST(GbInput, FourHexDigitsEnterACharacterAndOfferItsAssociations) {
  CodeFixture f(kv::kModeGb);
  // The digits are the two bytes of the character in hex, D6 D0.
  f.Keys("d6d0");
  EXPECT_EQ(f.Text(), Gb("中"));
  EXPECT_EQ(f.State(), InputStateValue::Association);
  EXPECT_EQ(f.Candidates(), Units({"国", "心", "国人", "国家队"}));
  // Digits pick association candidates.
  f.Keys("1");
  EXPECT_EQ(f.Text(), Gb("中国"));
  // A character without associations: the code stays shown, state Settled.
  f.Keys("b0a1");
  EXPECT_EQ(f.Text(), Gb("中国啊"));
  EXPECT_EQ(f.State(), InputStateValue::Settled);
  EXPECT_NE(f.Status().find(Gb("国标") + " b0a1"), std::string::npos) << f.Status();
}

TEST(GbInput, DigitsOnlyInSecondAndFourthPlaceAndBadCodesBeep) {
  CodeFixture f(kv::kModeGb);
  f.Keys("0");
  EXPECT_EQ(f.Text(), "0");  // a code never starts with a digit
  f.Keys("A");
  EXPECT_EQ(f.Text(), "0A");  // upper case is text
  // A0 is below A1, the lowest second byte, so the finished code names no character: it is dropped
  // and the text stays as it was.
  f.Keys("b0a0");
  EXPECT_TRUE(f.Beeped());
  EXPECT_EQ(f.ed.ime.TypedLen, 0);
  EXPECT_EQ(f.Text(), "0A");
  // Set back by hand so that the beep check at the end judges only the keys that follow.
  f.ed.loop.CommandOk = true;
  f.Keys("b0");
  f.Press(kv::key::Backspace);
  EXPECT_STREQ(f.ed.ime.TypedCode, "b");
  // Continues from the "b" that Backspace left, which completes b0a1.
  f.Keys("0a1");
  EXPECT_EQ(f.Text(), "0A" + Gb("啊"));
  EXPECT_FALSE(f.Beeped());
}

TEST(QuWeiInput, RowListNarrowsAndFourDigitsEnter) {
  CodeFixture f(kv::kModeQuWei);
  f.Keys("16");
  EXPECT_EQ(f.State(), InputStateValue::Choosing);
  // A row has 94 positions and each character takes two bytes, hence 188.
  ASSERT_EQ(f.Candidates().size(), 188u);
  EXPECT_EQ(f.Candidates().substr(0, 2), Seven(Gb("啊")));
  f.Keys("3");
  // Positions 31-40, labelled 1-9 and 0.
  ASSERT_EQ(f.Candidates().size(), 20u);
  // Candidates are held in seven-bit form: row 16 plus 0x20 is 30, and position 31 plus 0x20 is
  // 3F. The status line and the text have the top bit set, so the same character is B0 BF there.
  EXPECT_EQ(f.Candidates().substr(0, 2), "\x30\x3F");
  EXPECT_NE(f.Status().find("1 " + std::string("\xB0\xBF")), std::string::npos) << f.Status();
  f.Keys("4");
  EXPECT_EQ(f.Text(), "\xB0\xC2");  // row 16, position 34
  EXPECT_EQ(f.State(), InputStateValue::Settled);
  // Main-row digits extend the code even with a list shown; keypad Enter
  // takes the first candidate.
  f.Keys("169");
  // The row ends at position 94, so a third digit of 9 leaves four candidates and not ten.
  EXPECT_EQ(f.Candidates(), "\x30\x7B\x30\x7C\x30\x7D\x30\x7E");  // positions 91-94
  f.Press(kv::cmd::HardReturn);
  EXPECT_EQ(f.Text(), "\xB0\xC2\xB0\xFB");
}

TEST(QuWeiInput, RowsOutsideTheTableShowNothingAndBeep) {
  CodeFixture f(kv::kModeQuWei);
  // There is no row 95, yet the two digits stay typed: the next two complete 9501, which beeps and
  // enters nothing.
  f.Keys("95");
  EXPECT_EQ(f.Candidates(), "");
  EXPECT_EQ(f.State(), InputStateValue::Idle);
  f.Keys("01");
  EXPECT_TRUE(f.Beeped());
  EXPECT_EQ(f.Text(), "");
  // Without this the check after Enter would still see the beep from 9501.
  f.ed.loop.CommandOk = true;
  f.Press(kv::cmd::HardReturn);
  EXPECT_TRUE(f.Beeped());
  f.Keys("x");
  // The text is "x" alone, so the refused Enter did not leave a line break either.
  EXPECT_EQ(f.Text(), "x");
}

TEST(GetCode, ShowsTheCodeOfTheCurrentMode) {
  struct Case {
    kv::InputModeValue mode;
    std::string at_cursor;
    std::string shown;  // GB2312
  } cases[] = {
      {kv::kModeGb, Gb("啊"), "b0a1 --> " + Gb("啊")},
      {kv::kModeQuWei, Gb("啊"), "1601 --> " + Gb("啊")},
      {kv::kModePinYin, Gb("中"), "zhong1 zhong4 --> " + Gb("中")},
      {kv::kModePinYin, Gb("人"), "ren2 --> " + Gb("人")},
      {kv::kModeGb, "A", "ASCII:[A] -> Dec:65 Hex:41 Oct:101"},
      {kv::kModeAscii, "A", "ASCII:[A] -> Dec:65 Hex:41 Oct:101"},
  };
  for (const Case& c : cases) {
    CodeFixture f(c.mode);
    // The 'x' after the character shows that only what stands at the cursor, offset 0, is
    // reported.
    f.Set(c.at_cursor + "x", 0);
    f.Run(kv::cmd::GetCode);
    // The first five columns belong to the mode label. Only as many bytes as expected are
    // compared, so whatever follows on the line does not matter.
    EXPECT_EQ(f.Status().substr(5, c.shown.size()), c.shown) << c.mode << " " << f.Status();
    if (c.mode != kv::kModeAscii) {
      EXPECT_EQ(f.State(), InputStateValue::Compound);
      // The next key starts afresh.
      f.Keys(c.mode == kv::kModeQuWei ? "1" : c.mode == kv::kModeGb ? "b" : "r");
      // A length of 1 proves that the displayed code was not taken as typed input and extended.
      EXPECT_EQ(f.ed.ime.TypedLen, 1);
    }
  }
  // The code display holds nothing to select: a space or a digit typed next
  // is text (or a code key), not a failed selection.
  const struct {
    kv::InputModeValue mode;
    std::string keys, text;
  } after[] = {
      {kv::kModeGb, " 0", " 0"},
      {kv::kModeQuWei, " ", " "},
      {kv::kModePinYin, " 0", " 0"},
  };
  for (const auto& c : after) {
    CodeFixture f(c.mode);
    f.Set(Gb("啊"), 0);
    f.Run(kv::cmd::GetCode);
    f.Keys(c.keys);
    EXPECT_FALSE(f.Beeped()) << c.mode;
    EXPECT_EQ(f.Text(), c.text + Gb("啊")) << c.mode;
  }
  // In ASCII mode a GbChar shows nothing.
  CodeFixture f(kv::kModeAscii);
  f.Set(Gb("中"), 0);
  f.Run(kv::cmd::GetCode);
  EXPECT_EQ(f.Status().find("-->"), std::string::npos);
}

// The readings have room for 39 bytes: whole readings only, as many as fit.
TEST(GetCode, ReadingsStopAtTheLastOneThatFits) {
  // The second field runs from 131 to 135, giving one syllable in five tones. Each reading with
  // the space after it takes 8 bytes, so four take 32, while a fifth would make 40, one more than
  // there is room for.
  std::vector<PinYinGroup> groups;
  for (int tone = 1; tone <= 5; ++tone) groups.push_back({kZh, 26 * 5 + tone, Gb("中")});  // zhuang
  ImeFixture f("", groups);
  f.Set(Gb("中"), 0);
  f.ed.handlers.At[kv::cmd::GetCode](f.ed);
  const std::string shown = "zhuang1 zhuang2 zhuang3 zhuang4 --> " + Gb("中");
  // Compares the whole rest of the line, so a cut-off piece of the fifth reading would fail the
  // test.
  EXPECT_EQ(f.Status().substr(5), shown) << f.Status();
}

TEST(StatusLine, LabelsAndMarksOfEachMode) {
  CodeFixture f(kv::kModePinYin);
  EXPECT_EQ(f.Status().substr(0, 4), Gb("拼音"));
  EXPECT_TRUE(f.Inverted(f.ed.screen.BottomRow, 0));
  f.Run(kv::cmd::PureChinese);
  // Columns 74 to 79 hold this mark, the last six of the 80, and the recording mark sits just
  // before it at 70 to 73.
  EXPECT_EQ(f.Status().substr(74), Gb("纯中文"));
  // The command is a toggle, so a second run takes the mark away.
  f.Run(kv::cmd::PureChinese);
  EXPECT_EQ(f.Status().find(Gb("纯中文")), std::string::npos);
  f.ed.loop.Recording = true;
  // Recording is set directly on the field here, so the line has to be redrawn before the mark can
  // show.
  kv::RedrawInputStatus(f.ed.ime);
  EXPECT_EQ(f.Status().substr(70, 4), Gb("记录"));
  f.ed.loop.Recording = false;
  f.Run(kv::cmd::QWinput);
  EXPECT_EQ(f.Status().substr(0, 4), Gb("区位"));
  f.Run(kv::cmd::GBinput);
  EXPECT_EQ(f.Status().substr(0, 4), Gb("国标"));
  f.Run(kv::cmd::ASCinput);
  EXPECT_EQ(f.Status().substr(0, 5), "ASCII");
  EXPECT_NE(f.Status().find("Bytes"), std::string::npos) << f.Status();
}

TEST(StatusLine, RedrawKeepsWhatIsTypedAndShown) {
  CodeFixture f(kv::kModePinYin);
  f.Keys("zhong");
  const std::string before = f.Status();
  // The row is wiped first so that the comparison proves a rebuild from the input state; an
  // untouched row would match anyway.
  kv::ClearRows(f.ed.screen, f.ed.screen.BottomRow, f.ed.screen.BottomRow);
  kv::RedrawInputStatus(f.ed.ime);
  EXPECT_EQ(f.Status(), before);
  EXPECT_EQ(f.State(), InputStateValue::Choosing);
}

TEST(InputCommands, EscapeDropsTheCodeAndTheAssociations) {
  CodeFixture f(kv::kModePinYin);
  // The space picks the first candidate for zhong1, which enters the character and loads its
  // associations.
  f.Keys("zhong1 ");
  // If no list were loaded here, the check after Escape that it is empty would prove nothing.
  ASSERT_FALSE(f.ed.ime.AssocList.empty());
  f.Keys("guo");
  f.Escape();
  EXPECT_EQ(f.ed.ime.TypedLen, 0);
  EXPECT_EQ(f.State(), InputStateValue::Idle);
  EXPECT_TRUE(f.ed.ime.AssocList.empty());
  // Without 中 before it, guo keeps its own order.
  f.Keys("guo");
  EXPECT_EQ(f.Candidates(), Seven(Gb("锅国果")));
}

TEST(InputCommands, LianXiangShowsTheListOfTheCharacterBeforeTheCursor) {
  CodeFixture f(kv::kModePinYin);
  // The character takes bytes 1 and 2, so offset 3 is right after it and offset 4 is after 'b',
  // which has no associations.
  f.Set("a" + Gb("中") + "b", 3);
  f.Run(kv::cmd::LianXiang);
  EXPECT_EQ(f.State(), InputStateValue::Association);
  EXPECT_EQ(f.Candidates(), Units({"国", "心", "国人", "国家队"}));
  // Clears the first list, so the Idle state checked next cannot be confused with a leftover.
  f.Escape();
  f.ed.text.Cursor = 4;
  f.Run(kv::cmd::LianXiang);
  EXPECT_EQ(f.State(), InputStateValue::Idle);
  // Not in ASCII mode.
  kv::SetInputMode(f.ed.ime, kv::kModeAscii);
  // Back to the offset where the list did appear, which leaves the mode as the only reason for it
  // not to show.
  f.ed.text.Cursor = 3;
  f.Run(kv::cmd::LianXiang);
  EXPECT_EQ(f.State(), InputStateValue::Idle);
}

TEST(PromptAnswers, ChineseOnATextRowAsciiOnTheBottomLine) {
  {
    ImeFixture f("\"zhong1 \" ENTER");
    // One byte beyond the capacity holds the terminating NUL.
    char answer[kv::kPromptCapacity + 1] = "";
    EXPECT_EQ(kv::PromptLine(f.ed, answer, "? ", f.ed.screen.BottomRow - 1, false, kv::kScreenCells), 0);
    EXPECT_EQ(std::string(answer), Gb("中"));
    // What was composed went into the answer buffer and not into the document.
    EXPECT_EQ(f.Text(), "");
  }
  {
    ImeFixture f("\"zhong\" ENTER");
    char answer[kv::kPromptCapacity + 1] = "";
    // The prompt now takes the row where the input status is drawn, so letters arrive as plain
    // ASCII. Afterwards PinYin mode and its label must both be back.
    EXPECT_EQ(kv::PromptLine(f.ed, answer, "? ", f.ed.screen.BottomRow, false, kv::kScreenCells), 0);
    EXPECT_STREQ(answer, "zhong");
    EXPECT_EQ(f.ed.InputMode(), kv::kModePinYin);
    EXPECT_EQ(f.Status().substr(0, 4), Gb("拼音"));
  }
}

}  // namespace
}  // namespace kvtest
