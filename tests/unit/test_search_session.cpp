// Search, replace and the HZ and zW commands as a user meets them: the built
// editor runs headless on a key script in a temporary directory, and the
// screens and files it leaves are read back.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "headless_run.h"

namespace kvtest {
namespace {

// a.txt holds text; the script starts in ASCII input and ends without
// quitting, so the dictionaries of the build are never written.
HeadlessResult Edit(const TempDir& dir, const std::string& text, const std::string& script,
                    std::vector<std::string> args = {"a.txt"}) {
  WriteWholeFile(dir / "a.txt", text);
  HeadlessResult r = RunAsciiSession(dir.path(), script, std::move(args));
  EXPECT_EQ(r.status, 3) << r.errors;
  return r;
}

// The BottomLine and the last text row (where search strings are asked).
constexpr int kBottomLine = 10;
constexpr int kAskRow = 9;

TEST(SearchSession, ForwardAndBackwardWithTheirPrompts) {
  TempDir dir;
  // F5 finds the match after the cursor; ^F the next one, not the one under
  // the cursor after "1"; ^B asks again (AskBackwardSearch) offering "ab".
  HeadlessResult r = Edit(dir, "ab ab ab\n",
                          "F5 \"ab\" screen=asking ENTER \"1\" ^F \"2\" ^B screen=back ENTER \"3\" F2 ^F ^F screen=none");
  EXPECT_EQ(r.Row(kAskRow, "asking"), "查找：ab");
  EXPECT_EQ(r.Row(kAskRow, "back"), "反找：ab");
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "ab 13ab 2ab\n");
  EXPECT_EQ(r.Row(kBottomLine, "none"), "没找到：［ab］");
}

TEST(SearchSession, AStringWithALineEndFindsTextAcrossLines) {
  TempDir dir;
  // GREYENTER is HardReturn: on a text row it puts a line end into the answer.
  HeadlessResult r = Edit(dir, "ab\nab\ncd\n", "F5 \"b\" GREYENTER \"c\" ENTER \"X\" F2");
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "ab\naXb\ncd\n");
}

TEST(ReplaceSession, ConfirmKeys) {
  struct Case {
    const char* keys;
    const char* saved;
    const char* message;
  } cases[] = {
      {"\"y\" \"n\" \"y\" \"q\"", "X ab X ab\n", "找到：4  换了： 2"},
      {"\"n\" \"o\"", "ab X ab ab\n", "找到：2  换了： 1"},
      {"\"y\" \"g\"", "X X X X\n", "找到：4  换了： 4"},
      {"\"k\" \"y\" ESC", "X ab ab ab\n", "找到：2  换了： 1"},
      {"\"n\" \"n\" \"n\" \"n\"", "ab ab ab ab\n", "找到：4  换了： 0"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    HeadlessResult r = Edit(dir, "ab ab ab ab\n",
                            std::string("F6 \"ab\" ENTER screen=with \"X\" ENTER screen=question ") + c.keys +
                                " screen=done F2");
    EXPECT_EQ(r.Row(kAskRow, "with"), "换为：") << c.keys;
    EXPECT_EQ(r.Row(kBottomLine, "question"), "替换(Yes/No/Go/Only/Quit)?") << c.keys;
    EXPECT_EQ(ReadWholeFile(dir / "a.txt"), c.saved) << c.keys;
    EXPECT_EQ(r.Row(kBottomLine, "done"), c.message) << c.keys;
  }
}

TEST(ReplaceSession, GoReplacesEachOldOccurrenceOnce) {
  TempDir dir;
  HeadlessResult r = Edit(dir, "ab ab\nab\n", "F6 \"ab\" ENTER \"abab\" ENTER \"g\" screen=done F2");
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "abab abab\nabab\n");
  EXPECT_EQ(r.Row(kBottomLine, "done"), "找到：3  换了： 3");
}

TEST(ReplaceSession, TheMarkedLineAsTheRange) {
  struct Case {
    const char* answer;
    const char* saved;
    const char* message;
  } cases[] = {
      {"\"m\"", "ab ab\nX X\nab ab\n", "标记区 找到：2  换了： 2"},
      // Any other key: from the cursor (the line start) to the end.
      {"\"c\"", "ab ab\nX X\nX X\n", "找到：4  换了： 4"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    HeadlessResult r = Edit(dir, "ab ab\nab ab\nab ab\n",
                            std::string("DOWN @L F6 \"ab\" ENTER \"X\" ENTER screen=range ") + c.answer +
                                " \"g\" screen=done F2");
    EXPECT_EQ(r.Row(kBottomLine, "range"), "范围：C-光标至文末 M-标记区 ?");
    EXPECT_EQ(ReadWholeFile(dir / "a.txt"), c.saved) << c.answer;
    EXPECT_EQ(r.Row(kBottomLine, "done"), c.message) << c.answer;
  }
}

TEST(ReplaceSession, AReplacementThatNoLongerFitsStopsWithTheCountsSoFar) {
  TempDir dir;
  // 65526 bytes: "abcd" for the first "ab" still fits, for the second not.
  std::string text = "ab ab\n";
  text += std::string(65526 - text.size() - 1, 'x') + "\n";
  HeadlessResult r = Edit(dir, text, "F6 \"ab\" ENTER \"abcd\" ENTER \"g\" screen=done F2");
  std::string want = text;
  want.replace(0, 2, "abcd");
  EXPECT_EQ(r.Row(kBottomLine, "done"), "找到：2  换了： 1");
  EXPECT_TRUE(ReadWholeFile(dir / "a.txt") == want) << "the second match stays as it was";
}

TEST(WordCountSession, CountsWithoutOverlapsAndLeavesTheCursor) {
  TempDir dir;
  HeadlessResult r = Edit(dir, "aaaa\n", "^F5 \"aa\" screen=asking ENTER screen=done \"X\" F2");
  EXPECT_EQ(r.Row(kAskRow, "asking"), "统计：aa");
  EXPECT_EQ(r.Row(kBottomLine, "done"), "［aa］：2 次");
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "Xaaaa\n");
}

