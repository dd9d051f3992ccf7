// Scripted sessions of the whole editor: the key loop, quick help, the idle
// logo and the mouse as a user meets them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"

using kvtest::HeadlessResult;
using kvtest::ReadWholeFile;
using kvtest::RunAsciiSession;
using kvtest::TempDir;
using kvtest::WriteWholeFile;

namespace {

// A session that runs to the end of its script.
HeadlessResult Session(const TempDir& dir, const std::string& script, std::vector<std::string> files = {}) {
  HeadlessResult r = RunAsciiSession(dir.path(), script, std::move(files));
  EXPECT_EQ(r.status, 3) << r.errors;
  return r;
}

std::string Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// The ticks at which the speaker went on.
std::vector<long> BeepTicks(const HeadlessResult& r) {
  std::vector<long> ticks;
  std::stringstream ss(ReadWholeFile(r.dir + "/speaker.txt"));
  std::string line;
  while (std::getline(ss, line))
    if (line.find(" on ") != std::string::npos) ticks.push_back(std::stol(line));
  return ticks;
}

TEST(KeyLoopSession, RepeatCmdAfterTypingALetter) {
  struct Case {
    const char* script;
    const char* row0;
  } cases[] = {
      {"\"a\" ^F11 3 ENTER", "aaaa"},
      {"\"a\" ^F11 ESC", "a"},
      {"\"a\" ^F11 x ENTER", "a"},
      {"\"ab\" ^X ^R 2 ENTER", "abbb"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    HeadlessResult r = Session(dir, c.script);
    EXPECT_EQ(r.Row(0), c.row0) << c.script << "\n" << r.Screen();
  }
}

TEST(KeyLoopSession, RepeatCmdAfterCursorDown) {
  TempDir dir;
  WriteWholeFile(dir / "forty.txt", Lines(40));
  HeadlessResult r = Session(dir, "DOWN ^F11 3 ENTER \"X\"", {"forty.txt"});
  EXPECT_EQ(r.Row(4), "Xline 5") << r.Screen();
}

TEST(KeyLoopSession, MetaKeyEPlaysTheRecordedMacro) {
  TempDir dir;
  HeadlessResult r = Session(dir, "F11 \"ab\" LEFT F11 ^X e");
  EXPECT_EQ(r.Row(0), "aabb") << r.Screen();
}

TEST(KeyLoopSession, QuickHelpShowsTwoPages) {
  TempDir dir;
  HeadlessResult r = Session(dir, "\"text\" F1 screen=page1 SPACE screen=page2 SPACE screen=after");
  auto starts = [](const std::string& row, const std::string& head) { return row.rfind(head, 0) == 0; };
  EXPECT_TRUE(starts(r.Row(0, "page1"), "F1  功能提示")) << r.Screen("page1");
  EXPECT_TRUE(starts(r.Row(9, "page1"), "F10 下一文件")) << r.Screen("page1");
  EXPECT_TRUE(starts(r.Row(0, "page2"), "F11 记录命令")) << r.Screen("page2");
  EXPECT_TRUE(starts(r.Row(9, "page2"), "              @C   块复制")) << r.Screen("page2");
  EXPECT_EQ(r.Row(0, "after"), "text") << r.Screen("after");
  // Both keys went to the help screen, none to the text.
  EXPECT_EQ(r.Row(0), "text");
}

TEST(KeyLoopSession, IdleLogoPausesAfter32540TicksAndLeavesTheWindowAsItWas) {
  TempDir quiet, idle;
  HeadlessResult a = Session(quiet, "\"text\" screen=before wait=32000 @A");
  HeadlessResult b = Session(idle, "\"text\" wait=33000 @A");
  const std::vector<long> ta = BeepTicks(a), tb = BeepTicks(b);
  ASSERT_EQ(ta.size(), 1u);
  ASSERT_EQ(tb.size(), 1u);
  // 1000 more ticks of waiting, 550 of the logo's pauses, a few of an
  // autosave message.
  EXPECT_GE(tb[0] - ta[0], 1000 + 550);
  EXPECT_LT(tb[0] - ta[0], 1000 + 550 + 50);
  EXPECT_EQ(b.Screen(), a.Screen("before"));
}

TEST(KeyLoopSession, AutosaveAfterTenMinutesOfTicks) {
  // 10 minutes of 1090 ticks after the load, which is done at tick 30.
  TempDir early, late;
  Session(early, "\"text\" wait=10890");
  Session(late, "\"text\" wait=10910");
  EXPECT_FALSE(std::filesystem::exists(early / "autosave.kvx"));
  EXPECT_EQ(ReadWholeFile(late / "autosave.kvx"), "text");
}

TEST(KeyLoopSession, ClickAndDragInTheWindow) {
  TempDir dir;
  WriteWholeFile(dir / "forty.txt", Lines(40));
  HeadlessResult click = Session(dir, "click=3,4 \"X\"", {"forty.txt"});
  EXPECT_EQ(click.Row(3), "lineX 4") << click.Screen();

  TempDir dir2;
  WriteWholeFile(dir2 / "forty.txt", Lines(40));
  HeadlessResult drag = Session(dir2, "drag=2,5,6,5 \"X\"", {"forty.txt"});
  // Four rows down, one scroll each; the release places the cursor.
  EXPECT_EQ(drag.Row(0), "line 5") << drag.Screen();
  EXPECT_EQ(drag.Row(6), "line X11") << drag.Screen();
}

TEST(KeyLoopSession, UnboundKeysBeepAndChangeNothing) {
  TempDir dir;
  WriteWholeFile(dir / "a.txt", "abc\n");
  HeadlessResult r = Session(dir, "@A @Q ^F12", {"a.txt"});
  EXPECT_EQ(BeepTicks(r).size(), 3u);
  EXPECT_EQ(r.Row(0), "abc");
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "abc\n");
}

}  // namespace
