// The pull-down menu, driven by keys and the mouse on a headless editor.
#include "core/menu.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/commands.h"
#include "core/editor.h"
#include "headless_run.h"
#include "platform/headless.h"

namespace kv {
namespace {

// The titles and items as the menu is meant to offer them; "-" is a separator.
const std::vector<std::vector<const char*>> kExpected = {
    {"EditFile", "SaveFile", "SaveAs", "RenameFile", "SaveBlock", "ToggleUtf8", "ListDir", "FileList", "NextFile", "PrevFile",
     "File", "SaveAll", "QuitFile", "QuitAll"},
    {"UnDelLine", "DelLine", "DelToEndLine", "DelToBegLine", "DupLine", "-", "FileStatus", "TimeDate", "WordCount",
     "Keyboard", "ToggleEOL", "Undo", "Redo"},
    {"MarkBlock", "MarkLine", "CopyBlock", "MoveBlock", "DelBlock", "UnDelBlock", "UnMarkBlock", "GotoBlock", "Copy",
     "Paste"},
    {"Search", "SearchForward", "SearchBackward", "SearchReplace", "Replace", "-", "BegLine", "EndLine", "PageUp",
     "PageDown", "BegFile", "EndFile", "GotoLine"},
    {"PYinput", "ZYinput", "GBinput", "QWinput", "ASCinput", "EXinput", "GetCode", "AddLX", "DelLX", "LianXiang",
     "SaveDic", "SwitchCCLIB", "PureChinese"},
    {"MacroRec", "MacroExec", "SaveMacro", "ReadMacro"},
    {"Print", "PcxSaveFile", "ZwEditFile", "ZwSaveFile", "ZwDecode", "HzEditFile", "HzSaveFile", "HzDecode"},
    {"QuickHelp", "Nothing"},
};

// Runs the menu once on an editor of its own with the key script.
class MenuRun {
 public:
  MenuRun() : m_({}, dir_.path()), ed_(m_) {
    TakeTextBlock(ed_);
    TakeDeletedStore(ed_);
    ed_.text.Text[0] = 0;
  }
  int Run(const std::string& script) {
    std::vector<ScriptStep> steps;
    std::string error;
    if (!ParseKeyScript(script, &steps, &error)) throw std::runtime_error(error);
    HeadlessMachine keys(steps, dir_.path());
    // The menu reads the machine it was given; hand it the scripted one.
    return RunOn(keys);
  }
  int RunOn(HeadlessMachine& keys) {
    keys.on_script_end = [] { throw std::runtime_error("the menu is still waiting"); };
    Editor ed(keys, ed_.config);
    TakeTextBlock(ed);
    TakeDeletedStore(ed);
    ed.text.Text[0] = 0;
    ed.menu = menu_;
    int code = RunMenu(ed);
    menu_ = ed.menu;
    return code;
  }
  // A screen dumped by "screen=NAME" in the script.
  std::string Dump(const std::string& name) const { return kvtest::ReadWholeFile(dir_ / (name + ".txt")); }

