/*
 * Compiles small key files through a scripted console and checks the keys area byte by byte. Such
 * an area has a key map with one byte per key and a macro buffer of 512 bytes. A map entry of 0x80
 * or more is a command; a smaller one is the number of a macro, which starts at three times that
 * number in the buffer and ends with a 0. The compiler returns 0 and fills the caller's area, or
 * returns -1 and leaves it alone. The built-in keys area, which needs no key file, is tested at
 * the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cfg_support.h"
#include "configurator/key_compiler.h"

namespace kv::cfg::test {
namespace {

const KeysArea kDefaultKeys = DefaultConfigAreas().Keys;

// The return code, the text of both console streams and the keys area after one compilation.
struct Compiled {
  int rc;
  std::string out;
  KeysArea keys;
};

// Compiles a key file of the given text on a keys area that starts as the
// editor's default; more holds the answers after the file name.
Compiled Compile(const std::string& text, bool extended = false, const std::string& more = "") {
  ScratchDir dir;
  WriteFile(dir / "T.KEY", text);
  ScriptConsole sc(dir / "T.KEY" + "\n" + more);
  // Starting from the default keys shows both outcomes: a failure must leave them as they are, a
  // success must clear what the file does not bind.
  Compiled c{0, "", DefaultConfigAreas().Keys};
  c.rc = CompileKeyFile(sc.con(), dir.path(), extended, c.keys);
  // The two streams are joined one after the other, so the order of a message on one and a
  // question on the other cannot be read from this text.
  c.out = sc.out() + sc.err();
  return c;
}

// Entry looks up a plain key code, Meta the character typed after the Meta key. Both return the
// raw map byte, which is either a command or a macro number.
uint8_t Entry(const KeysArea& k, int code) { return k.KeyMap[KeyMapIndex(code)]; }
uint8_t Meta(const KeysArea& k, int c) { return k.KeyMap[MetaMapIndex(c)]; }
std::vector<uint8_t> Bytes(const KeysArea& k, int from, int count) {
  return std::vector<uint8_t>(k.MacroBuffer + from, k.MacroBuffer + from + count);
}

TEST(KeyCompiler, ShippedKeyFileGivesTheDefaultKeysArea) {
  ScriptConsole sc("\n");
  // Starts from the built-in area, which differs from the default one, so the equality below has
  // to come from the shipped file.
  KeysArea k = BuiltinKeysArea();
  ASSERT_EQ(0, CompileKeyFile(sc.con(), KV_DATA_DIR, false, k));
  EXPECT_NE(std::string::npos, sc.out().find("\n\nMacro buffer usage: 137 out of 512.\n"));
  constexpr KeysArea defaults = DefaultConfigAreas().Keys;
  // The two loops name the entry that differs; the comparison of the whole area after them also
  // covers the marker and the counters.
  for (int i = 0; i < kKeyMapSize; ++i) EXPECT_EQ(defaults.KeyMap[i], k.KeyMap[i]) << "KeyMap " << i;
  for (size_t i = 0; i < macro::kBufferSize; ++i) EXPECT_EQ(defaults.MacroBuffer[i], k.MacroBuffer[i]) << i;
  EXPECT_EQ(0, std::memcmp(&defaults, &k, sizeof k));
}

TEST(KeyCompiler, FileWithoutBindingsGivesForcedEntriesAndBuiltinMacros) {
  Compiled c = Compile("* nothing but a comment\n\n   \n");
  ASSERT_EQ(0, c.rc);
  EXPECT_NE(std::string::npos, c.out.find("Macro buffer usage: 12 out of 512."));
  EXPECT_EQ(0, c.keys.KeyMap[0]);
  int bound = 0;
  for (int i = 1; i < kKeyMapSize; ++i) bound += c.keys.KeyMap[i] != cmd::Unbound;
  // The ten are the entries checked below, from Esc to AltPeriod: the compiler sets them itself,
  // whatever the file says. Entry 0 is left out of the count and holds 0.
  EXPECT_EQ(10, bound);
  EXPECT_EQ(cmd::Escape, Entry(c.keys, key::Esc));
  EXPECT_EQ(cmd::DelLine, Entry(c.keys, key::CtrlBackspace));
  EXPECT_EQ(0x88, Entry(c.keys, key::Backspace));
  EXPECT_EQ(0x8B, Entry(c.keys, key::AltSpace));
  EXPECT_EQ(cmd::Enter, Entry(c.keys, key::Enter));
  EXPECT_EQ(cmd::HardReturn, Entry(c.keys, key::GreyEnter));
  EXPECT_EQ(cmd::HardReturn, Entry(c.keys, key::ShiftEnter));
  EXPECT_EQ(cmd::Nothing, Entry(c.keys, key::MouseLeft));
  EXPECT_EQ(0xB3, Entry(c.keys, key::AltComma));
  EXPECT_EQ(0xB4, Entry(c.keys, key::AltPeriod));
  // Two macros the compiler puts in front of those of the file: number 0 at position 0, ending at
  // 2, and number 1 at position 3, ending at 12. The 30 at position 6 is the delay that the
  // extended mode asks for.
  std::vector<uint8_t> builtin = {0xDD, 0xBB, 0, 0xDD, 0xD0, 0xFC, 30, 0xA5, 0xAF, 0x85, 0xB0, 0x86, 0};
  EXPECT_EQ(builtin, Bytes(c.keys, 0, 13));
  for (int i = 13; i < 512; ++i) ASSERT_EQ(0, c.keys.MacroBuffer[i]) << i;  // old macros are gone
  // The position of the last macro's closing 0, not a count of bytes: 13 bytes are in use here.
  EXPECT_EQ(12, c.keys.MacroUsed);
  // Position 2 holds the closing 0 of macro 0, so there is nothing to play. With 0 instead, the
  // play would begin at macro 0.
  EXPECT_EQ(2, c.keys.MacroPlayStart);
}

TEST(KeyCompiler, BindingsKeysAndMetaKeys) {
  Compiled c = Compile(
      "f1 cursordown trailing words are ignored\n"
      "Meta+x Copy\n"
      "meta+^L Paste\n"
      "Meta+1 SaveFile\n"
      "#ESC Copy\n"             // forced back to Escape
      "F2 Copy\n"
      "F2 Paste\n"              // the last binding counts
      "\"@ \" QuickHelp\n" +    // a quoted key is no key name
      std::string(""));
  EXPECT_EQ(-1, c.rc);
  EXPECT_NE(std::string::npos, c.out.find("\n? Unknown key: [\"@ \"] at line 8\n")) << c.out;
  Compiled ok = Compile("f1 cursordown trailing words\nMeta+x Copy\nmeta+^L Paste\nMeta+1 SaveFile\n"
                        "#ESC Copy\nF2 Copy\nF2 Paste\nMETA+X Cut\n");
  EXPECT_EQ(-1, ok.rc);  // "Cut" is no command
  EXPECT_NE(std::string::npos, ok.out.find("\n? Unknown command: [Cut] at line 8\n"));
  Compiled good = Compile("f1 cursordown trailing words\nMeta+x Copy\nmeta+^L Paste\nMeta+1 SaveFile\n"
                          "#ESC Copy\nF2 Copy\nF2 Paste\nMETA+X MarkBlock\n");
  ASSERT_EQ(0, good.rc) << good.out;
  EXPECT_EQ(cmd::CursorDown, Entry(good.keys, key::F1));
  EXPECT_EQ(cmd::MarkBlock, Meta(good.keys, 'X'));  // Meta+x and META+X share entry 32 + 88
  // ^L stands for the control code 0x0C, which has a Meta entry of its own apart from the letter
  // L.
  EXPECT_EQ(cmd::Paste, Meta(good.keys, 0x0C));
  EXPECT_EQ(cmd::SaveFile, Meta(good.keys, '1'));
  EXPECT_EQ(cmd::Escape, Entry(good.keys, key::Esc));
  EXPECT_EQ(cmd::Paste, Entry(good.keys, key::F2));
}

// The command that switches a file between GB2312 and UTF-8 has its name in
// key files, bound to a key and inside a macro.
TEST(KeyCompiler, ToggleUtf8IsACommandOfKeyFiles) {
  Compiled c = Compile("^U toggleutf8\nF1 macro ToggleUtf8 SaveFile\n");
  ASSERT_EQ(0, c.rc) << c.out;
  // ^U is code 0x15.
  EXPECT_EQ(0xD6, Entry(c.keys, 0x15));
  const int macro = Entry(c.keys, key::F1);
  // The factor 3 turns the macro number from the map into its position in the buffer.
  EXPECT_EQ((std::vector<uint8_t>{0xD6, cmd::SaveFile, 0}), Bytes(c.keys, 3 * macro, 3));
}

TEST(KeyCompiler, FailuresNameTheLineAndLeaveTheKeysAlone) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"F1 Copy\nF99 Copy\n", "\n? Unknown key: [F99] at line 2\n"},
      {"Meta+XY Copy\n", "\n? Unknown key: [Meta+XY] at line 1\n"},
      {"Meta+ Copy\n", "\n? Unknown key: [Meta+] at line 1\n"},
      {"F1 Kopy\n", "\n? Unknown command: [Kopy] at line 1\n"},
      {"F1\n", "\n? Unknown command: [] at line 1\n"},
      {"F1 macr Copy\n", "\n? Unknown command: [macr] at line 1\n"},
      {"Meta+~ Copy\n", "\n? Meta Key Error: [Meta+~] at line 1\n"},
      {"Meta+^F1 Copy\n", "\n? Meta Key Error: [Meta+^F1] at line 1\n"},
      {"F1 macro Copy Paste Bogus\n", "\n? Unknown command in Macro: [Bogus] at line 1\n"},
      {"F1 macro Jump Copy\n", "? A Lable must be followed after Jump, Jture or Jfalse Command: line 1\n"},
      {"F1 macro JTrue \"x:\"\n", "? A Lable must be followed after Jump, Jture or Jfalse Command: line 1\n"},
      {"F1 macro Copy JFalse\n", "? A Lable must be followed after Jump, Jture or Jfalse Command: line 1\n"},
      {"F1 macro a: Copy a: Paste\n", "\n? Label defined twice in Macro: [a:] at line 1\n"},
  };
  for (const Case& c : cases) {
    Compiled r = Compile(c.text);
    EXPECT_EQ(-1, r.rc) << c.text;
    EXPECT_NE(std::string::npos, r.out.find(c.message)) << c.text << "\n" << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("Macro buffer usage")) << c.text;
    EXPECT_EQ(0, std::memcmp(&r.keys, &kDefaultKeys, sizeof r.keys)) << c.text;
  }
  ScriptConsole sc("/nonexistent/T.KEY\n");
  KeysArea k = DefaultConfigAreas().Keys;
  EXPECT_EQ(-1, CompileKeyFile(sc.con(), "/nonexistent", false, k));
  EXPECT_NE(std::string::npos, sc.out().find("Can not open file: /nonexistent/T.KEY\n"));
  // Enter takes the offered name, which is looked up in the home directory; the run above gave a
  // full path instead.
  ScriptConsole home("\n");
  EXPECT_EQ(-1, CompileKeyFile(home.con(), "/nonexistent", false, k));
  EXPECT_NE(std::string::npos, home.out().find("Can not open file: /nonexistent/KVCGA.KEY\n"));
  // Position 0 means that nothing, not even a blank line, is printed before the question.
  EXPECT_EQ(0u, home.out().find("\n\nEnter key configure data file name [KVCGA.KEY]\nCan not open file: "
                                "/nonexistent/KVCGA.KEY\n")) << home.out();
}

TEST(KeyCompiler, MacroNumbersAndPositions) {
  Compiled c = Compile("F1 macro Copy Paste MarkBlock\nF2 macro Copy\nF3 macro\n");
  ASSERT_EQ(0, c.rc) << c.out;
  // The built-in macros end at 12, and a macro starts at the next multiple of 3, so this one is at
  // 15, which is number 5. It takes 15 to 18; the next free multiple is 21, number 7, and the one
  // after that 24, number 8.
  EXPECT_EQ(5, Entry(c.keys, key::F1));
  EXPECT_EQ((std::vector<uint8_t>{cmd::Copy, cmd::Paste, cmd::MarkBlock, 0}), Bytes(c.keys, 15, 4));
  EXPECT_EQ(7, Entry(c.keys, key::F2));  // after the 0 at 18
  EXPECT_EQ((std::vector<uint8_t>{cmd::Copy, 0}), Bytes(c.keys, 21, 2));
  EXPECT_EQ(8, Entry(c.keys, key::F3));  // an empty macro is its 0 alone
  EXPECT_EQ(24, c.keys.MacroUsed);
}

TEST(KeyCompiler, MacroItems) {
  // Double quotes give 0xFF, the length and the bytes unchanged; single quotes give plain keys
  // without the high bit, so 0xC1 becomes 0x41. # gives 0xFE and a code, $ gives 0xFC and a delay;
  // both numbers may be decimal, hex with 0x or octal with a leading 0, so #010 is 8. A quote left
  // open runs to the end of the line.
  Compiled c = Compile(
      "F1 macro \"ab \xb0\xa1\" 'xy' '\xc1' #65 #0x41 #010 $12 $0x10 \"open\n"
      "F2 macro 'q\n"
      "F3 macro #0 #161 $0 $256 Copy\n");
  ASSERT_EQ(0, c.rc) << c.out;
  EXPECT_EQ((std::vector<uint8_t>{0xFF, 5, 'a', 'b', ' ', 0xB0, 0xA1, 'x', 'y', 0x41, 0xFE, 65, 0xFE, 0x41, 0xFE,
                                  8, 0xFC, 12, 0xFC, 16, 0xFF, 4, 'o', 'p', 'e', 'n', 0}),
            Bytes(c.keys, 15, 27));
  int f2 = Entry(c.keys, key::F2) * 3;
  EXPECT_EQ((std::vector<uint8_t>{'q', 0}), Bytes(c.keys, f2, 2));
  // The four numbers out of range are reported and left out, but they do not fail the compilation:
  // Copy is all that remains of the macro.
  int f3 = Entry(c.keys, key::F3) * 3;
  EXPECT_EQ((std::vector<uint8_t>{cmd::Copy, 0}), Bytes(c.keys, f3, 2));
  EXPECT_NE(std::string::npos, c.out.find("\n? ASCII out of rang in Macro: [#0] at line 3\n"));
  EXPECT_NE(std::string::npos, c.out.find("\n? ASCII out of rang in Macro: [#161] at line 3\n"));
  EXPECT_NE(std::string::npos, c.out.find("\n? Delay out of rang in Macro: [$0] at line 3\n"));
  EXPECT_NE(std::string::npos, c.out.find("\n? Delay out of rang in Macro: [$256] at line 3\n"));
}

TEST(KeyCompiler, LabelsAndJumps) {
  // A jump is followed by one byte that counts from its own position, with 0x80 added for going
  // back. In F1 it is at 18, and 0x83 leads back 3 to the label at 15. In F2, 4 from f2 + 1 and 2
  // from f2 + 3 both reach f2 + 5; END finds end: because case does not matter.
  Compiled c = Compile(
      "F1 macro top: Copy Paste Jump top:\n"                  // back three bytes
      "F2 macro JTrue end: JFalse END: Copy end:\n"           // two forward jumps to one label
      "F3 macro Jump nowhere:\n"                              // never defined: goes on with the next byte
      "F4 macro x: Copy &\n"
      "   Jump x: * comment\n"
      "F5 macro \"\xb0\" Copy $176 Paste\n");                 // 0xB0 as text or delay is no jump
  ASSERT_EQ(0, c.rc) << c.out;
  EXPECT_EQ((std::vector<uint8_t>{cmd::Copy, cmd::Paste, cmd::Jump, 0x83, 0}), Bytes(c.keys, 15, 5));
  int f2 = Entry(c.keys, key::F2) * 3;
  EXPECT_EQ((std::vector<uint8_t>{cmd::JTrue, 4, cmd::JFalse, 2, cmd::Copy, 0}), Bytes(c.keys, f2, 6));
  EXPECT_EQ(f2 + 1 + 4, f2 + 5);  // both offsets land on the 0 at f2 + 5
  int f3 = Entry(c.keys, key::F3) * 3;
  // A label that is never defined leaves the offset at 1, which leads to the byte after it, here
  // the closing 0.
  EXPECT_EQ((std::vector<uint8_t>{cmd::Jump, 1, 0}), Bytes(c.keys, f3, 3));
  int f4 = Entry(c.keys, key::F4) * 3;
  EXPECT_EQ((std::vector<uint8_t>{cmd::Copy, cmd::Jump, 0x82, 0}), Bytes(c.keys, f4, 4));
  int f5 = Entry(c.keys, key::F5) * 3;
  EXPECT_EQ((std::vector<uint8_t>{0xFF, 1, 0xB0, cmd::Copy, 0xFC, 0xB0, cmd::Paste, 0}), Bytes(c.keys, f5, 8));
}

// n Copy items on continuation lines of ten.
std::string Copies(int n) {
  // Ten to a line keeps each line short enough to be read in one piece. The text ends with a
  // continuation mark, so the caller has to supply the next line.
  std::string text;
  for (int i = 0; i < n; ++i) text += i % 10 == 9 ? " Copy &\n" : " Copy";
  return text + " &\n";
}

TEST(KeyCompiler, JumpsBeyondOneByteAreRefused) {
  // The label is at 15, the copies fill 15 to 140, the jump is at 141 and its offset byte at 142 =
  // 15 + 127. One more Copy makes the distance 128, which has no value left: 0x80 + 128 does not
  // fit into a byte.
  Compiled back_ok = Compile("F1 macro a: &\n" + Copies(126) + " Jump a:\n");
  EXPECT_EQ(0, back_ok.rc) << back_ok.out;  // the offset byte 127 bytes behind the label: 0xFF
  EXPECT_EQ(0xFF, back_ok.keys.MacroBuffer[15 + 127]);
  Compiled back = Compile("F1 macro a: &\n" + Copies(127) + " Jump a:\n");
  EXPECT_EQ(-1, back.rc);
  EXPECT_NE(std::string::npos, back.out.find("\n? Jump too far in Macro: [a:] at line 15\n")) << back.out;
  // The offset byte is at 16 and the copies fill 17 to 143, so the label is at 144 = 16 + 128. The
  // value 0x80 is free for this because no jump goes back by 0. With 128 copies the distance is
  // 129, and the jump is refused.
  Compiled fwd_ok = Compile("F1 macro Jump a: &\n" + Copies(127) + " a:\n");
  EXPECT_EQ(0, fwd_ok.rc) << fwd_ok.out;  // the label 128 bytes after the offset byte: 0x80
  EXPECT_EQ(0x80, fwd_ok.keys.MacroBuffer[16]);
  Compiled fwd = Compile("F1 macro Jump a: &\n" + Copies(128) + " a:\n");
  EXPECT_EQ(-1, fwd.rc);
  EXPECT_NE(std::string::npos, fwd.out.find("\n? Jump too far in Macro: [a:] at line 15\n")) << fwd.out;
}

TEST(KeyCompiler, ContinuationLines) {
  // The mark promises a line that never comes. This is only a warning: the macro is closed with
  // what it has and F1 is bound to it.
  Compiled last = Compile("F1 macro Copy &");
  EXPECT_EQ(0, last.rc);
  EXPECT_NE(std::string::npos, last.out.find("\n? Macro continue line missing at line: 1\n"));
  EXPECT_EQ((std::vector<uint8_t>{cmd::Copy, 0}), Bytes(last.keys, 15, 2));
  EXPECT_EQ(5, Entry(last.keys, key::F1));
  // An empty line ends the macro in the same way, and compiling goes on with the line after it.
  Compiled empty = Compile("F1 macro Copy &\n\nF2 Paste\n");
  EXPECT_EQ(0, empty.rc);
  EXPECT_NE(std::string::npos, empty.out.find("\n? Macro continue line missing at line: 2\n"));
  EXPECT_EQ(cmd::Paste, Entry(empty.keys, key::F2));
  // The line count goes on through continuation lines.
  Compiled counted = Compile("F1 macro Copy &\n Paste &\n MarkBlock\nF99 Copy\n");
  EXPECT_NE(std::string::npos, counted.out.find("at line 4")) << counted.out;
}

TEST(KeyCompiler, BufferFull) {
  // Each line's macro takes 3 bytes; numbers run out at 126 (position 378).
  std::string text;
  for (int i = 0; i < 200; ++i) text += "F1 macro Copy Paste\n";
  Compiled c = Compile(text);
  EXPECT_EQ(-1, c.rc);
  EXPECT_NE(std::string::npos, c.out.find("\n? Macro buffer full! at line 123\n")) << c.out;
  std::string one = "F1 macro";
  for (int i = 0; i < 500; ++i) one += " Copy &\n";
  Compiled big = Compile(one + " Copy\n");
  EXPECT_EQ(-1, big.rc);
  EXPECT_NE(std::string::npos, big.out.find("\n? Macro buffer full! at line 498\n")) << big.out;
}

TEST(KeyCompiler, LongLinesComeInPiecesAndDotsCountLines) {
  std::string pad(120, ' ');
  Compiled c = Compile("F1" + pad + " Copy\n");  // the command lands in a second piece
  EXPECT_EQ(-1, c.rc);
  EXPECT_NE(std::string::npos, c.out.find("\n? Unknown command: [] at line 1\n")) << c.out;
  // Eleven lines give two dots of progress, printed after the file name and before the usage
  // message.
  Compiled dots = Compile("*\n*\n*\n*\n*\n*\n*\n*\n*\n*\n*\n");
  EXPECT_EQ(0, dots.rc);
  EXPECT_NE(std::string::npos, dots.out.find("T.KEY\n..\n\nMacro buffer usage")) << dots.out;
}

TEST(KeyCompiler, BinaryGarbageFailsCleanly) {
  std::string garbage;
  // A fixed start value, so that each run compiles the same bytes.
  uint32_t x = 12345;
  for (int i = 0; i < 4000; ++i) {
    x = x * 1103515245 + 12345;
    garbage += static_cast<char>(x >> 24);
  }
  Compiled c = Compile(garbage);
  EXPECT_EQ(-1, c.rc);
  EXPECT_EQ(0, std::memcmp(&c.keys, &kDefaultKeys, sizeof c.keys));
}

TEST(KeyCompiler, ExtendedModeQuestions) {
  // The answers follow the file name: Y needs no Enter, the number does. Y sets the play start to
  // macro 0, and 77 replaces the delay at position 6.
  Compiled yes = Compile("F1 Copy\n", true, "Y77\n");
  ASSERT_EQ(0, yes.rc);
  EXPECT_NE(std::string::npos,
            yes.out.find("\n\nDo you want to display help screen when starting KAVORI  [NO]? YES\n"));
  EXPECT_NE(std::string::npos, yes.out.find("\n\nEnter No. of ticks for delaying Pagedown in Demo.. (0-255) [ 30]: 77\n"));
  EXPECT_EQ(0, yes.keys.MacroPlayStart);
  EXPECT_EQ(77, yes.keys.MacroBuffer[6]);
  // Two Enters take what is offered, NO and 30, the same values that a compilation without these
  // questions gives.
  Compiled no = Compile("F1 Copy\n", true, "\n\n");
  EXPECT_EQ(2, no.keys.MacroPlayStart);
  EXPECT_EQ(30, no.keys.MacroBuffer[6]);
  // Without the extended mode the answers stay unread, as no question is asked.
  Compiled plain = Compile("F1 Copy\n", false, "Y77\n");
  EXPECT_EQ(std::string::npos, plain.out.find("display help screen"));
}

TEST(KeyCompiler, BuiltinKeysArea) {
  KeysArea k = BuiltinKeysArea();
  EXPECT_EQ(0, std::memcmp(k.Marker, "MAP\0", 4));
  // The buffer holds one macro of a single command at 0, closed by the 0 at 1; the play start 2
  // lies behind it, on a 0.
  EXPECT_EQ(1, k.MacroUsed);
  EXPECT_EQ(2, k.MacroPlayStart);
  EXPECT_EQ(cmd::QuickHelp, k.MacroBuffer[0]);
  for (int i = 1; i < 512; ++i) ASSERT_EQ(0, k.MacroBuffer[i]);
  EXPECT_EQ(cmd::GotoLine, Entry(k, 0x0E));
  EXPECT_EQ(cmd::GotoLine, Meta(k, 0x0E));
  EXPECT_EQ(cmd::ListDir, Entry(k, key::AltF1));
  EXPECT_EQ(cmd::PageDown, Entry(k, key::MouseLL));
  EXPECT_EQ(cmd::PageUp, Entry(k, key::MouseRR));
  EXPECT_EQ(cmd::Nothing, Meta(k, 0));
  EXPECT_EQ(cmd::QuitFile, Meta(k, 'Z'));
  EXPECT_EQ(cmd::Paste, Entry(k, 0xB7));
  // These keys, and the Meta keys below, must be unbound in the built-in map.
  for (int code : {0x01, 0x04, 0x15, 0x16, 0x1A, 0x84, 0x85, 0x86, 0xD2, 0x107, 0x108, 0x140, 0x151, 0x148})
    EXPECT_EQ(cmd::Unbound, Entry(k, code)) << std::hex << code;
  for (int c : {0x0C, 0x0D, 0x10, 0x16, 0x1A, int('Q'), int('S'), int('W')}) EXPECT_EQ(cmd::Unbound, Meta(k, c)) << c;
  // Everything else as in the default map.
  EXPECT_EQ(cmd::QuickHelp, Entry(k, key::F1));
  EXPECT_EQ(cmd::MacroExec, Meta(k, 'E'));
  EXPECT_EQ(cmd::Escape, Entry(k, key::Esc));
  // A byte from 1 to 0x7F would name a macro, but this buffer holds only number 0, so such an
  // entry would point at empty bytes.
  for (int i = 0; i < kKeyMapSize; ++i) {
    uint8_t v = k.KeyMap[i];
    EXPECT_TRUE(v == 0 || v >= 0x80) << "no macro may stay bound, entry " << i;
  }
}

}  // namespace
}  // namespace kv::cfg::test
