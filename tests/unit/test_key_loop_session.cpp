// Scripted sessions of the whole editor: the key loop, quick help, the idle
// logo and the mouse as a user meets them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"

namespace kvtest {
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

// The speaker's changes: the tick and whether it went on.
std::vector<std::pair<long, bool>> SpeakerLog(const HeadlessResult& r) {
  std::vector<std::pair<long, bool>> log;
  std::stringstream ss(ReadWholeFile(r.dir + "/speaker.txt"));
  std::string line;
  while (std::getline(ss, line)) log.emplace_back(std::stol(line), line.find(" on ") != std::string::npos);
  return log;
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

// The demo pages through the document in a macro that never waits for a
// key, only in Delays: the interrupt must reach it there. Each scripted key
// for a Delay ends one: the start-up pause first, then the demo's own.
TEST(KeyLoopSession, InterruptStopsTheDemo) {
  struct Case {
    const char* script;
    int first_line;  // of the page where the demo was stopped
  } cases[] = {
      {"^C", 1},
      {"indelay=SPACE indelay=SPACE ^C", 1},
      {"indelay=SPACE indelay=SPACE indelay=SPACE ^C", 11},
      {"indelay=SPACE indelay=SPACE indelay=SPACE indelay=SPACE ^C", 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    WriteWholeFile(dir / "forty.txt", Lines(40));
    HeadlessOptions opt;
    opt.env = {{"KVZK", KV_DATA_DIR}};
    opt.args = {"-d", "forty.txt"};
    opt.timeout_seconds = 60;
    HeadlessResult r = RunHeadless(dir.path(), c.script, opt);
    EXPECT_EQ(r.status, 3) << r.errors;
    // The page as it was, without a trace of the keys the Delays spent.
    for (int row = 0; row < 10; ++row)
      EXPECT_EQ(r.Row(row), "line " + std::to_string(c.first_line + row)) << r.Screen();
  }
}

// Delay ends early on a key and spends it; the beep of an unbound key is
// one. Other keys wait for the key loop and are never lost to a Delay.
TEST(KeyLoopSession, AKeyPressedDuringADelayEndsItAndIsSpent) {
  struct Case {
    const char* script;
    long beep_ticks;
    const char* row0;
  } cases[] = {
      {"@A \"y\"", 2, "y"},
      {"@A indelay=x \"y\"", 0, "y"},
      {"@A \"x\" \"y\"", 2, "xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    HeadlessResult r = Session(dir, c.script);
    const auto log = SpeakerLog(r);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].second);
    EXPECT_FALSE(log[1].second);
    EXPECT_EQ(log[1].first - log[0].first, c.beep_ticks);
    EXPECT_EQ(r.Row(0), c.row0) << r.Screen();
  }

  // A key for a Delay that finds the editor waiting for a key instead ends
  // the run, naming it.
  TempDir dir;
  HeadlessResult r = RunAsciiSession(dir.path(), "\"a\" indelay=b \"c\"");
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.errors.find("indelay=b"), std::string::npos) << r.errors;
  EXPECT_EQ(r.Row(0), "a");
}

// Beside each text dump, NAME.attr shows what the text cannot: where the
// cursor is and which cells are in reverse video.
TEST(KeyLoopSession, DumpsShowTheCursorAndReverseVideo) {
  TempDir plain_dir, block_dir;
  WriteWholeFile(plain_dir / "a.txt", "abcdef\n");
  WriteWholeFile(block_dir / "a.txt", "abcdef\n");
  HeadlessResult plain = Session(plain_dir, "RIGHT RIGHT RIGHT", {"a.txt"});
  HeadlessResult block = Session(block_dir, "RIGHT #RIGHT #RIGHT", {"a.txt"});
  const std::string unmarked(80, '.');
  // Shift+Right marks b and c; the cursor goes on to d.
  EXPECT_EQ(plain.Cursor(), "0 3");
  EXPECT_EQ(block.Cursor(), "0 3");
  EXPECT_EQ(plain.Reverse(0), unmarked);
  EXPECT_EQ(block.Reverse(0), ".##" + unmarked.substr(3));
  EXPECT_EQ(block.Reverse(1), unmarked);
  // The text dump does not change with them.
  EXPECT_EQ(block.Screen(), plain.Screen());

  // The open menu: no text cursor; its box is in reverse video, the chosen
  // item (the first, then the second) in normal video, framed by the box.
  TempDir menu_dir;
  HeadlessResult menu = Session(menu_dir, "ESC screen=first DOWN screen=second ESC");
  const std::string item = "#" + std::string(10, '.') + "#" + unmarked.substr(12);
  const std::string boxed = std::string(12, '#') + unmarked.substr(12);
  EXPECT_EQ(menu.Cursor("first"), "none");
  EXPECT_EQ(menu.Reverse(1, "first"), item);
  EXPECT_EQ(menu.Reverse(2, "first"), boxed);
  EXPECT_EQ(menu.Reverse(1, "second"), boxed);
  EXPECT_EQ(menu.Reverse(2, "second"), item);
  EXPECT_EQ(menu.Row(1, "second").rfind("  编辑文件", 0), 0u) << menu.Screen("second");
  // Closed again: the cursor is back, no reverse video is left in the text.
  EXPECT_EQ(menu.Cursor(), "0 0");
  for (int row = 0; row < 10; ++row) EXPECT_EQ(menu.Reverse(row), unmarked) << row;
}

}  // namespace
}  // namespace kvtest
