/*
 * Runs the Super VGA identification against scratch directories holding small SUPER.VGA files and
 * checks the printed list, the prompts and the options left behind. Most tests go through one
 * helper that scripts the keys and collects both streams with the changed options. The last test
 * instead starts the real WHICHVGA program and looks at its output.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "cfg_support.h"
#include "configurator/super_vga.h"

namespace kv::cfg::test {
namespace {

struct Identified {
  std::string out, err;
  OptionsArea options;
};

// Both flags start at 1, so a test can see when the call clears one of them, and an Enter at the
// start question means yes. The mode registers keep their defaults, 0x0029 and 0x0000.
Identified Identify(const std::string& home, const std::string& keys, bool extended = false) {
  ScriptConsole sc(keys);
  Identified r{"", "", DefaultConfigAreas().Options};
  r.options.SuperVga = 1;
  r.options.MonoDisplay = 1;
  IdentifySuperVga(sc.con(), home, extended, r.options);
  r.out = sc.out();
  r.err = sc.err();
  return r;
}

// Covers a comment line, which is neither listed nor numbered, hexadecimal and decimal registers,
// and a line without numbers that is still offered as an entry.
const char kChips[] =
    "* comment\n"
    "0x4F02 0x0102  VESA\n"
    "41 9 decimal\n"
    "no numbers here\n";

TEST(SuperVga, ChooseAnEntry) {
  ScratchDir home;
  WriteFile(home / "SUPER.VGA", kChips);
  // Three entries take the numbers 0 to 2, so "None of above" becomes 3 and keeping the old
  // configuration 4, which is also the default. The key 0 picks the first chip set and each Y
  // answers one of the two questions after it.
  Identified r = Identify(home.path(), "0\nYY", true);
  EXPECT_NE(std::string::npos, r.out.find("List of Super VGA chip sets:\n\t 0. 0x4F02 0x0102  VESA\n"
                                          "\t 1. 41 9 decimal\n\t 2. no numbers here\n"
                                          "\t 3. ------------------ None of above.\n"
                                          "\t 4. 0x0029 0x0000 ==== Keep old configuration\n"))
      << r.out;
  EXPECT_EQ("Identify your Super VGA Chip set (0-  4) [  4]: 0\n", r.err);
  EXPECT_NE(std::string::npos, r.out.find("AX=0x4F02 BX=0x0102\n"));
  EXPECT_NE(std::string::npos, r.out.find("Do you want to start Super VGA 800x600 mode as default.[YES]? YES\n"
                                          "IT HAS BEEN FOUND THAT MOUSE WILL NOT HAVE CURSOR IN SVGA 800x600 MODE\n"
                                          "Is your mouse working under Super VGA 800x600 mode.....[ NO]? YES\n"));
  EXPECT_EQ(0x4F02, r.options.SvgaModeAx);
  EXPECT_EQ(0x0102, r.options.SvgaModeBx);
  EXPECT_EQ(1, r.options.SuperVga);
  EXPECT_EQ(1, r.options.SvgaMouse);
  EXPECT_EQ(0, r.options.MonoDisplay);

  Identified dec = Identify(home.path(), "1\n\n\n");
  EXPECT_EQ(41, dec.options.SvgaModeAx);
  // Decimal 41 equals the default 0x29, so it is this register, going from 0 to 9, that shows the
  // entry was applied.
  EXPECT_EQ(9, dec.options.SvgaModeBx);
  EXPECT_EQ(std::string::npos, dec.out.find("AX="));  // only in extended mode
  Identified none = Identify(home.path(), "2\n\n\n");  // a line without numbers keeps the registers
  EXPECT_EQ(0x29, none.options.SvgaModeAx);
}

TEST(SuperVga, KeepNoneAndOnlyComments) {
  ScratchDir home;
  // The last line has no newline and must still count as a comment. With no entries left, the two
  // fixed choices move down to 0 and 1.
  WriteFile(home / "SUPER.VGA", "* only\n* comments");
  Identified keep = Identify(home.path(), "\nN\n");
  EXPECT_NE(std::string::npos, keep.out.find("\t 0. ------------------ None of above.\n"
                                             "\t 1. 0x0029 0x0000 ==== Keep old configuration\n"));
  EXPECT_EQ("Identify your Super VGA Chip set (0-  1) [  1]: 1\n", keep.err);
  EXPECT_EQ(0x29, keep.options.SvgaModeAx);
  // Keeping the old configuration clears the mono flag even though starting in Super VGA is then
  // declined.
  EXPECT_EQ(0, keep.options.MonoDisplay);
  EXPECT_EQ(0, keep.options.SuperVga);  // answered no at the second question
  EXPECT_NE(std::string::npos, keep.out.find("IT HAS BEEN FOUND"));

  // "None of above" ends the dialogue at once: the mouse question never appears and the mono flag
  // stays as it was.
  Identified none = Identify(home.path(), "0\n");
  EXPECT_EQ(0, none.options.SuperVga);
  EXPECT_EQ(1, none.options.MonoDisplay);
  EXPECT_NE(std::string::npos,
            none.out.find("\a!!! Just Use VGA anyway. But you can add more cards in SUPER.VGA\n"));
  EXPECT_EQ(std::string::npos, none.out.find("IT HAS BEEN FOUND"));
}

TEST(SuperVga, ThirtyFirstChipSetIsIgnored) {
  ScratchDir home;
  std::string text;
  // The first number is the entry's index plus 100, so entry 29 reads 129. The list stops at 30
  // entries, which makes 30 the number of "None of above"; had the last chip set been kept, the
  // same key would have chosen it.
  for (int i = 0; i < 31; ++i) text += std::to_string(i + 100) + " 0 chip " + std::to_string(i) + "\n";
  WriteFile(home / "SUPER.VGA", text);
  Identified r = Identify(home.path(), "30\n\n\n");
  EXPECT_NE(std::string::npos, r.out.find("\t29. 129 0 chip 29\n"));
  EXPECT_EQ(std::string::npos, r.out.find("chip 30"));
  EXPECT_NE(std::string::npos, r.out.find("\t30. ------------------ None of above.\n"));
  EXPECT_EQ(0, r.options.SuperVga);
}

TEST(SuperVga, MissingDefinitionFile) {
  ScratchDir home;
  Identified r = Identify(home.path(), "");
  EXPECT_EQ("\a??? Super VGA definition file (SUPER.VGA) not found, Use VGA anyway.\n", r.out);
  EXPECT_EQ(0, r.options.SuperVga);
}

TEST(SuperVga, WhichVgaRunsWithoutAShell) {
  ScratchDir top;
  // A shell would split this path and run the part after ';'.
  std::string home = top / "odd home; touch SHELL_RAN";
  ASSERT_EQ(0, mkdir(home.c_str(), 0755));
  WriteFile(home + "/SUPER.VGA", "1 2 one\n");
  // The script writes its marker next to itself, found through $0, so the marker proves that the
  // program ran from the full path with its space and semicolon intact.
  WriteFile(home + "/WHICHVGA", "#!/bin/sh\necho ran > \"$(dirname \"$0\")/ran\"\n");
  chmod((home + "/WHICHVGA").c_str(), 0755);
  Identify(home, "\n\n\n");
  EXPECT_EQ("ran\n", ReadFile(home + "/ran"));
  struct stat st;
  EXPECT_NE(0, stat("SHELL_RAN", &st));
  EXPECT_NE(0, stat((top / "SHELL_RAN").c_str(), &st));
  // Without WHICHVGA the list is still offered.
  ScratchDir plain;
  // A missing WHICHVGA is reported but does not stop the dialogue: 0 still picks the entry and
  // sets the first register to 1.
  WriteFile(plain / "SUPER.VGA", "1 2 one\n");
  Identified r = Identify(plain.path(), "0\n\n\n");
  EXPECT_NE(std::string::npos, r.out.find("Can not run " + plain.path() + "/WHICHVGA\n"));
  EXPECT_EQ(1, r.options.SvgaModeAx);
}

TEST(SuperVga, ShippedWhichVgaSaysWhatItFinds) {
  RunResult r = RunWith(KV_WHICHVGA, {}, "");
  EXPECT_EQ(0, r.status);
  // Searching backwards from position 0 can only match at the very start, so this requires the
  // output to begin with the program's name.
  EXPECT_EQ(0u, r.out.rfind("WHICHVGA: ", 0)) << r.out;
  EXPECT_EQ('\n', r.out.back());
}

}  // namespace
}  // namespace kv::cfg::test
