// A configured copy of the editor starts with the new help screen, keys and
// options, and differs from the original only inside the areas.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "../unit/headless_run.h"
#include "cfg_support.h"
#include "common/locate.h"

namespace kv::cfg::test {
namespace {

TEST(ConfiguredEditor, NewHelpKeysAndOptionsTakeEffect) {
  if (access((std::string(KV_DATA_DIR) + "/ascii.16").c_str(), R_OK) != 0) GTEST_SKIP() << "no fonts built";
  Install in;
  for (const char* f : {"ascii.16", "CCLIB.16", "CCLIBF.16"}) {
    std::string from = std::string(KV_DATA_DIR) + "/" + f;
    if (access(from.c_str(), R_OK) == 0) {
      ASSERT_EQ(0, symlink(from.c_str(), in.file(f).c_str()));
    }
  }
  // Copied, not linked: the editor would save them through a link into the build's.
  for (const char* f : {"pinyin.dic", "kavorlx.dic"}) {
    const std::string from = kvtest::BuiltDictionary(f);
    if (access(from.c_str(), R_OK) == 0) kvtest::WriteWholeFile(in.file(f), ReadFile(from));
  }
  std::string original = ReadFile(in.editor());
  WriteFile(in.file("T.KEY"), "F1 QuickHelp\nF5 macro \"XYZ\" * types XYZ\n");
  WriteFile(in.file("T.HLP"), "My own help line\n");
  // G: everything kept except the end-of-file mark (the 13th question).
  std::string general = "G" + std::string(12, '\n') + "N" + std::string(6, '\n');
  RunResult r = in.Configure("K" + in.file("T.KEY") + "\nH" + in.file("T.HLP") + "\n" + general + "S");
  ASSERT_EQ(1, r.status) << r.out;

  std::string configured = ReadFile(in.editor());
  ASSERT_EQ(original.size(), configured.size());
  AreaLocation loc = LocateAreas({reinterpret_cast<const uint8_t*>(original.data()), original.size()});
  auto inside = [&](size_t i, long pos, size_t size) { return i >= size_t(pos) && i < pos + size; };
  for (size_t i = 0; i < original.size(); ++i) {
    if (original[i] == configured[i]) continue;
    ASSERT_TRUE(inside(i, loc.Options, sizeof(OptionsArea)) || inside(i, loc.Keys, sizeof(KeysArea)) ||
                inside(i, loc.Help, sizeof(HelpArea)))
        << "byte " << i << " outside the areas changed";
  }

  kvtest::HeadlessOptions opt;
  opt.editor = in.editor();
  kvtest::HeadlessResult run = kvtest::RunHeadless(in.home(), "F5 wait=3 screen=typed F1 wait=3", opt);
  EXPECT_EQ(3, run.status) << run.errors;
  EXPECT_EQ("XYZ", run.Row(0, "typed"));
  EXPECT_EQ(std::string::npos, run.Screen("typed").find("End of File")) << run.Screen("typed");
  EXPECT_EQ("My own help line", run.Row(0));

  // The editor as built shows the mark.
  ScratchDir cwd;
  kvtest::HeadlessResult before = kvtest::RunHeadless(cwd.path(), "wait=3", kvtest::HeadlessOptions{});
  EXPECT_NE(std::string::npos, before.Screen().find("End of File")) << before.Screen();
}

}  // namespace
}  // namespace kv::cfg::test
