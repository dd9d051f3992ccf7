/*
 * Checks the tables that translate command names and key names to codes and back. Spot checks
 * cover letter case, aliases and failed lookups; a walk through each table then proves that no
 * name hides another.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/ascii_case.h"
#include "common/commands.h"
#include "common/key_names.h"

namespace kv {
namespace {

TEST(CommandNames, LookupBothWaysIgnoringCase) {
  EXPECT_EQ(0x93, CommandByName("CursorDown"));
  EXPECT_EQ(0x93, CommandByName("cursordown"));
  EXPECT_EQ(0xD9, CommandByName("ADDPINYIN"));
  EXPECT_EQ(0xD9, CommandByName("AddLX"));
  EXPECT_EQ(0xEA, CommandByName("delpinyin"));
  // 0 is a valid code, so a failed lookup has to be told by -1, not by zero.
  EXPECT_EQ(0, CommandByName("Nothing"));
  EXPECT_EQ(0xF6, CommandByName("OutCode"));
  EXPECT_EQ(-1, CommandByName("CursorDow"));
  EXPECT_EQ(-1, CommandByName(""));
  EXPECT_STREQ("HzSaveFile", CommandName(0xE1));
  // Two names share 0xD9, and the way back gives just one of them. That is why the table walk
  // below goes from name to code and not from code to name.
  EXPECT_STREQ("AddLX", CommandName(0xD9));
  EXPECT_EQ(0xC3, CommandByName("undo"));
  EXPECT_EQ(0xC5, CommandByName("REDO"));
  EXPECT_STREQ("Undo", CommandName(0xC3));
  EXPECT_EQ(nullptr, CommandName(0xC8));
  EXPECT_EQ(nullptr, CommandName(0x80));
}

TEST(CommandNames, EveryNameIsUniqueAndMapsBack) {
  std::set<std::string> seen;
  for (const CommandInfo& c : CommandTable()) {
    // Lookup ignores case, so names are compared in upper case: two that differ only in case would
    // be duplicates, and one could never be found.
    std::string upper;
    for (const char* p = c.Name; *p; ++p) upper += ToUpperAscii(*p);
    EXPECT_TRUE(seen.insert(upper).second) << c.Name;
    EXPECT_EQ(c.Code, CommandByName(c.Name)) << c.Name;
    EXPECT_TRUE(c.Code == 0 || (c.Code >= 0x8F && c.Code <= 0xF6)) << c.Name;
  }
}

TEST(KeyNames, LookupBothWaysIgnoringCase) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {{"F1", 0xBB},        {"f10", 0xC4},      {"F12", 0x106},   {"#F1", 0xD4},     {"^F10", 0xE7},
               {"@f1", 0xE8},       {"@F10", 0xF1},     {"^A", 0x01},     {"^z", 0x1A},      {"@A", 0x9E},
               {"@ ", 0xB3},        {"@.", 0xB4},       {"#ESC", 0x1B},   {"m_mm", 0x12E},   {"GreyEnter", 0x82},
               {"^BACKSLASH", 0x1C}, {"#DEL", 0x151},   {"@=", 0x103},    {"@+", 0x103},     {"^BREAK", 0x80},
               {"ESC", -1},         {"^", -1},          {"F13", -1}};
  // "@=" and "@+" both give 0x103, while "ESC" without its "#" is unknown.
  for (const Case& c : cases) EXPECT_EQ(c.code, KeyCodeByName(c.name)) << c.name;
  EXPECT_STREQ("BACKSPACE", KeyName(0x88));
  EXPECT_STREQ("M_LR", KeyName(key::MouseLR));
  EXPECT_STREQ("@ ", KeyName(key::AltComma));
  // A code without a name gives a null pointer, so callers must test the result before using it as
  // text.
  EXPECT_EQ(nullptr, KeyName(key::AltSpace));
  EXPECT_EQ(nullptr, KeyName('a'));
}

TEST(KeyNames, EveryNameIsUniqueAndMapsBack) {
  std::set<std::string> seen;
  for (const KeyNameInfo& k : KeyNameTable()) {
    std::string upper;
    for (const char* p = k.Name; *p; ++p) upper += ToUpperAscii(*p);
    EXPECT_TRUE(seen.insert(upper).second) << k.Name;
    EXPECT_EQ(k.Code, KeyCodeByName(k.Name)) << k.Name;
  }
}

}  // namespace
}  // namespace kv
