// The build installed as `make install` installs it, and used from there as
// users use it: through the links in bin, from other directories, by users
// who may not write the installed files. Each user's learning goes to that
// user's data directory and the installed files stay as shipped.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "install_tree.h"

namespace {

namespace fs = std::filesystem;
using kvtest::AsRoot;
using kvtest::Candidate;
using kvtest::HeadlessOptions;
using kvtest::HeadlessResult;
using kvtest::ProgramResult;
using kvtest::ProgramRun;
using kvtest::ReadWholeFile;
using kvtest::RunHeadless;
using kvtest::RunProgram;
using kvtest::TempDir;
using kvtest::UserDirectory;
using kvtest::WriteWholeFile;

// The build installed under a prefix into a directory of the test's. Run as
// root, the sessions act as another user; otherwise the program directory is
// made read-only for them.
struct Installed {
  explicit Installed(const std::string& prefix = "/usr") : base(root / "dest" + prefix) {
    fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    error = kvtest::InstallBuild(root / "dest", prefix, root.path());
    if (!AsRoot() && error.empty()) fs::permissions(ProgramDir(), fs::perms::owner_write, fs::perm_options::remove);
  }
  ~Installed() {
    std::error_code ec;
    if (!AsRoot()) fs::permissions(ProgramDir(), fs::perms::owner_write, fs::perm_options::add, ec);
  }
  std::string ProgramDir() const { return base + "/lib/kvcga"; }
  std::string Bin(const std::string& program) const { return base + "/bin/" + program; }
  int User() const { return AsRoot() ? kvtest::kOtherUser : -1; }

  // A session of the installed editor started through its link from a
  // directory of its own, as the user with that HOME (and XDG_DATA_HOME
  // when given).
  HeadlessResult Session(const std::string& home, const std::optional<std::string>& xdg, const std::string& script,
                         std::vector<std::string> args = {}) {
    const std::string work = UserDirectory(root, "work" + std::to_string(++sessions));
    HeadlessOptions opt;
    opt.editor = Bin("KVCGA");
    opt.args = std::move(args);
    opt.env = {{"HOME", home}};
    if (xdg) opt.env.push_back({"XDG_DATA_HOME", *xdg});
    else opt.unset_env = {"XDG_DATA_HOME"};
    if (AsRoot()) {
      opt.uid = opt.gid = kvtest::kOtherUser;
    }
    return RunHeadless(work, script, opt);
  }

  ProgramResult Run(const std::string& program, std::vector<std::string> args, const std::string& input = "") {
    ProgramRun run;
    run.argv = {program};
    run.argv.insert(run.argv.end(), args.begin(), args.end());
    run.input = input;
    run.dir = UserDirectory(root, "run" + std::to_string(++sessions));
    run.uid = User();
    return RunProgram(run, run.dir);
  }

  TempDir root;
  std::string base;  // the prefix inside the destination directory
  std::string error;
  int sessions = 0;
};


bool IsPng(const std::string& bytes, int side) {
  if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.size() < 24) return false;
  auto be32 = [&](size_t at) {
    return static_cast<int>(static_cast<unsigned char>(bytes[at]) << 24 | static_cast<unsigned char>(bytes[at + 1]) << 16 |
                            static_cast<unsigned char>(bytes[at + 2]) << 8 | static_cast<unsigned char>(bytes[at + 3]));
  };
  return be32(16) == side && be32(20) == side;
}

