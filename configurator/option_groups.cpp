/*
 * Runs the four series of questions that fill an OptionsArea. Each question offers the field's
 * present value, and the answer goes straight back into the field, so a series has no cancel that
 * would restore the earlier values. Number and Ask narrow the results of the prompt routines to
 * one-byte fields. The order of the questions matters: the two backgrounds shape the palette and
 * the limits for later colours, and the Super VGA and beep answers decide which questions follow.
 */
#include "configurator/option_groups.h"

#include <cstdio>

#include "configurator/prompts.h"
#include "configurator/super_vga.h"

namespace kv::cfg {

// Entries 1 to 7 use the low three bits alone, while 9 to 14 repeat the pattern of the entry eight
// below in both halves: entry 11 is 3 * 9 = 0x1B. ColourGroup depends on the first kind when it
// shifts a background's entry left by 3.
const uint8_t kStandardPalette[16] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 9, 0x12, 0x1B, 0x24, 0x2D, 0x36, 0xFF};

namespace {

// The cast loses nothing while maximum is at most 255; a wider setting has to call NumberPrompt
// itself, as the beep frequency does.
uint8_t Number(Console& con, const char* message, int minimum, int maximum, int current) {
  return static_cast<uint8_t>(NumberPrompt(con, message, minimum, maximum, current));
}

// The question serves as a printf format and needs exactly one %s, which receives the present
// answer as YES or NO.
uint8_t Ask(Console& con, const char* question, uint8_t current) {
  return static_cast<uint8_t>(AskYesNo(con, question, current));
}

// A row of 16 five-character cells showing each foreground colour on the
// background, the cell at column 40 in the colour given.
void SampleRow(Console& con, int row, int background, int cell40_colour) {
  for (int k = 0; k < 16; ++k) {
    char cell[8];
    std::snprintf(cell, sizeof cell, " %2d  ", k);
    // Sixteen cells of 5 columns fill columns 0 to 79, and column 40 belongs to k = 8. The
    // attribute holds the background above the low four bits, so background 1 with k = 4 gives 20.
    int col = 5 * k;
    con.PutText(row, col, cell, background * 16 + (col == 40 ? cell40_colour : k));
  }
}

}  // namespace

void ColourGroup(Console& con, OptionsArea& o) {
  con.ClearScreen();
  for (int i = 0; i < 8; ++i) {
    con.PutText(i, 0, std::to_string(i), 15);
    if (i > 0) con.PutBlocks(i, 2, 78, i);
  }
  // The rows are counted out: four questions take rows 8 to 11, seven take 14 to 20 between the
  // two samples, and three take 22 to 24. One more among the seven would write over the sample in
  // row 21.
  con.MoveCursor(8, 0);
  o.TextBackground = Number(con, "Enter background color for text editing screen.", 0, 7, o.TextBackground);
  o.BottomBackground = Number(con, "Enter background color for bottom input line...", 0, 7, o.BottomBackground);
  o.DarkBackground = Ask(con, "Do you want to use dark background color..............[%s]? ", o.DarkBackground);
  o.ReverseBlock = Ask(con, "Do you want to display marked block in reverse video..[%s]? ", o.ReverseBlock);

  uint8_t palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = kStandardPalette[i];
  if (o.DarkBackground) {
    // Moves the low three bits into the upper half, so entry 4 becomes 32. Both lines read the
    // constant table and not palette, so that equal backgrounds are shifted once: 1 becomes 8, not
    // 64.
    palette[o.TextBackground] = static_cast<uint8_t>(kStandardPalette[o.TextBackground] << 3);
    palette[o.BottomBackground] = static_cast<uint8_t>(kStandardPalette[o.BottomBackground] << 3);
  }
  // Loaded before the foreground questions, so that those colours are judged against the
  // backgrounds just chosen; ResetPalette takes it back at the end.
  con.LoadPalette(palette);

  SampleRow(con, 13, o.TextBackground, o.BottomBackground);
  con.MoveCursor(14, 0);
  o.TextColor = Number(con, "Enter color number for text editing screen...", 0, 15, o.TextColor);
  o.CursorColor = Number(con, "Enter color number for cursor ...............", 0, 15, o.CursorColor);
  o.SeparatorColor = Number(con, "Enter color number for separation line.......", 0, 15, o.SeparatorColor);
  o.QuickHelpColor = Number(con, "Enter color number for QuickHelp screen .....", 0, 15, o.QuickHelpColor);
  o.BlockColor = Number(con, "Enter color number for marked text block.....", 0, 15, o.BlockColor);
  o.MenuColor = Number(con, "Enter color number for menu (Reverse Video)..", 0, 15, o.MenuColor);
  o.MenuHighlightColor = Number(con, "Enter color number for hi-lighted menu item..", 0, 15, o.MenuHighlightColor);

  SampleRow(con, 21, o.BottomBackground, o.BottomBackground + 8);
  con.MoveCursor(22, 0);
  // On one background a message in that colour would vanish.
  int lowest = o.TextBackground != o.BottomBackground ? 1 : 0;
  o.BottomLineColor = Number(con, "Enter color number for bottom line ..........", lowest, 15, o.BottomLineColor);
  o.MessageColor = Number(con, "Enter color number for general message ......", lowest, 15, o.MessageColor);
  o.ErrorColor = Number(con, "Enter color number for ERROR message.........", lowest, 15, o.ErrorColor);
  con.ClearScreen();
  con.ResetPalette();
}

