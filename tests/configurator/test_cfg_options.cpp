// The option groups, answered through standard input, and the bytes they
// leave in the editor copy's options area.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cfg_support.h"

namespace kv::cfg::test {
namespace {

// The first expected text that is not found in order in the transcript, or "".
std::string MissingInOrder(const std::string& transcript, const std::vector<std::string>& expected) {
  // Matching resumes right after the previous hit, so a text listed twice needs two separate
  // occurrences, and other output may lie between two hits. With "ab" and "b" expected in "abb",
  // the second search starts at 2 and still succeeds; in "ab" it fails and returns "b".
  size_t at = 0;
  for (const std::string& e : expected) {
    size_t found = transcript.find(e, at);
    if (found == std::string::npos) return e;
    at = found + e.size();
  }
  return "";
}

// Every question of the four groups, in order and byte for byte, on its own
// stream; Enter keeps every value, so the saved options equal the defaults.
TEST(OptionGroups, EveryQuestionInOrderAndEnterKeepsEveryValue) {
  Install in;
  // Each group letter is followed by exactly one Enter per question: 19 general, 14 colour, 5
  // video and 13 printer. The counts must follow the questions, because a surplus or missing Enter
  // shifts all later keys and the final S may then land in a prompt instead of the menu.
  RunResult r = in.Configure("G" + std::string(19, '\n') + "C" + std::string(14, '\n') + "V" + std::string(5, '\n') +
                             "P" + std::string(13, '\n') + "S");
  EXPECT_EQ(1, r.status);
  // Yes/no questions go to standard output and ranged numbers to standard error. The one number
  // asked on standard output is the character after the line number, whose echoed answer is left
  // out here. Since the streams are captured apart, order is checked within each stream but not
  // between them.
  const std::vector<std::string> out = {
      "\n\nDo you want to load some font into RAM (128K required)[YES]? YES\n",
      "Do you want to start with FanTi Chinese.............. [ NO]?  NO\n",
      "Do you want to start with PinYin input mode.......... [YES]? YES\n",
      "Do you want to create a backup file (.BAK)........... [YES]? YES\n",
      "Do you want to save file in binary (Smaller size).... [YES]? YES\n",
      "Do you want to order PinYin table dynamically........ [YES]? YES\n",
      "Do you want to save dictionaries automatically....... [YES]? YES\n",
      "Do you want to start with pure Chinese input......... [ NO]?  NO\n",
      "Do you want to display special symbol (EOL, Space)... [ NO]?  NO\n",
      "Enter char displayed after number at bottom line(0 for none)[ 32]: ",
      "Do you want to display the real line number(Slow).... [ NO]?  NO\n",
      "Do you want to display <*** End of File ***> mark.... [YES]? YES\n",
      "Do you want to enter search string for SearchBackward.[YES]? YES\n",
      "Do you want to have a blinking cursor................ [YES]? YES\n",
      "Should KAVORI restore the starting drive/dir on exit. [YES]? YES\n",
      "Do you want to have sound beep when error occurred... [YES]? YES\n",
      "Do you want to use dark background color..............[ NO]?  NO\n",
      "Do you want to display marked block in reverse video..[YES]? YES\n",
      "\n\nIs your monitor a Super VGA supporting 800x600x16.... [ NO]?  NO\n",
      "Is your monitor a MonoEGA, MonoVGA/MCGA...............[ NO]?  NO\n",
      "Do you want to use 25 lines if VGA screen installed...[YES]? YES\n",
      "\nDo you want to test for presence of enhenced keyboard..[YES]? YES\n",
      "\n\nShould KAVORI interpret the '\\' formatting commands.........[YES]? YES\n",
      "Do you want to print page number............................[YES]? YES\n",
  };
  // The bottom line, message and error colours start at 1 because the default backgrounds, 1 and
  // 4, differ. With equal backgrounds the lower limit becomes 0, which the Colours test covers.
  const std::vector<std::string> err = {
      "Enter ASCII code of end of line(EOL) mark.... (1-255) [ 20]: 20\n",
      "Enter sound frequency (Hz).................. (1-5000) [400]: 400\n",
      "Enter autosave interval in min. (0=no save).. (0- 60) [ 10]: 10\n",
      "Enter background color for text editing screen. (0-  7) [  1]: 1\n",
      "Enter background color for bottom input line... (0-  7) [  4]: 4\n",
      "Enter color number for text editing screen... (0- 15) [ 11]: 11\n",
      "Enter color number for cursor ............... (0- 15) [ 15]: 15\n",
      "Enter color number for separation line....... (0- 15) [  7]: 7\n",
      "Enter color number for QuickHelp screen ..... (0- 15) [ 10]: 10\n",
      "Enter color number for marked text block..... (0- 15) [  2]: 2\n",
      "Enter color number for menu (Reverse Video).. (0- 15) [ 15]: 15\n",
      "Enter color number for hi-lighted menu item.. (0- 15) [ 10]: 10\n",
      "Enter color number for bottom line .......... (1- 15) [ 15]: 15\n",
      "Enter color number for general message ...... (1- 15) [ 10]: 10\n",
      "Enter color number for ERROR message......... (1- 15) [ 14]: 14\n",
      "Keyboard(0-English 1-French 2-German 3-Swedish) (0-  3) [  0]: 0\n",
      "Printer port (0=Lpt1  1=Lpt2  2=Lpt3  3=Lpt4)...... (0-  3) [  0]: 0\n",
      "Double strike for 9 pin printing (0=NO, 1=YES)..... (0-  1) [  0]: 0\n",
      "Paper feeding (0=Manual 1=Continuous).............. (0-  1) [  1]: 1\n",
      "Default paper length in lines (1 line= 1/6 inch).. (20- 90) [ 70]: 70\n",
      "Paper length adjustment in dots(1 dot= 1/30 line).. (0- 30) [  0]: 0\n",
      "Default top margin in lines (1 line= 1/6 inch)..... (2- 20) [  6]: 6\n",
      "Default bottom margin in lines (1 line= 1/6 inch).. (2- 20) [  9]: 9\n",
      "Paper width in number of Chinese chars............ (20- 70) [ 60]: 60\n",
      "Default left margin in number of Chinese chars..... (0- 20) [ 10]: 10\n",
      "Default right margin in number of Chinese chars.... (0- 20) [ 10]: 10\n",
      "Default space between 2 lines(in dots)............. (0- 72) [ 12]: 12\n",
  };
  // The empty string means nothing was missing. On failure the assertion shows the first absent
  // prompt, followed by the whole captured stream.
  EXPECT_EQ("", MissingInOrder(r.out, out)) << r.out;
  EXPECT_EQ("", MissingInOrder(r.err, err)) << r.err;
  const OptionsArea defaults = DefaultConfigAreas().Options;
  OptionsArea o = in.Areas().Options;
  // Comparing the whole area rather than single fields also catches a change to an option that no
  // question covers.
  EXPECT_EQ(0, std::memcmp(&defaults, &o, sizeof o));
}

// The options copy is read once: a second group starts from what the first
// left, and both reach the file.
TEST(OptionGroups, LaterGroupsStartFromEarlierAnswers) {
  Install in;
  // In the first G, Enter keeps the font answer, Y turns FanTi on and 17 more Enters finish the 19
  // questions. The second G gets 19 Enters, so it can only repeat what it starts from. P3 and 12
  // Enters then answer the 13 printer questions.
  RunResult r = in.Configure("G\nY" + std::string(17, '\n') + "G" + std::string(19, '\n') + "P3\n" +
                             std::string(12, '\n') + "S");
  EXPECT_EQ(1, r.status);
  // Only the second pass can print this line. The first one shows the default in the brackets and
  // so prints [ NO]? YES.
  EXPECT_NE(std::string::npos, r.out.find("Do you want to start with FanTi Chinese.............. [YES]? YES\n"));
  OptionsArea o = in.Areas().Options;
  EXPECT_EQ(1, o.StartFanTi);
  EXPECT_EQ(3, o.PrinterPort);
}

TEST(OptionGroups, GeneralOptions) {
  Install in;
  // A yes/no answer is a single key without Enter, while numbers end with a newline. All the
  // answers differ from the defaults except the beep, which stays Y because N would skip the
  // frequency question and shift the keys after it.
  RunResult r = in.Configure("G" "N" "Y" "N" "N" "N" "N" "N" "Y" "Y" "17\n" "45\n" "Y" "N" "N" "N" "N" "Y" "1234\n"
                             "0\n" "S");
  EXPECT_EQ(1, r.status);
  OptionsArea o = in.Areas().Options;
  // The values are copied into plain ints, so one loop can compare them all and name the option
  // that failed.
  struct Field {
    const char* name;
    int value, expected;
  } fields[] = {
      {"FontInRam", o.FontInRam, 0},         {"StartFanTi", o.StartFanTi, 1},
      {"StartInputMode", o.StartInputMode, 0}, {"MakeBackup", o.MakeBackup, 0},
      {"SaveBinary", o.SaveBinary, 0},       {"DynamicPinYinOrder", o.DynamicPinYinOrder, 0},
      {"AutoSaveDictionaries", o.AutoSaveDictionaries, 0}, {"StartPureChinese", o.StartPureChinese, 1},
      {"ShowSpecialSymbols", o.ShowSpecialSymbols, 1}, {"EolMarkChar", o.EolMarkChar, 17},
      {"NumberSuffixChar", o.NumberSuffixChar, 45}, {"RealLineNumbers", o.RealLineNumbers, 1},
      {"ShowEofMark", o.ShowEofMark, 0},     {"AskBackwardSearch", o.AskBackwardSearch, 0},
      {"BlinkingCursor", o.BlinkingCursor, 0}, {"RestoreStartDir", o.RestoreStartDir, 0},
      {"ErrorBeep", o.ErrorBeep, 1},         {"BeepFrequency", o.BeepFrequency, 1234},
      {"AutoSaveMinutes", o.AutoSaveMinutes, 0},
  };
  for (const Field& f : fields) EXPECT_EQ(f.expected, f.value) << f.name;
  // The brackets hold the value before the question and the text after the question mark holds the
  // answer, so one line proves both. NO is padded to the width of YES, hence the two spaces.
  EXPECT_NE(std::string::npos,
            r.out.find("\n\nDo you want to load some font into RAM (128K required)[YES]?  NO\n"
                       "Do you want to start with FanTi Chinese.............. [ NO]? YES\n"));
  EXPECT_NE(std::string::npos, r.out.find("Enter char displayed after number at bottom line(0 for none)[ 32]: 45\n"));
  EXPECT_NE(std::string::npos, r.err.find("Enter ASCII code of end of line(EOL) mark.... (1-255) [ 20]: 17\n"));
  EXPECT_NE(std::string::npos, r.err.find("Enter sound frequency (Hz).................. (1-5000) [400]: 1234\n"));
  EXPECT_NE(std::string::npos, r.err.find("Enter autosave interval in min. (0=no save).. (0- 60) [ 10]: 0\n"));
}

TEST(OptionGroups, GeneralOptionsWithoutBeepSkipFrequency) {
  Install in;
  // Nine Enters pass the yes/no questions up to the special symbols and a tenth keeps the
  // end-of-line mark. Then 200 goes to the character after the line number, five Enters reach the
  // beep, N turns it off, and 5 is taken directly by the autosave interval because the frequency
  // is not asked.
  RunResult r = in.Configure("G" + std::string(9, '\n') + "\n" "200\n" + std::string(5, '\n') + "N" "5\n" "S");
  OptionsArea o = in.Areas().Options;
  EXPECT_EQ(0, o.ErrorBeep);
  // The stored frequency survives switching the beep off, so turning it on again later would offer
  // 400.
  EXPECT_EQ(400, o.BeepFrequency);
  EXPECT_EQ(5, o.AutoSaveMinutes);
  // The refused 200 does not bring the question back: the next Enter already answers the following
  // one, otherwise the later keys would not line up.
  EXPECT_EQ(32, o.NumberSuffixChar);  // above 160: kept
  EXPECT_EQ(std::string::npos, r.err.find("Enter sound frequency"));
}

TEST(OptionGroups, Colours) {
  Install in;
  // Fifteen answers serve fourteen questions. The 0 after the menu highlight colour 5 is refused
  // for the bottom line, which is asked again and takes 6, leaving 7 and 8 for the message and
  // error colours.
  RunResult r = in.Configure("C" "3\n" "5\n" "Y" "N" "12\n" "13\n" "1\n" "2\n" "3\n" "4\n" "5\n" "0\n" "6\n" "7\n"
                             "8\n" "S");
  EXPECT_EQ(1, r.status);
  OptionsArea o = in.Areas().Options;
  // Both arrays follow the order of the questions, so a failing index tells which question went
  // wrong. The loop bound must grow with them.
  int got[] = {o.TextBackground, o.BottomBackground, o.DarkBackground, o.ReverseBlock, o.TextColor,
               o.CursorColor,    o.SeparatorColor,   o.QuickHelpColor, o.BlockColor,  o.MenuColor,
               o.MenuHighlightColor, o.BottomLineColor, o.MessageColor, o.ErrorColor};
  int want[] = {3, 5, 1, 0, 12, 13, 1, 2, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(want[i], got[i]) << i;
  // The two backgrounds differ, so 0 is refused for the bottom-line colours.
  EXPECT_NE(std::string::npos, r.err.find("Enter color number for bottom line .......... (1- 15) [ 15]: 0\b\b\b\b\b"
                                          "     \rEnter color number for bottom line .......... (1- 15) [ 15]: 6\n"));
  EXPECT_NE(std::string::npos, r.err.find("Enter background color for text editing screen. (0-  7) [  1]: 3\n"));
  EXPECT_EQ(std::string::npos, r.out.find('\x1b')) << "no screen codes when the output is no terminal";

  // This run starts from the file saved above. Both backgrounds become 2, nine Enters keep
  // everything up to the menu highlight colour, and 0 is now accepted for the bottom line. The 6
  // in the brackets is the answer stored by the first run.
  RunResult same = in.Configure("C" "2\n" "2\n" + std::string(9, '\n') + "0\n\n\n" "S");
  EXPECT_NE(std::string::npos, same.err.find("Enter color number for bottom line .......... (0- 15) [  6]: 0\n"));
  EXPECT_EQ(0, in.Areas().Options.BottomLineColor);
}

TEST(OptionGroups, VideoAndKeyboard) {
  Install in;
  // N declines Super VGA, so the monitor and 25-line questions are asked and get Y and N. The last
  // N refuses the keyboard test and 2 picks the layout. Later runs in this test build on these
  // saved values.
  RunResult r = in.Configure("V" "N" "Y" "N" "N" "2\n" "S");
  OptionsArea o = in.Areas().Options;
  EXPECT_EQ(0, o.SuperVga);
  EXPECT_EQ(1, o.MonoDisplay);
  EXPECT_EQ(0, o.Vga25Lines);
  EXPECT_EQ(0, o.EnhancedKeyboard);
  EXPECT_EQ(2, o.KeyboardLayout);
  EXPECT_NE(std::string::npos, r.out.find("\nDo you want to test for presence of enhenced keyboard..[YES]?  NO\n"));
  EXPECT_NE(std::string::npos, r.err.find("Keyboard(0-English 1-French 2-German 3-Swedish) (0-  3) [  0]: 2\n"));

  // Super VGA without SUPER.VGA: back to VGA, and the VGA questions follow.
  RunResult missing = in.Configure("V" "Y" "\n\n\n\n" "S");
  EXPECT_NE(std::string::npos, missing.out.find("\a??? Super VGA definition file (SUPER.VGA) not found"));
  EXPECT_NE(std::string::npos, missing.out.find("Is your monitor a MonoEGA"));
  EXPECT_EQ(0, in.Areas().Options.SuperVga);

  in.AddShipped("SUPER.VGA");
  in.AddShipped("WHICHVGA");
  // Y opens the chip set list, 0 picks the first entry, Y makes the mode the default and N answers
  // the mouse question. Only two Enters follow, for the keyboard test and layout, because the
  // monitor questions are skipped.
  RunResult svga = in.Configure("V" "Y" "0\n" "Y" "N" "\n\n" "S", {"-X", in.editor()});
  EXPECT_NE(std::string::npos, svga.out.find("WHICHVGA: "));
  EXPECT_NE(std::string::npos, svga.out.find("\t 0. 0x4F02 0x0102  VESA"));
  EXPECT_NE(std::string::npos, svga.out.find("AX=0x4F02 BX=0x0102\n"));
  EXPECT_EQ(std::string::npos, svga.out.find("Is your monitor a MonoEGA"));
  o = in.Areas().Options;
  EXPECT_EQ(1, o.SuperVga);
  EXPECT_EQ(0, o.SvgaMouse);
  // The first run had stored 1 here. Accepting Super VGA clears it without asking the monitor
  // question.
  EXPECT_EQ(0, o.MonoDisplay);
  EXPECT_EQ(0x4F02, o.SvgaModeAx);
  EXPECT_EQ(0x0102, o.SvgaModeBx);

  // Keeping the registers but not starting in Super VGA: the VGA questions follow.
  RunResult no = in.Configure("V" "Y" "\n" "N" "N" "Y" "N" "\n\n" "S");
  EXPECT_NE(std::string::npos, no.out.find("Is your mouse working under Super VGA 800x600 mode.....[ NO]?  NO\n"
                                           "Is your monitor a MonoEGA, MonoVGA/MCGA...............[ NO]? YES\n"
                                           "Do you want to use 25 lines if VGA screen installed...[ NO]?  NO\n"))
      << no.out;
  o = in.Areas().Options;
  EXPECT_EQ(0, o.SuperVga);
  EXPECT_EQ(1, o.MonoDisplay);
  // Declining the mode clears only the start flag; the register values chosen in the previous run
  // stay in the file.
  EXPECT_EQ(0x4F02, o.SvgaModeAx);
  EXPECT_EQ(0x0102, o.SvgaModeBx);
}

TEST(OptionGroups, PrinterSettingsAndDrivers) {
  Install in;
  RunResult r = in.Configure("P" "2\n" "1\n" "0\n" "N" "N" "80\n" "15\n" "3\n" "4\n" "65\n" "12\n" "8\n" "36\n" "S");
  EXPECT_EQ(1, r.status);
  OptionsArea o = in.Areas().Options;
  // Listed in the order of the questions. The paper length, margins and width lie in the nested
  // Printer record, while the length adjustment and line spacing are kept outside it, which
  // decides what a driver can replace below.
  int got[] = {o.PrinterPort, o.DoubleStrike, o.ContinuousPaper, o.FormatCommands, o.PrintPageNumbers,
               o.Printer.PaperLength, o.PaperLengthAdjust, o.Printer.TopMargin, o.Printer.BottomMargin,
               o.Printer.PaperWidth, o.Printer.LeftMargin, o.Printer.RightMargin, o.LineSpacing};
  int want[] = {2, 1, 0, 0, 0, 80, 15, 3, 4, 65, 12, 8, 36};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(want[i], got[i]) << i;
  EXPECT_NE(std::string::npos,
            r.out.find("Should KAVORI interpret the '\\' formatting commands.........[YES]?  NO\n"));

  // Installing a driver replaces the geometry set above with the driver's.
  for (const char* f : {"EPSON9.drv", "EPSON24.drv", "LASERJET.drv", "DESKJET.drv"}) in.AddShipped(f);
  // The four drivers are numbered from 0, and the numbers checked here fit an order by name rather
  // than the order of copying: EPSON9 is 2 and LASERJET is 3.
  RunResult i = in.Configure("I" "3\n" "S");
  EXPECT_NE(std::string::npos, i.out.find("\t 2. EPSON9.drv      - EPSON 9p & Compat's \n"));
  EXPECT_NE(std::string::npos, i.err.find("Enter printer driver number  (0-  3) [  2]: 3\n")) << i.err;
  EXPECT_NE(std::string::npos, i.out.find("Now installing printer driver: LASERJET.drv - HP LaserJet\n"));
  o = in.Areas().Options;
  std::string laserjet = ReadFile(in.file("LASERJET.drv"));
  // The record starts 4 bytes into the driver file and must reach the options area byte for byte.
  // The 80 lines and margins typed above are gone after this.
  EXPECT_EQ(0, std::memcmp(&o.Printer, laserjet.data() + 4, sizeof o.Printer));
  EXPECT_EQ(2, o.PrinterPort);  // Settings outside the record stay
}

TEST(OptionGroups, FailedInstallLeavesNoTrace) {
  Install in;
  std::string before = ReadFile(in.editor());
  RunResult r = in.Configure("IS");
  EXPECT_NE(std::string::npos, r.out.find("\nNo printer driver available (Copy *.DRV to directory: " + in.home()));
  EXPECT_EQ(before, ReadFile(in.editor()));
}

}  // namespace
}  // namespace kv::cfg::test
