// The three configuration areas that the editor carries in its executable and
// the configurator rewrites in place: their byte layouts and their defaults.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/commands.h"
#include "common/key_names.h"
#include "common/macro_codes.h"
#include "common_texts.h"

namespace kv {

// Describes 3000 bytes of configuration as plain structs whose memory image is the stored format,
// and builds their default contents in constexpr functions. Options, keys with macros, and help
// text follow one another, each opening with a four-byte marker. The static_asserts pin sizes and
// offsets, so a changed field fails to compile instead of shifting stored data. DefaultConfigAreas
// joins the three defaults; for the keys, binding names become KeyMap indices through
// BindingIndex, and macros are written into a shared buffer at three times their number. The
// two-byte fields are stored as the processor holds them, hence this check.
static_assert(std::endian::native == std::endian::little, "the areas hold little-endian numbers");

// The locating scan starts here in the file; the areas lie at or after it.
inline constexpr long kAreaScanStart = 75000;
// Written into OptionsArea::SettingsVersion by the defaults, right behind the marker.
inline constexpr uint16_t kSettingsVersion = 211;

// Built from single bytes and byte arrays alone, so the compiler adds no padding and the 96 bytes
// can sit at any offset; OptionsArea puts them at 114.
struct PrinterDriver {
  char DriverName[20];
  uint8_t PrinterKind;  // 0 9-pin, 1 24-pin, 2 HP page printer
  uint8_t PaperWidth;
  uint8_t LeftMargin;
  uint8_t RightMargin;
  char InitString[4];
  // SetupLength tells how many of these nine bytes count; the default uses three.
  uint8_t SetupBytes[9];
  uint8_t SetupLength;
  char LineFeedFormat[8];
  char GraphicsFormat[10];
  char RowDataFormat[8];
  char GraphicsEnd[6];
  char ColumnFormat[8];
  char RowFormat[8];
  char PageEject[6];
  uint8_t PaperLength;
  uint8_t TopMargin;
  uint8_t BottomMargin;
  uint8_t DriverVariant;
};

// The two-byte fields lie at the even offsets 4, 78, 110 and 112, so no hidden padding arises.
// Keep it so when changing fields: take space from a Reserved member rather than inserting bytes,
// or everything behind moves.
struct OptionsArea {
  char Marker[4];
  uint16_t SettingsVersion;
  uint8_t Reserved6[50];
  uint8_t ReverseBlock;
  uint8_t MenuColor;
  uint8_t MenuHighlightColor;
  uint8_t TextBackground;
  uint8_t BottomBackground;
  uint8_t ErrorColor;
  uint8_t MessageColor;
  uint8_t TextColor;
  uint8_t QuickHelpColor;
  uint8_t SeparatorColor;
  uint8_t BlockColor;
  uint8_t BottomLineColor;
  uint8_t CursorColor;
  uint8_t StartInputMode;
  uint8_t MakeBackup;
  uint8_t StartFanTi;
  uint8_t SaveBinary;
  uint8_t DynamicPinYinOrder;
  uint8_t StartPureChinese;
  uint8_t Vga25Lines;
  uint8_t ErrorBeep;
  uint8_t Reserved77;
  uint16_t BeepFrequency;
  uint8_t AutoSaveDictionaries;
  uint8_t ShowEofMark;
  uint8_t Reserved82[5];
  uint8_t ShowSpecialSymbols;
  uint8_t EolMarkChar;
  uint8_t ContinuousPaper;
  uint8_t DoubleStrike;
  uint8_t FormatCommands;
  uint8_t PrinterPort;
  uint8_t LineSpacing;
  uint8_t PrintPageNumbers;
  uint8_t RealLineNumbers;
  uint8_t AskBackwardSearch;
  uint8_t DarkBackground;
  uint8_t AutoSaveMinutes;
  uint8_t BlinkingCursor;
  uint8_t EnhancedKeyboard;
  uint8_t PaperLengthAdjust;
  uint8_t NumberSuffixChar;
  uint8_t KeyboardLayout;
  uint8_t RestoreStartDir;
  uint8_t FontInRam;
  uint8_t SuperVga;
  uint8_t SvgaMouse;
  uint8_t MonoDisplay;
  uint8_t Reserved109;
  // Reserved109 in front of this field brings it to the even offset 110; without it the compiler
  // would insert an unnamed byte there.
  uint16_t SvgaModeAx;
  uint16_t SvgaModeBx;
  PrinterDriver Printer;
};

// Entries 0..31 serve key codes below 0x20, 32..127 the keys typed after MetaKey, 128..303 the
// codes from 0x7F on, and 304..321 the codes from 0x140 on.
inline constexpr int kKeyMapSize = 322;
// The Meta entries fill the gap that printable ASCII leaves in the map, since those characters
// have no entry of their own: 32 + 96 = 128, where the next group begins.
inline constexpr int kMetaMapBase = 32;
inline constexpr int kMetaMapSize = 96;

// The key map and the macros it refers to, kept in one area because a KeyMap byte may be a macro
// number that is meaningful only with this MacroBuffer.
struct KeysArea {
  char Marker[4];
  uint8_t KeyMap[kKeyMapSize];
  // Position of the last macro's terminating zero in the defaults, not a count of bytes.
  uint16_t MacroUsed;
  uint16_t MacroPlayStart;
  // Macro n starts at byte 3 * n. A macro longer than three bytes runs over the starts of the
  // following numbers, which then cannot be used for others.
  uint8_t MacroBuffer[macro::kBufferSize];
};

inline constexpr int kHelpLines = 24;
inline constexpr int kHelpLineWidth = 80;

// Each line takes 81 bytes, 80 of text and a NUL, so the area has 4 + 24 * 81 = 1948 bytes.
struct HelpArea {
  char Marker[4];
  char Lines[kHelpLines][kHelpLineWidth + 1];
};

// The order of the members is the order in memory: 210 + 842 + 1948 = 3000 bytes without gaps, as
// all three sizes are even.
struct ConfigAreas {
  OptionsArea Options;
  KeysArea Keys;
  HelpArea Help;
};

// The name, the formats and the single bytes must add up to this; growing one array means
// shrinking another.
static_assert(sizeof(PrinterDriver) == 96);
static_assert(offsetof(PrinterDriver, PrinterKind) == 20 && offsetof(PrinterDriver, PaperWidth) == 21 &&
              offsetof(PrinterDriver, LeftMargin) == 22 && offsetof(PrinterDriver, RightMargin) == 23 &&
              offsetof(PrinterDriver, InitString) == 24 && offsetof(PrinterDriver, SetupBytes) == 28 &&
              offsetof(PrinterDriver, SetupLength) == 37 && offsetof(PrinterDriver, LineFeedFormat) == 38 &&
              offsetof(PrinterDriver, GraphicsFormat) == 46 && offsetof(PrinterDriver, RowDataFormat) == 56 &&
              offsetof(PrinterDriver, GraphicsEnd) == 64 && offsetof(PrinterDriver, ColumnFormat) == 70 &&
              offsetof(PrinterDriver, RowFormat) == 78 && offsetof(PrinterDriver, PageEject) == 86 &&
              offsetof(PrinterDriver, PaperLength) == 92 && offsetof(PrinterDriver, TopMargin) == 93 &&
              offsetof(PrinterDriver, BottomMargin) == 94 && offsetof(PrinterDriver, DriverVariant) == 95);

static_assert(sizeof(OptionsArea) == 210);
static_assert(offsetof(OptionsArea, SettingsVersion) == 4 && offsetof(OptionsArea, Reserved6) == 6);
// The number in a Reserved name is its offset, as in Reserved82 at 82, which helps to find one's
// place when a line here fails.
static_assert(offsetof(OptionsArea, ReverseBlock) == 56 && offsetof(OptionsArea, MenuColor) == 57 &&
              offsetof(OptionsArea, MenuHighlightColor) == 58 && offsetof(OptionsArea, TextBackground) == 59 &&
              offsetof(OptionsArea, BottomBackground) == 60 && offsetof(OptionsArea, ErrorColor) == 61 &&
              offsetof(OptionsArea, MessageColor) == 62 && offsetof(OptionsArea, TextColor) == 63 &&
              offsetof(OptionsArea, QuickHelpColor) == 64 && offsetof(OptionsArea, SeparatorColor) == 65 &&
              offsetof(OptionsArea, BlockColor) == 66 && offsetof(OptionsArea, BottomLineColor) == 67 &&
              offsetof(OptionsArea, CursorColor) == 68 && offsetof(OptionsArea, StartInputMode) == 69 &&
              offsetof(OptionsArea, MakeBackup) == 70 && offsetof(OptionsArea, StartFanTi) == 71 &&
              offsetof(OptionsArea, SaveBinary) == 72 && offsetof(OptionsArea, DynamicPinYinOrder) == 73 &&
              offsetof(OptionsArea, StartPureChinese) == 74 && offsetof(OptionsArea, Vga25Lines) == 75 &&
              offsetof(OptionsArea, ErrorBeep) == 76 && offsetof(OptionsArea, Reserved77) == 77 &&
              offsetof(OptionsArea, BeepFrequency) == 78 && offsetof(OptionsArea, AutoSaveDictionaries) == 80 &&
              offsetof(OptionsArea, ShowEofMark) == 81 && offsetof(OptionsArea, Reserved82) == 82 &&
              offsetof(OptionsArea, ShowSpecialSymbols) == 87 && offsetof(OptionsArea, EolMarkChar) == 88 &&
              offsetof(OptionsArea, ContinuousPaper) == 89 && offsetof(OptionsArea, DoubleStrike) == 90 &&
              offsetof(OptionsArea, FormatCommands) == 91 && offsetof(OptionsArea, PrinterPort) == 92 &&
              offsetof(OptionsArea, LineSpacing) == 93 && offsetof(OptionsArea, PrintPageNumbers) == 94 &&
              offsetof(OptionsArea, RealLineNumbers) == 95 && offsetof(OptionsArea, AskBackwardSearch) == 96 &&
              offsetof(OptionsArea, DarkBackground) == 97 && offsetof(OptionsArea, AutoSaveMinutes) == 98 &&
              offsetof(OptionsArea, BlinkingCursor) == 99 && offsetof(OptionsArea, EnhancedKeyboard) == 100 &&
              offsetof(OptionsArea, PaperLengthAdjust) == 101 && offsetof(OptionsArea, NumberSuffixChar) == 102 &&
              offsetof(OptionsArea, KeyboardLayout) == 103 && offsetof(OptionsArea, RestoreStartDir) == 104 &&
              offsetof(OptionsArea, FontInRam) == 105 && offsetof(OptionsArea, SuperVga) == 106 &&
              offsetof(OptionsArea, SvgaMouse) == 107 && offsetof(OptionsArea, MonoDisplay) == 108 &&
              offsetof(OptionsArea, Reserved109) == 109 && offsetof(OptionsArea, SvgaModeAx) == 110 &&
              offsetof(OptionsArea, SvgaModeBx) == 112 && offsetof(OptionsArea, Printer) == 114);

static_assert(sizeof(KeysArea) == 842);
static_assert(offsetof(KeysArea, KeyMap) == 4 && offsetof(KeysArea, MacroUsed) == 326 &&
              offsetof(KeysArea, MacroPlayStart) == 328 && offsetof(KeysArea, MacroBuffer) == 330);

static_assert(sizeof(HelpArea) == 1948);
static_assert(offsetof(HelpArea, Lines) == 4);

// The sum of the two earlier sizes, 210 + 842, gives 1052 for Help; a failure here alone would
// mean padding between areas.
static_assert(offsetof(ConfigAreas, Keys) == 210 && offsetof(ConfigAreas, Help) == 1052 &&
              sizeof(ConfigAreas) == 3000);

// KeyMap entry of a KeyCode, or -1 for codes without one (printable ASCII,
// 303..319, above 337).
constexpr int KeyMapIndex(int key_code) {
  // Control codes are their own index. A negative code, as from a failed name lookup, passes all
  // three tests and ends at -1.
  if (key_code >= 0 && key_code < 0x20) return key_code;
  // Shifted up by one so that 0x7F lands on 128, directly behind the Meta entries; the last code,
  // 0x12E or 302, gets 303.
  if (key_code >= 0x7F && key_code <= 0x12E) return key_code + 1;
  // Closes the gap in the codes: 0x140 becomes 304, following 303, and 0x151 becomes 321, the last
  // entry of the map.
  if (key_code >= 0x140 && key_code <= 0x151) return key_code - 0x10;
  return -1;
}

// KeyMap entry for the (upper-cased) character typed after MetaKey, or -1.
constexpr int MetaMapIndex(int upper_char) {
  // The range ends at 95, so lower-case letters fall outside it and callers must convert first:
  // 'E' is 69 and gives 101, while 'e' is 101 and gives -1. A GB2312 byte gives -1 whether char is
  // signed or not.
  return upper_char >= 0 && upper_char < kMetaMapSize ? kMetaMapBase + upper_char : -1;
}

namespace detail {

// Writes no terminator and checks no size. The caller must pass text that fits, and where a NUL is
// needed the destination must already hold zeros.
constexpr void CopyText(char* dst, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) dst[i] = text[i];
}

// Takes exactly three letters; the fourth byte is the NUL.
constexpr void SetMarker(char* dst, std::string_view letters) {
  CopyText(dst, letters);
  dst[3] = '\0';
}

// Starts from all zeros, so the formats not set here, among them RowDataFormat and PageEject, stay
// empty strings and the copied texts end in a NUL.
constexpr PrinterDriver DefaultPrinterDriver() {
  PrinterDriver p{};
  // These 19 characters leave one byte of the 20 for the NUL, so a longer name would need
  // checking.
  CopyText(p.DriverName, "EPSON 9p & Compat's");
  p.PrinterKind = 0;
  p.PaperWidth = 60;
  p.LeftMargin = 10;
  p.RightMargin = 10;
  CopyText(p.InitString, "\x1b@");
  p.SetupBytes[0] = 0x1B;
  p.SetupBytes[1] = 'x';
  p.SetupBytes[2] = 0x01;
  // Must match the number of SetupBytes assigned above.
  p.SetupLength = 3;
  // The literal is split because a hex escape takes as many hex digits as follow: joined, "\x1b3"
  // would be one escape instead of ESC and the digit 3.
  CopyText(p.LineFeedFormat, "\x1b" "3%c\r\n");
  CopyText(p.GraphicsFormat, "\x1b*\x01%c%c");
  p.PaperLength = 70;
  p.TopMargin = 6;
  p.BottomMargin = 9;
  p.DriverVariant = 0;
  return p;
}

// The zero initialization also clears the Reserved bytes, so the image is the same on each build;
// the values set to 0 below are spelled out for the reader.
constexpr OptionsArea DefaultOptionsArea() {
  OptionsArea o{};
  SetMarker(o.Marker, "OPT");
  o.SettingsVersion = kSettingsVersion;
  o.ReverseBlock = 1;
  o.MenuColor = 15;
  o.MenuHighlightColor = 10;
  o.TextBackground = 1;
  o.BottomBackground = 4;
  o.ErrorColor = 14;
  o.MessageColor = 10;
  o.TextColor = 11;
  o.QuickHelpColor = 10;
  o.SeparatorColor = 7;
  o.BlockColor = 2;
  o.BottomLineColor = 15;
  o.CursorColor = 15;
  o.StartInputMode = 1;
  o.MakeBackup = 1;
  o.StartFanTi = 0;
  o.SaveBinary = 1;
  o.DynamicPinYinOrder = 1;
  o.StartPureChinese = 0;
  o.Vga25Lines = 1;
  o.ErrorBeep = 1;
  o.BeepFrequency = 400;
  o.AutoSaveDictionaries = 1;
  o.ShowEofMark = 1;
  o.ShowSpecialSymbols = 0;
  o.EolMarkChar = 20;
  o.ContinuousPaper = 1;
  o.DoubleStrike = 0;
  o.FormatCommands = 1;
  o.PrinterPort = 0;
  o.LineSpacing = 12;
  o.PrintPageNumbers = 1;
  o.RealLineNumbers = 0;
  o.AskBackwardSearch = 1;
  o.DarkBackground = 0;
  o.AutoSaveMinutes = 10;
  o.BlinkingCursor = 1;
  o.EnhancedKeyboard = 1;
  o.PaperLengthAdjust = 0;
  o.NumberSuffixChar = 32;
  o.KeyboardLayout = 0;
  o.RestoreStartDir = 1;
  o.FontInRam = 1;
  o.SuperVga = 0;
  o.SvgaMouse = 0;
  o.MonoDisplay = 0;
  o.SvgaModeAx = 0x0029;
  o.SvgaModeBx = 0;
  o.Printer = DefaultPrinterDriver();
  return o;
}

// One row of the default key map. Macro numbers here run from 5 to 45 and stay below the codes,
// which start at 0x80 apart from Nothing, so one byte can tell them apart.
struct Binding {
  const char* Key;  // key file name; "Meta+X" binds the MetaMap entry of X or of a ^ key
  uint8_t Value;    // CommandCode, text code or macro number
};

// The default key bindings, in the key file's own names.
inline constexpr Binding kDefaultBindings[] = {
    {"^A", cmd::ScrollUp}, {"^B", cmd::SearchBackward}, {"^D", cmd::EndScreen}, {"^E", cmd::DelToEndLine},
    {"^F", cmd::SearchForward}, {"^G", cmd::GotoBlock}, {"^J", cmd::DelToBegLine}, {"^K", cmd::DelToEndLine},
    {"^L", cmd::DupLine}, {"^N", 22}, {"^P", cmd::Print}, {"^S", cmd::Search}, {"^T", cmd::TimeDate},
    {"^U", cmd::BegScreen}, {"^V", 33}, {"^W", cmd::Copy}, {"^X", cmd::MetaKey}, {"^Y", cmd::Paste},
    {"^Z", cmd::ScrollDown}, {"#ESC", cmd::Escape}, {"@BS", cmd::Undo}, {"^R", cmd::Redo},
    {"Meta+^L", 27}, {"Meta+^M", 31}, {"Meta+^N", 13}, {"Meta+^P", 10}, {"Meta+^R", cmd::RepeatCmd},
    {"Meta+^S", cmd::SaveFile}, {"Meta+^V", cmd::EditFile}, {"Meta+^W", cmd::SaveAs}, {"Meta+^Z", cmd::QuitFile},
    {"Meta+E", cmd::MacroExec}, {"Meta+Q", 37}, {"Meta+R", cmd::MacroRec}, {"Meta+S", cmd::ReadMacro},
    {"Meta+W", cmd::SaveMacro},
    {"^BS", cmd::DelLine}, {"BS", cmd::TextBackspace}, {"TAB", cmd::TabRight}, {"ENTER", cmd::Enter},
    {"GREYENTER", cmd::HardReturn}, {"#ENTER", cmd::HardReturn}, {"GREY+", cmd::Copy}, {"GREY-", cmd::DelBlock},
    {"GREY*", cmd::Paste}, {"INS", cmd::UnDelLine}, {"DEL", cmd::DelChar},
    {"HOME", cmd::BegLine}, {"END", cmd::EndLine}, {"UP", cmd::CursorUp}, {"DOWN", cmd::CursorDown},
    {"LEFT", cmd::CursorLeft}, {"RIGHT", cmd::CursorRight}, {"PGUP", cmd::PageUp}, {"PGDN", cmd::PageDown},
    {"^LEFT", cmd::WordLeft}, {"^RIGHT", cmd::WordRight}, {"^HOME", cmd::BegFile}, {"^END", cmd::EndFile},
    {"^UP", cmd::BegScreen}, {"^DOWN", cmd::EndScreen}, {"@UP", cmd::ScrollUp}, {"@DOWN", cmd::ScrollDown},
    {"#UP", 5}, {"#DOWN", 6}, {"#LEFT", 7}, {"#RIGHT", 8},
    {"#HOME", cmd::Nothing}, {"#END", cmd::Nothing}, {"#PGUP", cmd::Nothing}, {"#PGDN", cmd::Nothing},
    {"#KEYPAD5", cmd::Nothing}, {"#INS", cmd::Nothing}, {"#DEL", cmd::Nothing}, {"#BS", cmd::Nothing},
    {"#GREYENTER", cmd::Nothing}, {"#GREY+", cmd::Nothing}, {"#GREY-", cmd::Nothing}, {"#GREY*", cmd::Nothing},
    {"#GREY/", cmd::Nothing},
    {"@B", cmd::MarkBlock}, {"@C", cmd::CopyBlock}, {"@D", cmd::DelBlock}, {"@L", cmd::MarkLine},
    {"@M", cmd::MoveBlock}, {"@U", cmd::UnMarkBlock}, {"@W", cmd::SaveBlock}, {"@X", cmd::LianXiang},
    {"@Y", cmd::UnDelBlock}, {"@Z", cmd::GetCode}, {"@ ", cmd::TextComma}, {"@.", cmd::TextPeriod},
    {"F1", cmd::QuickHelp}, {"F2", cmd::SaveFile}, {"F3", cmd::QuitFile}, {"F4", cmd::File},
    {"F5", cmd::Search}, {"F6", cmd::SearchReplace}, {"F7", cmd::RenameFile}, {"F8", cmd::EditFile},
    {"F9", cmd::UnDelLine}, {"F10", cmd::NextFile}, {"F11", cmd::MacroRec}, {"F12", cmd::MacroExec},
    {"#F1", cmd::Menu}, {"#F2", cmd::HzSaveFile}, {"#F3", cmd::HzDecode}, {"#F4", cmd::HzEditFile},
    {"#F5", cmd::PcxSaveFile}, {"#F6", cmd::ZwSaveFile}, {"#F7", cmd::ZwDecode}, {"#F8", cmd::ZwEditFile},
    {"#F9", cmd::Keyboard}, {"#F10", cmd::FileList}, {"#F11", 43}, {"#F12", 44},
    {"^F1", cmd::FileStatus}, {"^F2", cmd::SaveDic}, {"^F3", cmd::QuitAll}, {"^F4", cmd::SaveAll},
    {"^F5", cmd::WordCount}, {"^F6", cmd::GotoLine}, {"^F7", cmd::SaveAs}, {"^F8", cmd::AddLX},
    {"^F9", cmd::ToggleEOL}, {"^F10", cmd::SwitchCCLIB}, {"^F11", cmd::RepeatCmd}, {"^F12", cmd::OutCode},
    {"@F1", 45}, {"@F2", cmd::EXinput}, {"@F3", cmd::QWinput}, {"@F4", cmd::GBinput},
    {"@F5", cmd::PYinput}, {"@F6", cmd::ASCinput}, {"@F7", cmd::ZYinput}, {"@F8", cmd::DelLX},
    {"@F9", cmd::PureChinese}, {"@F10", cmd::PrevFile}, {"@F11", cmd::SaveMacro}, {"@F12", cmd::ReadMacro},
    {"M_LEFT", cmd::Nothing}, {"M_RIGHT", cmd::MarkBlock}, {"M_LR", cmd::UnMarkBlock}, {"M_LL", cmd::GetCode},
    {"M_RR", cmd::MarkLine}, {"M_MID", cmd::MarkLine}, {"M_MM", cmd::QuickHelp},
};

// KeyMap index of a binding's key name, -1 when it names nothing.
constexpr int BindingIndex(std::string_view key) {
  // The length test lets the bare text "Meta+" go on to the ordinary key lookup instead of leaving
  // an empty rest.
  if (key.size() > 5 && EqualsIgnoreAsciiCase(key.substr(0, 5), "Meta+")) {
    std::string_view rest = key.substr(5);
    // A single character is taken literally before any key name is tried, so "Meta+^" means the
    // character ^ itself, entry 32 + 94 = 126.
    if (rest.size() == 1) return MetaMapIndex(ToUpperAscii(rest[0]));
    int code = KeyCodeByName(rest);
    // Control keys share the Meta entries with characters by their code: 12 gives entry 44. Other
    // named keys, such as function keys, have no Meta entry and give -1.
    return code >= 1 && code <= 31 ? MetaMapIndex(code) : -1;
  }
  return KeyMapIndex(KeyCodeByName(key));
}

// The built-in macros 0 and 1 (start-up help, demo) that every key file
// compilation writes again at positions 0..12; returns the position of the
// demo's terminating zero.
constexpr int WriteBuiltinMacros(uint8_t* buffer) {
  // Macro 0 takes positions 0..2: two commands of one byte each and the zero.
  macro::Writer w(buffer, macro::kBufferSize, 0);
  w.Command(cmd::Pause).Command(cmd::QuickHelp).Finish();
  w = macro::Writer(buffer, macro::kBufferSize, 3);
  // The jump targets are buffer positions, not macro numbers. Pause is at 3, BegFile at 4, the
  // two-byte Wait at 5, PageDown at 7, and the jumps at 8 and 10. JFalse goes back to BegFile when
  // PageDown fails, Jump otherwise repeats from the Wait; moving a step means recomputing 4 and 5.
  w.Command(cmd::Pause).Command(cmd::BegFile).Wait(30).Command(cmd::PageDown).JumpTo(cmd::JFalse, 4)
      .JumpTo(cmd::Jump, 5).Finish();
  return static_cast<int>(w.pos());
}

// Builds map and macros together, since the numbers in kDefaultBindings must agree with the macros
// written below.
constexpr KeysArea DefaultKeysArea() {
  KeysArea k{};
  SetMarker(k.Marker, "MAP");
  // Must come before the bindings, which overwrite single entries. Zero would not do as the
  // filler, because 0 is Nothing, a binding in its own right.
  for (int i = 0; i < kKeyMapSize; ++i) k.KeyMap[i] = cmd::Unbound;
  k.KeyMap[KeyMapIndex(0)] = cmd::Nothing;
  // A name that BindingIndex does not know would give index -1, so each key in the table has to be
  // valid. If two rows name the same key, the later one wins.
  for (const Binding& b : kDefaultBindings) k.KeyMap[BindingIndex(b.Key)] = b.Value;
  k.KeyMap[KeyMapIndex(key::AltSpace)] = cmd::TextSpace;

  uint8_t* buf = k.MacroBuffer;
  WriteBuiltinMacros(buf);
  // Turns a macro number into a writer at its position. Nothing here keeps macros apart: when
  // lengthening one, check that its zero still lies before the start of the next number used.
  auto at = [buf](int n) { return macro::Writer(buf, macro::kBufferSize, 3 * n); };
  at(5).Command(cmd::CursorUp).Command(cmd::MarkBlock).Finish();
  at(6).Command(cmd::CursorDown).Command(cmd::MarkBlock).Finish();
  at(7).Command(cmd::CursorLeft).Command(cmd::MarkBlock).Finish();
  // Four commands and the zero take positions 24..28, so number 9 at 27 is used up and the next
  // macro is 10.
  at(8).Command(cmd::ScreenOff).Command(cmd::MarkBlock).Command(cmd::CursorRight).Command(cmd::MarkBlock).Finish();
  // The same loop as the demo, at 30: JFalse returns to BegFile at 30, Jump to the Wait at 31. It
  // ends at 38, just before macro 13 at 39.
  at(10).Command(cmd::BegFile).Wait(12).Command(cmd::PageDown).JumpTo(cmd::JFalse, 30).JumpTo(cmd::Jump, 31)
      .Finish();
  at(13).Literal("Sample text: KVCGA").Command(cmd::Enter).Typed("123").Finish();
  at(22).Command(cmd::ScreenOff).Literal(gbtext::SampleTitle).Finish();
  // Macro 27 jumps forward over its loop to BegFile at 86.
  at(27).Command(cmd::ScrollDown).JumpTo(cmd::JFalse, 86).JumpTo(cmd::Jump, 81).Command(cmd::BegFile).Wait(180)
      .JumpTo(cmd::Jump, 81).Finish();
  at(31).Command(cmd::Search).Command(cmd::Pause).Command(cmd::MarkBlock).Finish();
  at(33).Command(cmd::Search).Command(cmd::Pause).Command(cmd::SearchBackward).Finish();
  // Five commands and the zero fill 105..110 exactly; one more command would run into macro 37 at
  // 111.
  at(35).Command(cmd::UnMarkBlock).Command(cmd::MarkBlock).Command(cmd::EndFile).Command(cmd::MarkBlock)
      .Command(cmd::DelBlock).Finish();
  at(37).Command(cmd::UnMarkBlock).Command(cmd::MarkBlock).Command(cmd::EndScreen).Command(cmd::EndLine)
      .Command(cmd::MarkBlock).Command(cmd::DelBlock).Finish();
  // Macro 37 with ScreenOff in front, which makes eight bytes, 120..127, so 43 is written at 129.
  at(40).Command(cmd::ScreenOff).Command(cmd::UnMarkBlock).Command(cmd::MarkBlock).Command(cmd::EndScreen)
      .Command(cmd::EndLine).Command(cmd::MarkBlock).Command(cmd::DelBlock).Finish();
  at(43).Command(cmd::UnMarkBlock).Command(cmd::AddLX).Finish();
  at(44).Command(cmd::UnMarkBlock).Command(cmd::DelLX).Finish();
  macro::Writer last = at(45);
  last.Command(cmd::ListDir).Command(cmd::EditFile).Finish();
  // Macro 45 starts at 135 and has two commands, so this is 137, the position of its zero. It must
  // be taken from the macro that lies last in the buffer.
  k.MacroUsed = static_cast<uint16_t>(last.pos());
  // Position 2 holds the terminating zero of macro 0.
  k.MacroPlayStart = 2;
  return k;
}

// The three empty strings fill up the 24 lines; SetHelpLine turns them into lines of spaces.
inline constexpr const char* kDefaultHelpLines[] = {
    gbtext::HelpLine01, gbtext::HelpLine02, gbtext::HelpLine03, gbtext::HelpLine04, gbtext::HelpLine05,
    gbtext::HelpLine06, gbtext::HelpLine07, gbtext::HelpLine08, gbtext::HelpLine09, gbtext::HelpLine10,
    gbtext::HelpLine11, gbtext::HelpLine12, gbtext::HelpLine13, gbtext::HelpLine14, gbtext::HelpLine15,
    gbtext::HelpLine16, gbtext::HelpLine17, gbtext::HelpLine18, gbtext::HelpLine19, gbtext::HelpLine20,
    gbtext::HelpLine21, "", "", ""};
// DefaultHelpArea indexes this array up to kHelpLines, so a missing entry would be read past the
// end.
static_assert(std::size(kDefaultHelpLines) == kHelpLines);

// Stores one help line: the text cut or padded with spaces to 80 bytes, then NUL.
constexpr void SetHelpLine(char* line, std::string_view text) {
  // Counts bytes, so a two-byte GB2312 character uses two of the 80. A text of 3 bytes is followed
  // by 77 spaces.
  for (int i = 0; i < kHelpLineWidth; ++i) line[i] = i < static_cast<int>(text.size()) ? text[i] : ' ';
  line[kHelpLineWidth] = '\0';
}

// Overwrites each line in full, spaces included, so no line depends on the zero initialization.
constexpr HelpArea DefaultHelpArea() {
  HelpArea h{};
  SetMarker(h.Marker, "HLP");
  for (int i = 0; i < kHelpLines; ++i) SetHelpLine(h.Lines[i], kDefaultHelpLines[i]);
  return h;
}

}  // namespace detail

// The initializers follow the member order of ConfigAreas. Being constexpr, the whole image can be
// built at compile time and placed in the executable as data.
constexpr ConfigAreas DefaultConfigAreas() {
  return ConfigAreas{detail::DefaultOptionsArea(), detail::DefaultKeysArea(), detail::DefaultHelpArea()};
}

}  // namespace kv
