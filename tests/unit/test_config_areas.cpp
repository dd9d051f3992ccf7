/*
 * Pins the default configuration areas down to single bytes: options with a printer record, key
 * map, macro buffer and help lines. The tests on contents build the defaults as compile-time
 * constants and compare them with literal values, either through a raw byte pointer or through the
 * struct's fields. Key map entries are reached through the two index functions, whose own limits
 * are checked in the last test. A changed field size, order or default shows up as a wrong byte at
 * a fixed offset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/config_areas.h"

namespace kv {
namespace {

// The pointer looks into the object passed in, so callers keep the areas in a local variable while
// they read.
const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }

TEST(ConfigAreas, DefaultOptionsBytesSitAtTheirOffsets) {
  constexpr ConfigAreas a = DefaultConfigAreas();
  const uint8_t* o = Bytes(&a.Options);
  EXPECT_EQ(0, std::memcmp(o, "OPT\0", 4));
  // Words are stored low byte first: 211 is 0xD3 followed by 0x00.
  EXPECT_EQ(211, o[4] | o[5] << 8);
  for (int i = 6; i < 56; ++i) EXPECT_EQ(0, o[i]) << i;
  EXPECT_EQ(1, o[56]);                   // ReverseBlock
  EXPECT_EQ(15, o[57]);                  // MenuColor
  EXPECT_EQ(14, o[61]);                  // ErrorColor
  EXPECT_EQ(1, o[69]);                   // StartInputMode
  EXPECT_EQ(0, o[77]);
  EXPECT_EQ(400, o[78] | o[79] << 8);    // BeepFrequency
  EXPECT_EQ(20, o[88]);                  // EolMarkChar
  EXPECT_EQ(12, o[93]);                  // LineSpacing
  EXPECT_EQ(10, o[98]);                  // AutoSaveMinutes
  EXPECT_EQ(32, o[102]);                 // NumberSuffixChar
  EXPECT_EQ(0x29, o[110] | o[111] << 8); // SvgaModeAx
  // The printer record starts right behind the 58 settings bytes (56 + 58 = 114); the offsets
  // below count from it.
  const uint8_t* p = o + 114;
  EXPECT_STREQ("EPSON 9p & Compat's", reinterpret_cast<const char*>(p));
  const uint8_t init[] = {0x1B, 0x40, 0};
  EXPECT_EQ(0, std::memcmp(p + 24, init, 3));
  const uint8_t setup[] = {0x1B, 0x78, 0x01};
  EXPECT_EQ(0, std::memcmp(p + 28, setup, 3));
  EXPECT_EQ(3, p[37]);
  // The literal is split because the hex escape would otherwise take the 3 as another digit. The 7
  // bytes compared include the closing zero.
  EXPECT_EQ(0, std::memcmp(p + 38, "\x1b" "3%c\r\n", 7));
  EXPECT_EQ(0, std::memcmp(p + 46, "\x1b*\x01%c%c", 8));
  EXPECT_EQ(0, p[56]);
  EXPECT_EQ(0, p[86]);
  EXPECT_EQ(70, p[92]);
  EXPECT_EQ(6, p[93]);
  EXPECT_EQ(9, p[94]);
}

// Every Settings field at its offset with its default, including the reserved
// and alignment bytes, which stay zero.
TEST(ConfigAreas, EverySettingsFieldHasItsDefault) {
  constexpr ConfigAreas a = DefaultConfigAreas();
  const uint8_t* o = Bytes(&a.Options);
  // Two-byte settings take two entries, low byte first: 400 becomes 144 and 1. An entry left out
  // at the end would silently count as 0, so the rows must add up to 58.
  const int defaults[58] = {
      1, 15, 10, 1, 4, 14, 10, 11, 10, 7, 2, 15, 15,  // 56-68: ReverseBlock .. CursorColor
      1, 1, 0, 1, 1, 0, 1, 1, 0,                      // 69-77: StartInputMode .. ErrorBeep, reserved
      400 & 0xFF, 400 >> 8, 1, 1,                     // 78-81: BeepFrequency, AutoSaveDictionaries, ShowEofMark
      0, 0, 0, 0, 0,                                  // 82-86: reserved
      0, 20, 1, 0, 1, 0, 12, 1, 0, 1, 0, 10, 1, 1,    // 87-100: ShowSpecialSymbols .. EnhancedKeyboard
      0, 32, 0, 1, 1, 0, 0, 0, 0,                     // 101-109: PaperLengthAdjust .. MonoDisplay, reserved
      0x29, 0, 0, 0,                                  // 110-113: SvgaModeAx, SvgaModeBx
  };
  for (int i = 0; i < 58; ++i) EXPECT_EQ(defaults[i], o[56 + i]) << "options offset " << 56 + i;
}

TEST(ConfigAreas, DefaultKeyMapEntries) {
  constexpr ConfigAreas a = DefaultConfigAreas();
  const uint8_t* k = Bytes(&a.Keys);
  EXPECT_EQ(0, std::memcmp(k, "MAP\0", 4));
  // Pass only codes that have a slot. For others the index is -1, which would read k[3], the zero
  // that ends the marker, and look like a real value.
  auto entry = [&](int code) { return k[4 + KeyMapIndex(code)]; };
  auto meta = [&](int c) { return k[4 + MetaMapIndex(c)]; };
  struct Case {
    int code;
    int value;
  } cases[] = {
      {0, cmd::Nothing},          {key::F1, cmd::QuickHelp},   {0x13 /* ^S */, cmd::Search},
      {key::MouseMM, cmd::QuickHelp}, {key::MouseLeft, cmd::Nothing}, {0x0E /* ^N */, 22},
      {key::Backspace, 0x88},     {key::AltSpace, 0x8B},       {key::AltComma, 0xB3},
      {key::AltPeriod, 0xB4},     {key::ShiftDel, cmd::Nothing}, {key::ShiftUp, 5},
      {key::Esc, cmd::Escape},    {0x7F, cmd::DelLine},        {0x10A /* ^F12 */, cmd::OutCode},
      {0xE8 /* @F1 */, 45},       {0x1C /* ^\ */, cmd::Unbound}, {0x101, cmd::Unbound},
      {key::F11 + 1, cmd::MacroExec}, {key::ShiftEnter, cmd::HardReturn},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, entry(c.code)) << std::hex << c.code;
  EXPECT_EQ(27, meta(0x0C));
  EXPECT_EQ(cmd::MacroExec, meta('E'));
  EXPECT_EQ(37, meta('Q'));
  EXPECT_EQ(cmd::Unbound, meta('A'));
  EXPECT_EQ(cmd::Unbound, meta(0));
}