// A leading digit means a code, so 5 gives 5 and the character 5 has to be entered as 53. Reading
// stops at the first non-digit, and the remainder is taken at each step, so long input cannot
// overflow: 300 runs through 3, 30 and 44.
int SuffixCharAnswer(const std::string& line) {
  if (line.empty()) return 255;
  // Unsigned, so that a byte above 127 cannot become a negative code, which would pass the
  // caller's upper limit.
  unsigned char first = static_cast<unsigned char>(line[0]);
  if (first < '0' || first > '9') return first;
  int value = 0;
  for (size_t i = 0; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) value = (value * 10 + line[i] - '0') % 256;
  return value;
}

void GeneralGroup(Console& con, OptionsArea& o) {
  con.Out("\n\n");
  o.FontInRam = Ask(con, "Do you want to load some font into RAM (128K required)[%s]? ", o.FontInRam);
  o.StartFanTi = Ask(con, "Do you want to start with FanTi Chinese.............. [%s]? ", o.StartFanTi);
  o.StartInputMode = Ask(con, "Do you want to start with PinYin input mode.......... [%s]? ", o.StartInputMode);
  o.MakeBackup = Ask(con, "Do you want to create a backup file (.BAK)........... [%s]? ", o.MakeBackup);
  o.SaveBinary = Ask(con, "Do you want to save file in binary (Smaller size).... [%s]? ", o.SaveBinary);
  o.DynamicPinYinOrder = Ask(con, "Do you want to order PinYin table dynamically........ [%s]? ", o.DynamicPinYinOrder);
  o.AutoSaveDictionaries =
      Ask(con, "Do you want to save dictionaries automatically....... [%s]? ", o.AutoSaveDictionaries);
  o.StartPureChinese = Ask(con, "Do you want to start with pure Chinese input......... [%s]? ", o.StartPureChinese);
  o.ShowSpecialSymbols =
      Ask(con, "Do you want to display special symbol (EOL, Space)... [%s]? ", o.ShowSpecialSymbols);
  o.EolMarkChar = Number(con, "Enter ASCII code of end of line(EOL) mark....", 1, 255, o.EolMarkChar);
  con.Out("Enter char displayed after number at bottom line(0 for none)[%3d]: ", o.NumberSuffixChar);
  int suffix = SuffixCharAnswer(con.ReadLine());
  // An empty line arrives as 255 and so keeps the present character, as does any other result
  // above 160.
  if (suffix <= 160) o.NumberSuffixChar = static_cast<uint8_t>(suffix);
  o.RealLineNumbers = Ask(con, "Do you want to display the real line number(Slow).... [%s]? ", o.RealLineNumbers);
  o.ShowEofMark = Ask(con, "Do you want to display <*** End of File ***> mark.... [%s]? ", o.ShowEofMark);
  o.AskBackwardSearch = Ask(con, "Do you want to enter search string for SearchBackward.[%s]? ", o.AskBackwardSearch);
  o.BlinkingCursor = Ask(con, "Do you want to have a blinking cursor................ [%s]? ", o.BlinkingCursor);
  o.RestoreStartDir = Ask(con, "Should KAVORI restore the starting drive/dir on exit. [%s]? ", o.RestoreStartDir);
  o.ErrorBeep = Ask(con, "Do you want to have sound beep when error occurred... [%s]? ", o.ErrorBeep);
  // With the beep off the stored frequency is kept and offered again after a later yes.
  if (o.ErrorBeep) {
    o.BeepFrequency = static_cast<uint16_t>(
        NumberPrompt(con, "Enter sound frequency (Hz)..................", 1, 5000, o.BeepFrequency));
  }
  o.AutoSaveMinutes = Number(con, "Enter autosave interval in min. (0=no save)..", 0, 60, o.AutoSaveMinutes);
}