TEST(ConversionSession, DecodeCommandsRewriteTheTextInMemory) {
  struct Case {
    const char* key;
    std::string file;
  } cases[] = {
      {"#F3", "~{VPND~} x\n"},          // HzDecode
      {"#F7", "zWVPND   x#\nzW\n"},     // ZwDecode
  };
  for (const Case& c : cases) {
    TempDir dir;
    HeadlessResult r = Edit(dir, c.file, std::string("END ") + c.key + " screen=decoded \"Y\" F2");
    EXPECT_EQ(r.Row(0, "decoded"), "中文 x") << c.key;
    EXPECT_NE(r.Row(kBottomLine, "decoded").find("*Bytes"), std::string::npos) << r.Screen("decoded");
    // The cursor went to the text start; a plain file is saved plain.
    EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "Y\xD6\xD0\xCE\xC4 x\n") << c.key;
  }
}

TEST(ConversionSession, ZwSaveSaysHowManyCharactersItCouldNotCarry) {
  TempDir dir;
  // Rows 8 and 9: pinyin letters and box drawing; 0xA8C5 still travels.
  const std::string text = "\xA8\xA1\xA8\xA2\xA9\xA4\xA8\xC5 ok\n";
  HeadlessResult r = Edit(dir, text, "#F6 \"a.zw\" ENTER screen=saved");
  EXPECT_NE(r.Row(kBottomLine, "saved").find("3 个"), std::string::npos) << r.Screen("saved");
  EXPECT_FALSE(ReadWholeFile(dir / "a.zw").empty());

  TempDir clean;
  r = Edit(clean, "\xD6\xD0 ok\n", "#F6 \"a.zw\" ENTER screen=saved");
  EXPECT_EQ(r.Row(kBottomLine, "saved").find("警告"), std::string::npos) << r.Screen("saved");
  EXPECT_FALSE(ReadWholeFile(clean / "a.zw").empty());
}

// About 64 KB of GB2312 text as people write it: hanzi, punctuation, ASCII
// words (a tilde among them), line ends.
std::string SampleGbText(size_t length) {
  std::mt19937 rng(7);
  std::string text;
  int column = 0;
  while (text.size() + 8 < length) {
    const unsigned kind = rng() % 20;
    if (kind < 14) {
      text += static_cast<char>(0xB0 + rng() % (0xD7 - 0xB0));
      text += static_cast<char>(0xA1 + rng() % 94);
      column += 2;
    } else if (kind < 16) {
      text += kind == 14 ? "\xA3\xAC" : "\xA1\xA3";
      column += 2;
    } else if (kind < 19) {
      text += kind == 18 ? " x~{y " : " word ";
      column += 6;
    }
    if (column > 70 || kind == 19) {
      text += '\n';
      column = 0;
    }
  }
  text.append(length - text.size() - 1, 'z');
  return text + "\n";
}

TEST(ConversionSession, A64KTextComesBackFromHzAndZwByteForByte) {
  TempDir dir;
  const std::string text = SampleGbText(65500);
  HeadlessResult r = Edit(dir, text, "#F2 \"a.hz\" ENTER #F6 \"a.zw\" ENTER");
  ASSERT_GT(ReadWholeFile(dir / "a.hz").size(), 65530u) << "the encoded files are longer than the text block";
  ASSERT_GT(ReadWholeFile(dir / "a.zw").size(), 65530u);
  struct Case {
    const char* option;
    const char* file;
  } cases[] = {{"-hz", "a.hz"}, {"-zw", "a.zw"}};
  for (const Case& c : cases) {
    const std::string back = std::string("back") + c.option;
    r = Edit(dir, text, "screen=loaded ^F7 \"" + back + "\" ENTER", {c.option, c.file});
    EXPECT_EQ(r.Row(kBottomLine, "loaded").find("警告"), std::string::npos) << r.Screen("loaded");
    EXPECT_TRUE(ReadWholeFile(dir / back) == text) << c.option;
  }
}

TEST(ConversionSession, AnEncodedFileLongerThanTheBlockIsCutWithTheWarning) {
  TempDir dir;
  WriteWholeFile(dir / "a.hz", std::string(70000, 'x'));
  HeadlessResult r = Edit(dir, "", "screen=loaded \"y\" F2 screen=refused", {"-hz", "a.hz"});
  EXPECT_NE(r.Row(kBottomLine, "loaded").find("65530  Bytes"), std::string::npos) << r.Screen("loaded");
  EXPECT_NE(r.Row(kBottomLine, "refused").find("没有全部装入"), std::string::npos) << r.Screen("refused");
  EXPECT_EQ(ReadWholeFile(dir / "a.hz").size(), 70000u);
}

}  // namespace
}  // namespace kvtest