TEST(ConfigAreas, DefaultMacroBuffer) {
  constexpr KeysArea k = DefaultConfigAreas().Keys;
  // This equals the offset of the last macro's closing zero (135 + 2), not a count of the bytes up
  // to and including it, which would be 138.
  EXPECT_EQ(137, k.MacroUsed);
  EXPECT_EQ(2, k.MacroPlayStart);
  const uint8_t start[] = {0xDD, 0xBB, 0, 0xDD, 0xD0, 0xFC, 30, 0xA5, 0xAF, 0x85, 0xB0, 0x86, 0};
  EXPECT_EQ(0, std::memcmp(k.MacroBuffer, start, sizeof start));
  const uint8_t m10[] = {0xD0, 0xFC, 12, 0xA5, 0xAF, 0x85, 0xB0, 0x86, 0};
  EXPECT_EQ(0, std::memcmp(k.MacroBuffer + 30, m10, sizeof m10));
  const uint8_t m27[] = {0xA7, 0xAF, 3, 0xB0, 0x84, 0xD0, 0xFC, 180, 0xB0, 0x89, 0};
  EXPECT_EQ(0, std::memcmp(k.MacroBuffer + 81, m27, sizeof m27));
  const uint8_t m8[] = {0xED, 0xA2, 0x95, 0xA2, 0};
  EXPECT_EQ(0, std::memcmp(k.MacroBuffer + 24, m8, sizeof m8));
  const uint8_t m45[] = {0xE8, 0xC2, 0};
  EXPECT_EQ(0, std::memcmp(k.MacroBuffer + 135, m45, sizeof m45));
  // Macro 13 types literal text, macro 22 a GB2312 title after ScreenOff.
  EXPECT_EQ(0xFF, k.MacroBuffer[39]);
  EXPECT_EQ(0xED, k.MacroBuffer[66]);
  EXPECT_EQ(0xFF, k.MacroBuffer[67]);
  // The byte after 0xFF gives the length of the literal text. It starts at 69 and must stay within
  // offset 80, so an even n is at most 10, five two-byte characters.
  int n = k.MacroBuffer[68];
  EXPECT_GT(n, 0);
  EXPECT_LE(69 + n, 80);  // ends before macro 27
  EXPECT_EQ(0, n % 2);
  for (int i = 69; i < 69 + n; ++i) EXPECT_GE(k.MacroBuffer[i], 0xA1);
  EXPECT_EQ(0, k.MacroBuffer[69 + n]);
  for (int i = 138; i < 512; ++i) EXPECT_EQ(0, k.MacroBuffer[i]) << i;
}

TEST(ConfigAreas, DefaultHelpLines) {
  constexpr HelpArea h = DefaultConfigAreas().Help;
  EXPECT_EQ(0, std::memcmp(h.Marker, "HLP\0", 4));
  for (int i = 0; i < kHelpLines; ++i) {
    // The zero at 80 together with a length of 80 proves that no line is short or holds an early
    // zero.
    EXPECT_EQ('\0', h.Lines[i][80]) << i;
    EXPECT_EQ(80u, std::strlen(h.Lines[i])) << i;
  }
  EXPECT_EQ(0, std::memcmp(h.Lines[0], "F1  \xb9\xa6\xc4\xdc\xcc\xe1\xca\xbe", 12));  // 功能提示
  EXPECT_EQ(0, std::memcmp(h.Lines[12], "\xa9\xa4\xa9\xa4", 4));                       // ──
  // 76 is where the last four bytes begin: one two-byte character and two spaces.
  EXPECT_EQ(0, std::memcmp(h.Lines[12] + 76, "\xa9\xa4  ", 4));
  EXPECT_EQ(0, std::memcmp(h.Lines[20] + 76, "\xa1\xf9  ", 4));  // ※
  EXPECT_EQ(std::string(80, ' '), h.Lines[23]);
}

TEST(ConfigAreas, KeyMapAndMetaMapIndexes) {
  struct Case {
    int code, index;
  } cases[] = {{0, 0},       {0x1F, 31},  {0x20, -1},  {0x7E, -1},  {0x7F, 128}, {0x12E, 303},
               {0x12F, -1},  {0x13F, -1}, {0x140, 304}, {0x151, 321}, {0x152, -1}, {-1, -1}};
  for (const Case& c : cases) EXPECT_EQ(c.index, KeyMapIndex(c.code)) << std::hex << c.code;
  EXPECT_EQ(32, MetaMapIndex(0));
  EXPECT_EQ(32 + 'E', MetaMapIndex('E'));
  EXPECT_EQ(127, MetaMapIndex(95));
  EXPECT_EQ(-1, MetaMapIndex(96));
  EXPECT_EQ(-1, MetaMapIndex('e'));
}

}  // namespace
}  // namespace kv