TEST(Install, ProgramsAndDataShareOneDirectoryWithRelativeLinksInBin) {
  for (const char* prefix : {"/usr", "/opt/kv"}) {
    SCOPED_TRACE(prefix);
    Installed in(prefix);
    ASSERT_EQ(in.error, "");
    for (const char* file : {"KVCGA", "KVCGACFG", "WHICHVGA", "ascii.16", "CCLIB.16", "CCLIBF.16", "ascii.24",
                             "CCLIB.24", "CCLIBF.24", "fanti-forms.txt", "pinyin.dic", "kavorlx.dic", "kvinputB.dic",
                             "kvcizuB.dic", "KVCGA.KEY", "KVCGA.HLP", "SUPER.VGA", "EPSON9.drv", "EPSON24.drv",
                             "LASERJET.drv", "DESKJET.drv"})
      EXPECT_TRUE(fs::is_regular_file(in.ProgramDir() + "/" + file)) << file;
    // The modules, where the editor opens them.
    for (const char* module : {"kvcga-sdl.so", "kvcga-pdf.so"}) {
      if (fs::exists(fs::path(KV_EDITOR).parent_path() / module)) {
        EXPECT_TRUE(fs::is_regular_file(in.ProgramDir() + "/" + module)) << module;
      }
    }
    for (const char* program : {"KVCGA", "KVCGACFG"}) {
      ASSERT_TRUE(fs::is_symlink(in.Bin(program))) << program;
      EXPECT_EQ(fs::read_symlink(in.Bin(program)), std::string("../lib/kvcga/") + program);
      EXPECT_EQ(fs::canonical(in.Bin(program)), fs::canonical(in.ProgramDir() + "/" + program));
      EXPECT_EQ(access((in.ProgramDir() + "/" + program).c_str(), X_OK), 0);
    }
    for (const char* page : {"KVCGA.1.gz", "KVCGACFG.1.gz"})
      EXPECT_TRUE(fs::is_regular_file(in.base + "/share/man/man1/" + page)) << page;
    EXPECT_TRUE(fs::is_regular_file(in.base + "/share/doc/kvcga/copyright"));
    for (int side : {64, 128, 256})
      EXPECT_TRUE(IsPng(ReadWholeFile(in.base + "/share/icons/hicolor/" + std::to_string(side) + "x" +
                                      std::to_string(side) + "/apps/kvcga.png"),
                        side))
          << side;
    // The desktop entry starts the window with the installed icon.
    const std::string desktop = in.base + "/share/applications/kvcga.desktop";
    const std::string entry = ReadWholeFile(desktop);
    EXPECT_NE(entry.find("\nExec=KVCGA --ui=sdl %F\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=kvcga\n"), std::string::npos) << entry;
    ProgramRun validate;
    validate.argv = {"/usr/bin/desktop-file-validate", desktop};
    const ProgramResult v = RunProgram(validate, in.root.path());
    EXPECT_EQ(v.status, 0) << v.out << v.err;
    EXPECT_EQ(v.out + v.err, "");
  }
}

// Every file the editor reads that the build made beside it is installed as
// built: each table method's code and phrase files, what the PDF pages'
// traditional glyphs show.
TEST(Install, TheTableMethodsGoWithTheirPhrasesAndThePdfWithItsForms) {
  Installed in;
  ASSERT_EQ(in.error, "");
  std::vector<std::string> built;
  for (const auto& e : fs::directory_iterator(KV_DATA_DIR)) {
    const std::string name = e.path().filename();
    if (std::regex_match(name, std::regex("kv(input|cizu)[A-Z]\\.dic|fanti-forms\\.txt"))) built.push_back(name);
  }
  EXPECT_GE(built.size(), 12u);
  EXPECT_NE(std::find(built.begin(), built.end(), "kvcizuE.dic"), built.end()) << "the method of words only";
  for (const std::string& name : built) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::is_regular_file(in.ProgramDir() + "/" + name));
    EXPECT_TRUE(ReadWholeFile(in.ProgramDir() + "/" + name) == ReadWholeFile(std::string(KV_DATA_DIR) + "/" + name));
  }
}