void VideoGroup(Console& con, const std::string& home, bool extended, OptionsArea& o) {
  con.Out("\n\n");
  o.SuperVga = Ask(con, "Is your monitor a Super VGA supporting 800x600x16.... [%s]? ", o.SuperVga);
  if (o.SuperVga) IdentifySuperVga(con, home, extended, o);
  // Tested afresh and not with else, so that the plain display questions are still asked if
  // IdentifySuperVga clears the flag. While it stays set, MonoDisplay and Vga25Lines keep their
  // old values.
  if (!o.SuperVga) {
    o.MonoDisplay = Ask(con, "Is your monitor a MonoEGA, MonoVGA/MCGA...............[%s]? ", o.MonoDisplay);
    o.Vga25Lines = Ask(con, "Do you want to use 25 lines if VGA screen installed...[%s]? ", o.Vga25Lines);
  }
  o.EnhancedKeyboard = Ask(con, "\nDo you want to test for presence of enhenced keyboard..[%s]? ", o.EnhancedKeyboard);
  o.KeyboardLayout = Number(con, "Keyboard(0-English 1-French 2-German 3-Swedish)", 0, 3, o.KeyboardLayout);
}

void PrinterGroup(Console& con, OptionsArea& o) {
  // Paper size and margins live in the driver record, the other answers beside it. Installing a
  // driver replaces the whole record, so the paper answers are lost then, while port, feeding and
  // line spacing stay.
  PrinterDriver& p = o.Printer;
  con.Out("\n\n");
  o.PrinterPort = Number(con, "Printer port (0=Lpt1  1=Lpt2  2=Lpt3  3=Lpt4)......", 0, 3, o.PrinterPort);
  o.DoubleStrike = Number(con, "Double strike for 9 pin printing (0=NO, 1=YES).....", 0, 1, o.DoubleStrike);
  o.ContinuousPaper = Number(con, "Paper feeding (0=Manual 1=Continuous)..............", 0, 1, o.ContinuousPaper);
  o.FormatCommands =
      Ask(con, "Should KAVORI interpret the '\\' formatting commands.........[%s]? ", o.FormatCommands);
  o.PrintPageNumbers =
      Ask(con, "Do you want to print page number............................[%s]? ", o.PrintPageNumbers);
  p.PaperLength = Number(con, "Default paper length in lines (1 line= 1/6 inch)..", 20, 90, p.PaperLength);
  // By the units in these questions 66 lines are 11 inches and a dot is 1/180 inch, so the 30 dots
  // allowed here amount to one whole line.
  o.PaperLengthAdjust =
      Number(con, "Paper length adjustment in dots(1 dot= 1/30 line)..", 0, 30, o.PaperLengthAdjust);
  p.TopMargin = Number(con, "Default top margin in lines (1 line= 1/6 inch).....", 2, 20, p.TopMargin);
  p.BottomMargin = Number(con, "Default bottom margin in lines (1 line= 1/6 inch)..", 2, 20, p.BottomMargin);
  p.PaperWidth = Number(con, "Paper width in number of Chinese chars............", 20, 70, p.PaperWidth);
  p.LeftMargin = Number(con, "Default left margin in number of Chinese chars.....", 0, 20, p.LeftMargin);
  p.RightMargin = Number(con, "Default right margin in number of Chinese chars....", 0, 20, p.RightMargin);
  o.LineSpacing = Number(con, "Default space between 2 lines(in dots).............", 0, 72, o.LineSpacing);
}

}  // namespace kv::cfg
