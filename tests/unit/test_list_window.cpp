// The list window and the quick help screen, driven by keys and the mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editor.h"
#include "core/list_window.h"
#include "core/quick_help.h"
#include "edit_fixture.h"
#include "platform/charset.h"

namespace kv {
namespace {

// Keeps the screen text each time the editor waits for input.
class Watch : public HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;
  void Idle(IdleReason reason, std::optional<uint32_t> wake_tick) override {
    if (reason == IdleReason::kKeyLoop && ScreenText() != (seen.empty() ? "" : seen.back())) seen.push_back(ScreenText());
    HeadlessMachine::Idle(reason, wake_tick);
  }
  std::vector<std::string> seen;
};

struct Shown {
  explicit Shown(const std::string& script) : m(kvtest::Script(script), ""), ed(m) {
    m.on_script_end = [] { throw kvtest::ScriptEnded{}; };
    TakeTextBlock(ed);
    TakeDeletedStore(ed);
    ed.Settings().StartInputMode = 0;
    for (auto& notice : ed.start.Notices)
      for (char& c : notice) c = static_cast<char>(c & 0x7F);
    const std::string text = "text line\n";
    SetText(ed.text, ed.window, ed.screen.BottomRow, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
  }
  std::string Row(const std::string& screen, int r) const {
    size_t at = 0;
    for (int i = 0; i < r; ++i) at = screen.find('\n', at) + 1;
    return screen.substr(at, screen.find('\n', at) - at);
  }
  Watch m;
  Editor ed;
};

// 30 entries: A0 A1 A2 B3 B4 B5 ... J27 J28 J29.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back(std::string(1, static_cast<char>('A' + i / 3)) + std::to_string(i));
  return names;
}

int Choose(Shown& s, const std::vector<std::string>& names, bool remember = false) {
  std::vector<const char*> p;
  for (const auto& n : names) p.push_back(n.c_str());
  return ListChoose(s.ed, p.data(), static_cast<int>(p.size()), 6, "Title", remember);
}

TEST(ListChoose, KeysLettersAndClicks) {
  struct Case {
    const char* script;
    int chosen;
  } cases[] = {
      {"ENTER", 0},
      {"ESC", -1},
      {"M_LR", -1},
      {"END ENTER", 29},
      {"END PGUP ENTER", 21},          // the selection goes to the top first,
      {"END PGUP PGUP ENTER", 13},     // then the list goes back by 8
      {"PGDN ENTER", 8},
      {"PGDN PGDN ENTER", 16},
      {"END HOME ENTER", 0},
      {"DOWN DOWN UP ENTER", 1},
      {"UP ENTER", 0},
      {"PGDN DOWN DOWN ENTER", 10},
      {"b b b ENTER", 5},              // the same letter steps forward
      {"b b b b ENTER", 5},            // and stays on the last
      {"j ENTER", 27},
      {"d a ENTER", 2},                // backwards finds the nearest
      {"z ENTER", 0},
      {"click=3,12", 2},               // a click on an entry chooses it
      {"click=3,60", -1},              // outside the box
      // Below the entries: one on while held, one more on the release.
      {"PGDN PGDN click=11,12 ENTER", 18},
  };
  for (const Case& c : cases) {
    Shown s(c.script);
    EXPECT_EQ(Choose(s, Names()), c.chosen) << c.script;
  }
}

TEST(ListChoose, ShowsNineRowsUnderTheTitleAndLeavesNothingBehind) {
  Shown s("END ENTER");
  ASSERT_EQ(Choose(s, Names()), 29);
  ASSERT_GE(s.m.seen.size(), 2u);
  const std::string first = s.m.seen[0], last = s.m.seen.back();
  EXPECT_NE(s.Row(first, 0).find("Title"), std::string::npos);
  EXPECT_NE(s.Row(first, 1).find("A0"), std::string::npos);
  EXPECT_NE(s.Row(first, 9).find("C8"), std::string::npos);
  EXPECT_EQ(first.find("D9"), std::string::npos);
  EXPECT_NE(s.Row(last, 1).find("H21"), std::string::npos);
  EXPECT_NE(s.Row(last, 9).find("J29"), std::string::npos);
  // Afterwards the window shows the text again, and the box is gone.
  const std::string after = s.m.ScreenText();
  EXPECT_EQ(after.find("Title"), std::string::npos);
  EXPECT_EQ(after.find("J29"), std::string::npos);
  const uint8_t* video = s.m.Video().memory;
  for (int line = 6; line < 180; line += 2)
    for (int col = 10; col <= 20; ++col) EXPECT_EQ(video[(line / 2) * 80 + col], 0) << line << "," << col;
}

TEST(ListChoose, ClicksOnTheTitleRowScrollBack) {
  Shown s("END click=0,12 ENTER");
  EXPECT_LT(Choose(s, Names()), 21);
}

TEST(ListChoose, RemembersItsPlaceExceptAfterADirectory) {
  Shown s("END UP ENTER ENTER");
  EXPECT_EQ(Choose(s, Names(), true), 28);
  EXPECT_EQ(Choose(s, Names(), true), 28);

  std::vector<std::string> dirs = {" /sub", " /zz", "file"};
  Shown d("DOWN ENTER ENTER");
  EXPECT_EQ(Choose(d, dirs, true), 1);
  EXPECT_EQ(Choose(d, dirs, true), 0);
  // A remembered place beyond a shorter list is brought inside it.
  Shown r("END ENTER ENTER");
  EXPECT_EQ(Choose(r, Names(), true), 29);
  EXPECT_EQ(Choose(r, dirs, true), 2);
}

TEST(ListChoose, BackslashFindsAnEntryStartingWithABlank) {
  std::vector<std::string> entries = {"alpha", " /dir", "beta"};
  Shown s("END \\ ENTER");
  EXPECT_EQ(Choose(s, entries), 1);
}

TEST(FitText, NeverSplitsAGbChar) {
  const std::string text = "ab" + kvtest::kZhong + "c";
  EXPECT_EQ(FitText(text.c_str(), 3), "ab");
  EXPECT_EQ(FitText(text.c_str(), 4), "ab" + kvtest::kZhong);
  EXPECT_EQ(FitText(text.c_str(), 80), text);
}

TEST(QuickHelp, ShowsTheHelpLinesInTwoPages) {
  Shown s("SPACE SPACE");
  QuickHelp(s.ed);
  auto line = [&](int i) {
    std::string utf8 = GbTextToUtf8(s.ed.Help().Lines[i]);
    while (!utf8.empty() && utf8.back() == ' ') utf8.pop_back();
    return utf8;
  };
  // What the screen showed while each key was awaited.
  std::vector<std::string> pages;
  for (const std::string& screen : s.m.seen)
    if (s.Row(screen, 0) == line(0) || s.Row(screen, 0) == line(10)) pages.push_back(screen);
  ASSERT_EQ(pages.size(), 2u);
  for (int r = 0; r < 10; ++r) {
    EXPECT_EQ(s.Row(pages[0], r), line(r)) << r;
    EXPECT_EQ(s.Row(pages[1], r), line(10 + r)) << r;
  }
  for (const std::string& screen : s.m.seen) EXPECT_EQ(screen.find(line(20)), std::string::npos);
  EXPECT_NE(s.Row(pages[0], 10).find(Notice(s.ed, 1)), std::string::npos);
  // The text is back.
  EXPECT_EQ(s.Row(s.m.ScreenText(), 0), "text line");
}

}  // namespace
}  // namespace kv