 private:
  kvtest::TempDir dir_;
  HeadlessMachine m_;
  Editor ed_;
  MenuState menu_;
};

std::string Repeat(const char* key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(key) + " ";
  return s;
}

TEST(Menu, EveryCommandOfTheTableIsReachedByKeys) {
  ASSERT_EQ(kExpected.size(), static_cast<size_t>(kMenuTitles));
  for (size_t t = 0; t < kExpected.size(); ++t) {
    int downs = 0;
    for (size_t i = 0; i < kExpected[t].size(); ++i) {
      if (std::string(kExpected[t][i]) == "-") continue;
      MenuRun run;
      const std::string script = Repeat("RIGHT", static_cast<int>(t)) + "HOME " + Repeat("DOWN", downs) + "ENTER";
      EXPECT_EQ(run.Run(script), CommandByName(kExpected[t][i])) << "title " << t << " item " << i;
      ++downs;
    }
  }
}

TEST(Menu, TitlesWrapAndItemsWrapAndTheSeparatorIsSteppedOver) {
  const std::pair<const char*, int> cases[] = {
      {"LEFT END ENTER", cmd::Nothing},  // the last title's last item is the logo
      {"RIGHT HOME UP ENTER", cmd::Redo},
      {"RIGHT HOME DOWN DOWN DOWN DOWN DOWN ENTER", cmd::FileStatus},
      {"RIGHT HOME DOWN DOWN DOWN DOWN DOWN UP ENTER", cmd::DupLine},
  };
  for (auto [script, code] : cases) EXPECT_EQ(MenuRun().Run(script), code) << script;
}

TEST(Menu, EscapeGivesNothingAndThePlaceIsRemembered) {
  MenuRun run;
  EXPECT_EQ(run.Run("RIGHT RIGHT RIGHT DOWN DOWN ESC"), cmd::Nothing);
  EXPECT_EQ(run.Run("ENTER"), cmd::SearchBackward);
  EXPECT_EQ(run.Run("RIGHT ENTER"), cmd::PYinput);
  EXPECT_EQ(run.Run("LEFT ENTER"), cmd::SearchBackward);
}

TEST(Menu, LettersJumpToAnItemContainingThem) {
  MenuRun run;
  EXPECT_EQ(run.Run("RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT HOME \"h\" ENTER"), cmd::HzEditFile);
  EXPECT_EQ(run.Run("\"h\" ENTER"), cmd::HzSaveFile);
  EXPECT_EQ(run.Run("\"p\" ENTER"), cmd::PcxSaveFile);
}

TEST(Menu, TheMouseOpensTitlesAndChoosesItems) {
  MenuRun run;
  // Title 5 starts at byte column 51; its items below it from row 1.
  EXPECT_EQ(run.Run("click=0,52 click=3,52"), cmd::SaveMacro);
  EXPECT_EQ(run.Run("click=0,2 click=2,4"), cmd::SaveFile);
  EXPECT_EQ(run.Run("click=9,40"), cmd::Nothing) << "a click outside the menu closes it";
}

TEST(Menu, ALongTitleScrollsItsItems) {
  MenuRun run;
  EXPECT_EQ(run.Run("screen=top END screen=end ENTER"), cmd::QuitAll);
  const std::string top = run.Dump("top"), end = run.Dump("end");
  EXPECT_NE(top.find("编辑文件"), std::string::npos) << top;
  EXPECT_EQ(top.find("全部退出"), std::string::npos) << top;
  EXPECT_NE(end.find("全部退出"), std::string::npos) << end;
  EXPECT_EQ(end.find("编辑文件"), std::string::npos) << end;
}

TEST(Menu, ShowsTitlesAndTheOpenTitlesItems) {
  MenuRun run;
  run.Run("RIGHT screen=open ESC");
  const std::string shown = run.Dump("open");
  EXPECT_NE(shown.find("文件管理  编辑功能   块处理   查找移动"), std::string::npos) << shown;
  EXPECT_NE(shown.find("恢复删除"), std::string::npos) << shown;
  EXPECT_NE(shown.find("――――"), std::string::npos) << shown;
}

}  // namespace
}  // namespace kv

namespace kvtest {
namespace {

// The lit pixels of scan line y of a binary PBM frame.
int LitPixels(const std::string& pbm, int y) {
  const size_t header = pbm.find('\n', pbm.find('\n') + 1) + 1;
  int lit = 0;
  for (unsigned char byte : pbm.substr(header + static_cast<size_t>(y) * 80, 80)) lit += __builtin_popcount(byte);
  return lit;
}

// Closing the menu, after a box as tall as the window and after changing
// titles, gives back exactly the screen it covered: the separator above the
// BottomLine and the input method's label on it included.
TEST(MenuSession, ClosingGivesBackExactlyWhatTheMenuCovered) {
  // The keys once the menu is open (ESC with nothing typed opens it; the
  // first title has more items than the window has rows).
  for (const char* keys : {"ESC", "RIGHT RIGHT LEFT ESC", "END ESC", "click=9,70"}) {
    TempDir dir;
    WriteWholeFile(dir / "a.txt", "first line\nsecond line\n");
    HeadlessOptions opt;
    opt.env = {{"KVZK", KV_DATA_DIR}};
    opt.args = {"a.txt"};
    const HeadlessResult r =
        RunHeadless(dir.path(), std::string("screen=before ESC screen=open ") + keys + " screen=after", opt);
    ASSERT_EQ(r.status, 3) << r.errors;
    const std::string before = r.Frame("before"), open = r.Frame("open"), after = r.Frame("after");
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(LitPixels(before, 180), 640) << keys;
    EXPECT_NE(open, before) << keys << ": the menu was not shown";
    EXPECT_EQ(LitPixels(after, 180), 640) << keys;
    EXPECT_TRUE(after == before) << keys << ": the frame differs";
    EXPECT_EQ(r.Row(10, "after"), r.Row(10, "before")) << keys;
    EXPECT_NE(r.Row(10, "before").find("拼音"), std::string::npos) << r.Row(10, "before");
    EXPECT_EQ(r.Row(10, "open"), r.Row(10, "before")) << keys << ": the box covers no cell of the BottomLine";
    EXPECT_EQ(r.Screen("after"), r.Screen("before")) << keys;
  }
}

}  // namespace
}  // namespace kvtest
