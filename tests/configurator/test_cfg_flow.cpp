// KVCGACFG as a program, driven through its standard input on a copy of the
// built editor.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "cfg_support.h"
#include "common/locate.h"
#include "configurator/key_compiler.h"

namespace kv::cfg::test {
namespace {

// The areas of the editor as built; the tests hold them against what a run has saved.
const ConfigAreas kDefaults = DefaultConfigAreas();

// Compares the raw bytes of two areas, so marker, unused entries and unused macro bytes count as
// well as the settings in use.
template <typename T>
bool Same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The positions returned are offsets into the string and point at the marker of each area: Options
// + 3 is the NUL behind the marker letters, Options + 4 the first byte after it.
AreaLocation Locate(const std::string& bytes) {
  return LocateAreas({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// Offsets at which two files differ.
std::vector<size_t> Differences(const std::string& a, const std::string& b) {
  // Only the common length is compared, so bytes added or lost at the end do not show here. A
  // caller that cares compares the sizes first, as the save test does.
  std::vector<size_t> d;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) d.push_back(i);
  return d;
}

TEST(ConfiguratorFlow, StartUpBannerAndEditorPath) {
  Install in;
  // The empty argument list makes the program ask for the editor; Enter takes the path offered,
  // and Q then reaches the menu. The status of an ordinary quit is 1, not 0, here and in the other
  // tests.
  RunResult asked = in.Configure("\nQ", {});
  EXPECT_EQ(1, asked.status);
  EXPECT_NE(std::string::npos, asked.out.find("  Jul 21 1992\n"));
  EXPECT_EQ(0u, asked.out.find("KVCGACFG"));
  EXPECT_NE(std::string::npos, asked.out.find("Enter the program name to configure [" + in.editor() + "]: \n"))
      << asked.out;
  EXPECT_NE(std::string::npos, asked.out.find("\n\nOptions:\n\n"
                                             "             C - Color settings\n"
                                             "             G - General options\n"
                                             "             V - Video and keyboard\n"
                                             "             H - Help screen\n"
                                             "             K - Keys configuration\n"
                                             "             I - Install printer driver\n"
                                             "             P - Printer settings\n"
                                             "             S - Save and quit\n"
                                             "             Q - Quit without save\n"
                                             "\nEnter your option: "));

  // The editor's name is the second argument, behind the one that starts with a dash, so the
  // question for it is skipped. With the dash argument alone, as in the run below, the name is
  // still asked for.
  RunResult named = in.Configure("Q", {"-SVGA", in.editor()});
  EXPECT_EQ(1, named.status);
  EXPECT_EQ(std::string::npos, named.out.find("Enter the program name"));
  EXPECT_NE(std::string::npos, named.out.find("Enter your option: "));

  RunResult typed = in.Configure(in.editor() + "\nxyz1Q", {"-X"});
  EXPECT_EQ(1, typed.status);
  EXPECT_NE(std::string::npos, typed.out.find("Enter your option: "));
  // Counts how often the prompt was printed. The keys x, y, z and 1 before Q must neither start a
  // choice nor bring the prompt up again, so it may appear just once.
  EXPECT_EQ(1u, [&] {
    size_t n = 0;
    for (size_t p = 0; (p = typed.out.find("Enter your option: ", p)) != std::string::npos; ++p) ++n;
    return n;
  }()) << "keys other than the menu letters are ignored";
}

TEST(ConfiguratorFlow, FilesThatAreNoEditor) {
  Install in;
  // A file that cannot be opened ends the run with 1, while one whose areas cannot be used ends it
  // with 9.
  RunResult missing = in.Configure("Q", {"-", in.file("NOPE")});
  EXPECT_EQ(1, missing.status);
  EXPECT_NE(std::string::npos, missing.out.find("Can not open file: " + in.file("NOPE") + "\n"));

  // The length 11 is given because the literal holds NUL bytes, at which the string would
  // otherwise stop. The three markers are there, but the file ends at 70000 + 3 + 11 = 70014
  // bytes, right behind the last one, so the areas themselves are cut off.
  WriteFile(in.file("SHORT"), std::string(70000, 'x') + "OPT" + std::string("\0\xd3\0MAP\0HLP\0", 11));
  RunResult short_file = in.Configure("Q", {"-", in.file("SHORT")});
  EXPECT_EQ(9, short_file.status);
  std::string name = in.file("SHORT");
  EXPECT_NE(std::string::npos, short_file.out.find("\n\n\a\a\aFatal Error: " + name + " is corrupted! Re-Install it!\n"
                                                   "             Please do not compress " + name + "\n"));
  EXPECT_EQ(std::string::npos, short_file.out.find("Options:"));

  WriteFile(in.file("TEXT"), std::string(100000, 'x'));  // long enough, but no areas
  RunResult text = in.Configure("Q", {"-", in.file("TEXT")});
  EXPECT_EQ(9, text.status);
  EXPECT_NE(std::string::npos, text.out.find("is corrupted! Re-Install it!"));
  EXPECT_EQ(std::string(100000, 'x'), ReadFile(in.file("TEXT")));

  std::string editor = ReadFile(in.editor());
  AreaLocation loc = Locate(editor);
  // The byte behind the marker is the version times 100: 210 is shown as V2.10, against the 211
  // (0xD3) that stands for the program's V2.11. The areas are found here, so this ends with status
  // 1 and not with 9.
  editor[loc.Options + 4] = static_cast<char>(210);
  WriteFile(in.file("OLD"), editor);
  RunResult old = in.Configure("Q", {"-", in.file("OLD")});
  EXPECT_EQ(1, old.status);
  std::string o = in.file("OLD");
  EXPECT_NE(std::string::npos, old.out.find("Fatal Error: KVCGACFG.EXE and " + o + " are different version\n"
                                            "             KVCGACFG.EXE is V2.11  " + o + " is V2.10\n"))
      << old.out;
}

TEST(ConfiguratorFlow, DamagedAreaIsReportedWhenRead) {
  struct Case {
    int area;  // 0 options, 1 keys, 2 help: the byte behind its marker letters is spoiled
    const char* choice;
    const char* message;
  } cases[] = {
      {0, "G", "\nConfigure area for options not found.\n"},
      {0, "I", "\nConfigure area for options not found.\n"},
      {1, "K", "\nConfigure area for keys not found.\n"},
      {2, "H", "\nConfigure area for help screen not found.\n"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, since the one before was spoiled in the file itself.
    Install in;
    std::string editor = ReadFile(in.editor());
    AreaLocation loc = Locate(editor);
    // Indexed by Case::area, so the order must stay options, keys, help.
    long pos[] = {loc.Options, loc.Keys, loc.Help};
    editor[pos[c.area] + 3] = 'X';
    WriteFile(in.editor(), editor);
    RunResult r = in.Configure(std::string(c.choice) + "\nS");
    EXPECT_EQ(1, r.status) << c.choice;
    EXPECT_NE(std::string::npos, r.out.find(c.message)) << c.choice << r.out;
    // S after the failed choice has nothing to save, so even the damaged file keeps its bytes.
    EXPECT_EQ(editor, ReadFile(in.editor())) << c.choice;
  }
}

TEST(ConfiguratorFlow, SaveRewritesOnlyTheAreasAndKeepsTheFile) {
  Install in;
  // An unusual mode, so that a save which gave the new file default permissions would be noticed.
  // It must be set before the stat below, whose results are the reference for the first run.
  chmod(in.editor().c_str(), 0751);
  std::string before = ReadFile(in.editor());
  struct stat st0;
  ASSERT_EQ(0, stat(in.editor().c_str(), &st0));

  RunResult nothing = in.Configure("S");
  EXPECT_EQ(1, nothing.status);
  struct stat st1;
  ASSERT_EQ(0, stat(in.editor().c_str(), &st1));
  EXPECT_EQ(st0.st_ino, st1.st_ino) << "S without changes writes nothing";
  EXPECT_EQ(st0.st_mtim.tv_nsec, st1.st_mtim.tv_nsec);

  // A running editor holds the old file open; it must keep its bytes.
  int running = open(in.editor().c_str(), O_RDONLY);
  // The descriptor has to be opened before the save: it then stays with the old inode, and the
  // pread below shows whether the save wrote into that inode or put a new file in its place.
  ASSERT_GE(running, 0);
  // The general options ask 19 questions: Enter keeps the first, Y answers the second without an
  // Enter, and 17 more Enters keep the rest. Only then is S read as a menu letter, so a change in
  // the number of questions means changing this input wherever it is used.
  RunResult r = in.Configure("G\nY" + std::string(17, '\n') + "S");  // StartFanTi: yes
  EXPECT_EQ(1, r.status);
  std::string after = ReadFile(in.editor());
  ASSERT_EQ(before.size(), after.size());
  AreaLocation loc = Locate(before);
  std::vector<size_t> diff = Differences(before, after);
  // One answer may change one byte. A second difference would mean that the save had altered
  // another option or bytes outside the areas.
  ASSERT_EQ(1u, diff.size());
  EXPECT_EQ(static_cast<size_t>(loc.Options + 71), diff[0]);
  EXPECT_EQ(1, after[loc.Options + 71]);
  struct stat st2;
  ASSERT_EQ(0, stat(in.editor().c_str(), &st2));
  EXPECT_EQ(0751u, st2.st_mode & 07777);
  std::string old(before.size(), '\0');
  EXPECT_EQ(static_cast<ssize_t>(old.size()), pread(running, old.data(), old.size(), 0));
  EXPECT_EQ(before, old);
  close(running);
  // No temporary copy is left behind.
  int entries = 0;
  // Adds one for each name that starts with a dot, which is how a temporary copy of a save would
  // show.
  for (const auto& e : std::filesystem::directory_iterator(in.home())) entries += e.path().filename().string()[0] == '.';
  EXPECT_EQ(0, entries);
}

// Files of the home directory that a save must not leave behind.
std::vector<std::string> LeftBehind(const std::string& home) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(home)) {
    const std::string name = e.path().filename().string();
    // Looks for both kinds of leftover: names with a leading dot, and the .kv-old copy that goes
    // with a save in place.
    if (name[0] == '.' || name.find(".kv-old") != std::string::npos) names.push_back(name);
  }
  return names;
}

// An editor with a second name: S says so before writing and asks. Yes (the
// answer offered) writes the areas into the file itself, so that every name
// sees them; no writes a new copy under the name given, and the other name
// keeps the old settings.
TEST(ConfiguratorFlow, AnEditorWithTwoNamesIsWrittenInPlaceOrAsANewCopy) {
  struct Case {
    const char* what;
    std::string answer;
    bool in_place;
  } cases[] = {
      {"the answer offered", "\n", true},
      {"yes", "Y", true},
      {"no", "N", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Install in;
    const std::string other = in.file("kvcga-too");
    // A hard link raises the link count to 2, the number the message names, and lets the test read
    // the same inode under another name after the save.
    ASSERT_EQ(0, link(in.editor().c_str(), other.c_str()));
    const std::string before = ReadFile(in.editor());
    struct stat st0, st1;
    ASSERT_EQ(0, stat(in.editor().c_str(), &st0));
    // The answer follows S directly because the question comes only at the save. Y and N need no
    // Enter; a bare Enter takes the YES offered.
    RunResult r = in.Configure("G\nY" + std::string(17, '\n') + "S" + c.answer);  // StartFanTi: yes
    EXPECT_EQ(1, r.status);
    const size_t said = r.out.find(in.editor() + " has 2 names (hard links)");
    EXPECT_NE(std::string::npos, said) << r.out;
    // The search starts at the message, so the [YES]? has to come after it; an earlier question of
    // the general options cannot satisfy the check.
    EXPECT_NE(std::string::npos, r.out.find("[YES]? ", said)) << r.out;
    const std::string after = ReadFile(in.editor());
    const AreaLocation loc = Locate(before);
    EXPECT_EQ(std::vector<size_t>{static_cast<size_t>(loc.Options + 71)}, Differences(before, after));
    ASSERT_EQ(0, stat(in.editor().c_str(), &st1));
    // Writing in place keeps the inode, while a new copy under this name gets another one.
    EXPECT_EQ(c.in_place, st0.st_ino == st1.st_ino);
    // In place, the other name shows the new bytes; after a new copy it still shows the old ones.
    // The comparison is made inside EXPECT_TRUE so that a failure does not print two whole program
    // files.
    EXPECT_TRUE((c.in_place ? after : before) == ReadFile(other)) << "the other name";
    EXPECT_EQ(st0.st_mode & 07777, st1.st_mode & 07777) << "permissions kept";
    EXPECT_EQ(std::vector<std::string>{}, LeftBehind(in.home()));
  }
}

// What an interrupted in-place save left is named when the configurator
// starts, and no save goes over the file while it is there.
TEST(ConfiguratorFlow, ACopyLeftByAnInterruptedSaveIsReportedAndStopsTheSave) {
  Install in;
  const std::string copy = in.editor() + ".kv-old";
  WriteFile(copy, "the editor as it was");
  const std::string before = ReadFile(in.editor());
  // A real change is made first, because S without one would not try to write and the refusal
  // could not be seen. The warning comes at the start, the refusal at S, and the run still ends
  // with 1.
  RunResult r = in.Configure("G\nY" + std::string(17, '\n') + "S");
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos,
            r.out.find("Warning: " + copy + " was left by an interrupted save of " + in.editor() +
                       "; it holds the file as it was before that save.\n"))
      << r.out;
  EXPECT_NE(std::string::npos, r.out.find("Can not save: " + copy + " was left by an interrupted save; compare it with " +
                                          in.editor() + " and remove it.\n"))
      << r.out;
  EXPECT_TRUE(before == ReadFile(in.editor()));
  EXPECT_EQ("the editor as it was", ReadFile(copy));
}

// K compiles a key file and R takes the built-in keys; S writes the result of the last choice that
// succeeded. R works although the printed menu does not list it.
TEST(ConfiguratorFlow, KeysSourceLastChoiceCounts) {
  const KeysArea builtin = BuiltinKeysArea();
  {
    Install in;
    in.AddShipped("KVCGA.KEY");
    // Enter after K takes the name offered, the shipped key file; R asks nothing, so S can follow
    // it at once.
    RunResult r = in.Configure("K\nRS");
    EXPECT_EQ(1, r.status);
    EXPECT_TRUE(Same(in.Areas().Keys, builtin));
  }
  {
    Install in;
    in.AddShipped("KVCGA.KEY");
    RunResult r = in.Configure("RK\nS");
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.out.find("Macro buffer usage: 137 out of 512."));
    EXPECT_TRUE(Same(in.Areas().Keys, kDefaults.Keys));
  }
  {
    // A failed compilation after R leaves R's choice.
    Install in;
    WriteFile(in.file("BAD.KEY"), "F1 Kopy\n");
    RunResult r = in.Configure("RK" + in.file("BAD.KEY") + "\nS");
    EXPECT_NE(std::string::npos, r.out.find("? Unknown command: [Kopy] at line 1"));
    EXPECT_TRUE(Same(in.Areas().Keys, builtin));
  }
  {
    // A failed compilation after a good one keeps the good result.
    Install in;
    WriteFile(in.file("ONE.KEY"), "F1 Copy\n");
    WriteFile(in.file("BAD.KEY"), "F2 Paste\nF1 Kopy\n");
    // BAD.KEY binds F2 correctly before it fails on its second line. F2 must still be unbound
    // afterwards, which shows that no part of a failed compilation is taken over.
    RunResult r = in.Configure("K" + in.file("ONE.KEY") + "\nK" + in.file("BAD.KEY") + "\nS");
    KeysArea k = in.Areas().Keys;
    EXPECT_EQ(cmd::Copy, k.KeyMap[KeyMapIndex(key::F1)]);
    EXPECT_EQ(cmd::Unbound, k.KeyMap[KeyMapIndex(key::F2)]);
  }
}

TEST(ConfiguratorFlow, HelpAndKeysFromTheShippedFiles) {
  Install in;
  in.AddShipped("KVCGA.HLP");
  WriteFile(in.file("MY.HLP"), "My help\n");
  // The second H replaces the first result as a whole: no line of MY.HLP may remain, as the
  // comparison with the default area shows.
  RunResult r = in.Configure("H" + in.file("MY.HLP") + "\nH\nS");  // the second H with the shipped file
  EXPECT_EQ(1, r.status);
  EXPECT_TRUE(Same(in.Areas().Help, kDefaults.Help));
  RunResult mine = in.Configure("H" + in.file("MY.HLP") + "\nS");
  // The 7 letters are padded with 73 blanks to the 80 columns of a line; the string ends at the
  // NUL stored behind them.
  EXPECT_EQ("My help" + std::string(73, ' '), std::string(in.Areas().Help.Lines[0]));
}

TEST(ConfiguratorFlow, MarkerLettersInsideAnAreaAreRefusedAtSave) {
  Install in;
  // A double-quoted text goes into the macro buffer as it is, and the macro's closing 0 follows
  // it. The keys area would thus hold H, L, P and NUL, the same four bytes as the marker of the
  // help area, and the areas could no longer be told apart by their markers.
  WriteFile(in.file("HLP.KEY"), "F1 macro \"HLP\"\n");
  std::string before = ReadFile(in.editor());
  RunResult r = in.Configure("K" + in.file("HLP.KEY") + "\nS");
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos, r.out.find("Can not save: the new areas would hold the marker letters"));
  EXPECT_EQ(before, ReadFile(in.editor()));
}

// Q, and S after nothing but failed choices, leave the file as it was, down
// to its inode and time stamp.
TEST(ConfiguratorFlow, QuitAndFailedChoicesWriteNothing) {
  struct Case {
    const char* what;
    std::string input;    // the home directory is put in front of each "%" file name
    const char* message;  // what the run must have said
  } cases[] = {
      {"Q after a change", "G\nY" + std::string(17, '\n') + "Q", "[ NO]? YES\n"},
      {"Q after R", "RQ", "Enter your option: "},
      {"Q after a compiled key file", "K%GOOD.KEY\nQ", "Macro buffer usage: 12 out of 512."},
      {"a failed key compilation", "K%BAD.KEY\nS", "\n? Unknown command: [Kopy] at line 2\n"},
      {"a key file that cannot be opened", "K%NONE.KEY\nS", "Can not open file: %NONE.KEY\n"},
      {"a help file that cannot be opened", "H%NONE.HLP\nS", "Can not open file: %NONE.HLP\n"},
      {"a driver with a wrong signature", "I0\nS", "Printer driver error in file: %bad.drv\n"},
  };
  for (const Case& c : cases) {
    Install in;
    WriteFile(in.file("GOOD.KEY"), "F1 Copy\n");
    WriteFile(in.file("BAD.KEY"), "F1 Copy\nF2 Kopy\n");
    // 3 + 97 = 100 bytes, the size of a proper driver file, so the signature is what is wrong with
    // it. It is entry 0 of the list, which the input I0 picks.
    WriteFile(in.file("bad.drv"), "KVX" + std::string(97, '\0'));
    // Puts the home directory and a slash in place of each "%". The expected messages go through
    // it as well, because the program prints full paths.
    auto in_home = [&in](const std::string& text) {
      std::string s;
      for (char ch : text) s += ch == '%' ? in.home() + "/" : std::string(1, ch);
      return s;
    };
    std::string before = ReadFile(in.editor());
    struct stat st0, st1;
    ASSERT_EQ(0, stat(in.editor().c_str(), &st0));
    RunResult r = in.Configure(in_home(c.input));
    EXPECT_EQ(1, r.status) << c.what;
    EXPECT_NE(std::string::npos, r.out.find(in_home(c.message))) << c.what << "\n" << r.out;
    ASSERT_EQ(0, stat(in.editor().c_str(), &st1));
    EXPECT_EQ(st0.st_ino, st1.st_ino) << c.what;
    EXPECT_EQ(st0.st_mtim.tv_nsec, st1.st_mtim.tv_nsec) << c.what;
    EXPECT_EQ(before, ReadFile(in.editor())) << c.what;
  }
}

TEST(ConfiguratorFlow, EndOfInputQuitsWithoutWriting) {
  Install in;
  std::string before = ReadFile(in.editor());
  // The Y is already given when the input ends, but S was never reached. The end of input
  // therefore counts as Q, and the pending change is dropped.
  RunResult r = in.Configure("G\nY");  // input ends inside the general options
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(before, ReadFile(in.editor()));
}

}  // namespace
}  // namespace kv::cfg::test