TEST(Install, HelpAndVersionThroughTheLinks) {
  Installed in;
  ASSERT_EQ(in.error, "");
  struct Case {
    const char* program;
    const char* option;
    std::string starts;
  };
  const Case cases[] = {
      {"KVCGA", "--help", "Usage: KVCGA "},
      {"KVCGA", "--version", std::string("KVCGA ") + KV_VERSION + "\n"},
      {"KVCGACFG", "--help", "Usage: KVCGACFG "},
      {"KVCGACFG", "--version", std::string("KVCGACFG ") + KV_VERSION + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.option);
    const ProgramResult r = in.Run(in.Bin(c.program), {c.option});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(c.starts, 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
  // The configurator's usage names the installed program directory.
  EXPECT_NE(in.Run(in.Bin("KVCGACFG"), {"--help"}).out.find("cp -r " + in.ProgramDir() + " ~/kvcga"),
            std::string::npos);
}

TEST(Install, EachUserLearnsInTheirOwnDirectoryAndTheInstalledFilesStayAsShipped) {
  Installed in;
  ASSERT_EQ(in.error, "");
  const auto shipped = kvtest::TreeOf(in.root / "dest");
  const std::string home_a = UserDirectory(in.root, "a"), xdg_a = UserDirectory(in.root, "a-data");
  const std::string home_b = UserDirectory(in.root, "b");

  // User A picks the second candidate of zhong1: the dynamic order learns it.
  HeadlessResult r = in.Session(home_a, xdg_a, "\"zhong1\" screen=first \"2\" F2 ^F3", {"new.txt"});
  ASSERT_EQ(r.status, 0) << r.errors << r.Screen();
  const std::string first = Candidate(r.Row(10, "first"), 1), second = Candidate(r.Row(10, "first"), 2);
  ASSERT_FALSE(second.empty()) << r.Row(10, "first");
  EXPECT_EQ(first, "中");
  const std::string user_copy = xdg_a + "/kvcga/pinyin.dic";
  ASSERT_TRUE(fs::exists(user_copy));
  EXPECT_TRUE(ReadWholeFile(user_copy) != ReadWholeFile(in.ProgramDir() + "/pinyin.dic"));
  EXPECT_NE(ReadWholeFile(user_copy + ".shipped").find("file " + in.ProgramDir() + "/pinyin.dic\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(home_a + "/.local")) << "XDG_DATA_HOME comes first";

  // A again: the learnt order; B, another user: the shipped order.
  r = in.Session(home_a, xdg_a, "\"zhong1\" screen=again ^F3");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(Candidate(r.Row(10, "again"), 1), second) << r.Row(10, "again");
  r = in.Session(home_b, std::nullopt, "\"zhong1\" screen=other ^F3");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(Candidate(r.Row(10, "other"), 1), first) << r.Row(10, "other");
  EXPECT_FALSE(fs::exists(home_b + "/.local/share/kvcga/pinyin.dic")) << "B learnt nothing";

  // B learns too: into B's own directory under HOME.
  r = in.Session(home_b, std::nullopt, "\"zhong1\" \"3\" F2 ^F3", {"new.txt"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(fs::exists(home_b + "/.local/share/kvcga/pinyin.dic"));

  EXPECT_EQ(kvtest::TreeOf(in.root / "dest"), shipped) << "the installed files changed";
}

TEST(Install, AUsersKavoriIniLinesComeAfterTheProgramsAndWin) {
  Installed in;
  ASSERT_EQ(in.error, "");
  const std::string home = UserDirectory(in.root, "home");
  const std::string data = UserDirectory(in.root, "home/.local/share/kvcga");
  WriteWholeFile(data + "/KAVORI.INI", "KVZK=/nowhere\n");
  HeadlessResult r = in.Session(home, std::nullopt, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "Ascii font file not exist: /nowhere/ascii.16\n");
}

TEST(Install, TheConfiguratorSaysWhatChangingAnInstalledEditorNeeds) {
  Installed in;
  ASSERT_EQ(in.error, "");
  const std::string editor = in.ProgramDir() + "/KVCGA";
  const std::string before = ReadWholeFile(editor);
  // Enter takes the editor offered: the one beside the configurator.
  ProgramResult r = in.Run(in.Bin("KVCGACFG"), {}, "\nS");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("[" + editor + "]: "), std::string::npos) << r.out;
  // Root's file, or (without root) the test's own file in a directory it
  // may not write.
  const std::string refused = AsRoot() ? editor : in.ProgramDir();
  EXPECT_NE(r.out.find("Can not open file: " + editor + "\n" + refused +
                       ": Permission denied: changing the editor needs the right to write it and its directory.\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("    cp -r " + in.ProgramDir() + " ~/kvcga && ~/kvcga/KVCGACFG\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Options:"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(editor), before);

  // A private copy, as the message says: its configurator offers its editor,
  // and that editor keeps what it learns beside itself.
  const std::string home = UserDirectory(in.root, "home");
  ProgramRun copy;
  copy.argv = {"/bin/cp", "-r", in.ProgramDir(), home + "/kvcga"};
  copy.uid = in.User();
  copy.dir = home;
  ASSERT_EQ(RunProgram(copy, home).status, 0);
  if (!AsRoot()) fs::permissions(home + "/kvcga", fs::perms::owner_write, fs::perm_options::add);
  r = in.Run(home + "/kvcga/KVCGACFG", {}, "\nQ");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find("Can not open file"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Enter your option: "), std::string::npos) << r.out;

  HeadlessOptions opt;
  opt.editor = home + "/kvcga/KVCGA";
  opt.env = {{"HOME", home}};
  opt.unset_env = {"XDG_DATA_HOME"};
  if (AsRoot()) opt.uid = opt.gid = kvtest::kOtherUser;
  const std::string shipped = ReadWholeFile(home + "/kvcga/pinyin.dic");
  opt.args = {"new.txt"};
  const HeadlessResult s = RunHeadless(UserDirectory(in.root, "work"), "\"zhong1\" \"2\" F2 ^F3", opt);
  EXPECT_EQ(s.status, 0) << s.errors;
  EXPECT_TRUE(ReadWholeFile(home + "/kvcga/pinyin.dic") != shipped) << "the copy learns beside itself";
  EXPECT_FALSE(fs::exists(home + "/.local"));
}

// Both pages render without a warning, carry the sections a manual page has,
// and the editor's page names every option its --help lists.
TEST(Install, ManualPagesRenderWithoutWarningsAndCoverTheOptions) {
  Installed in;
  ASSERT_EQ(in.error, "");
  struct Page {
    const char* name;
    std::vector<const char*> sections;
    std::vector<const char*> words;
  };
  const Page pages[] = {
      {"KVCGA",
       {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEY NAMES", "ENVIRONMENT", "FILES", "EXIT STATUS", "EXAMPLES",
        "SEE ALSO"},
       {"KVZK", "KVDIC", "NOLOGO", "XDG_DATA_HOME", "--ui=term", "--ui=sdl", "--ui=headless", "pinyin.dic.shipped",
        "GREYENTER", "M_LL"}},
      {"KVCGACFG",
       {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "CONFIGURING AN INSTALLED EDITOR", "FILES", "EXIT STATUS",
        "EXAMPLES", "SEE ALSO"},
       {"-X", "cp -r /usr/lib/kvcga ~/kvcga"}},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    ProgramRun man;
    man.argv = {"/usr/bin/man", "--warnings=w", "-l", in.base + "/share/man/man1/" + page.name + ".1.gz"};
    man.env = {{"MANWIDTH", "80"}, {"LC_ALL", "C.UTF-8"}};
    man.unset_env = {"MANPAGER", "PAGER", "MAN_KEEP_FORMATTING"};
    const ProgramResult r = RunProgram(man, in.root.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Plain text: no overstriking.
    std::string text;
    for (size_t i = 0; i < r.out.size(); ++i) {
      if (i + 1 < r.out.size() && r.out[i + 1] == '\b') {
        ++i;
        continue;
      }
      text += r.out[i];
    }
    for (const char* section : page.sections) EXPECT_NE(text.find("\n" + std::string(section) + "\n"), std::string::npos) << section;
    for (const char* word : page.words) EXPECT_NE(text.find(word), std::string::npos) << word;
    if (std::string(page.name) == "KVCGA") {
      const std::string usage = in.Run(in.Bin("KVCGA"), {"--help"}).out;
      const std::regex option("(^|[ [|])(--?[a-z?][a-z-]*)");
      std::set<std::string> listed;
      for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it)
        listed.insert((*it)[2]);
      EXPECT_GT(listed.size(), 10u);
      for (const std::string& o : listed) EXPECT_NE(text.find(o), std::string::npos) << o << " is not in the page";
    }
  }
}

}  // namespace
