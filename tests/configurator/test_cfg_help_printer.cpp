/*
 * Runs the help compiler and the printer driver installer directly, without the configurator
 * program around them. A scratch directory stands in for the home directory, a scripted console
 * supplies the answers, and the tests look at the messages and at the area or record that was
 * handed in. Both functions fill a structure the caller owns and return 0, or return -1 and leave
 * it as it was, so the tests start from the editor's defaults to see either outcome. The shipped
 * help and driver files are checked against those defaults too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cfg_support.h"
#include "configurator/help_compiler.h"
#include "configurator/printer_install.h"

namespace kv::cfg::test {
namespace {

// The reference for failed runs, which must leave the caller's structure equal to it byte for
// byte.
const ConfigAreas kDefaults = DefaultConfigAreas();

// Takes all 80 columns by length, so a NUL inside a line shows up as a difference instead of
// cutting the string short.
std::string Line(const HelpArea& h, int i) { return std::string(h.Lines[i], 80); }

// Compiles the text over the default help area, so that a line the compiler forgot to overwrite
// would show its old words. Each call also checks the rule that column 80 of a line holds a NUL,
// whatever the text was.
HelpArea CompileHelp(const std::string& text, int* rc = nullptr) {
  ScratchDir dir;
  WriteFile(dir / "T.HLP", text);
  ScriptConsole sc(dir / "T.HLP" + "\n");
  HelpArea h = DefaultConfigAreas().Help;
  int r = CompileHelpFile(sc.con(), dir.path(), h);
  if (rc) *rc = r;
  EXPECT_NE(std::string::npos, sc.out().find("\n\nEnter help screen configuration file name [KVCGA.HLP]:"));
  for (int i = 0; i < kHelpLines; ++i) EXPECT_EQ('\0', h.Lines[i][80]);
  return h;
}

TEST(HelpCompiler, LinesPaddedCutAndFilled) {
  const std::string spaces(80, ' ');
  int rc = -1;
  // An empty file is no error: the default lines are replaced by blanks.
  HelpArea empty = CompileHelp("", &rc);
  EXPECT_EQ(0, rc);
  for (int i = 0; i < kHelpLines; ++i) EXPECT_EQ(spaces, Line(empty, i));

  HelpArea three = CompileHelp("one\r\ntwo\nthree");  // CR LF and a last line without its end
  EXPECT_EQ("one" + spaces.substr(3), Line(three, 0));
  EXPECT_EQ("two" + spaces.substr(3), Line(three, 1));
  EXPECT_EQ("three" + spaces.substr(5), Line(three, 2));
  for (int i = 3; i < kHelpLines; ++i) EXPECT_EQ(spaces, Line(three, i));

  std::string long_line;
  for (int i = 0; i < 150; ++i) long_line += static_cast<char>('A' + i % 26);
  HelpArea split = CompileHelp(long_line + "\nnext\n");
  EXPECT_EQ(long_line.substr(0, 80), Line(split, 0));
  EXPECT_EQ(long_line.substr(119) + spaces.substr(31), Line(split, 1));
  EXPECT_EQ("next" + spaces.substr(4), Line(split, 2));

  // The 80th byte is the first of a GB2312 character: stored alone.
  std::string gb = std::string(79, 'x') + "\xb0\xa1" + "tail";
  HelpArea cut = CompileHelp(gb + "\n");
  EXPECT_EQ(std::string(79, 'x') + "\xb0", Line(cut, 0));

  std::string many;
  for (int i = 0; i < 30; ++i) many += "line " + std::to_string(i) + "\n";
  HelpArea first24 = CompileHelp(many);
  EXPECT_EQ("line 23" + spaces.substr(7), Line(first24, 23));
}

TEST(HelpCompiler, BinaryGarbageStaysInsideTheLines) {
  std::string garbage;
  // A fixed start value gives the same bytes in each run, so a failure can be repeated.
  uint32_t x = 99;
  for (int i = 0; i < 5000; ++i) {
    x = x * 1103515245 + 12345;
    char c = static_cast<char>(x >> 24);
    garbage += c == 0x1A ? 'z' : c;  // 0x1A would end the data at once
  }
  int rc = -1;
  HelpArea h = CompileHelp(garbage, &rc);  // every line keeps its NUL at 80
  EXPECT_EQ(0, rc);
  // The marker is compared with its NUL, 4 bytes; losing it would make the help area impossible to
  // find in the saved editor.
  EXPECT_EQ(0, std::memcmp(h.Marker, "HLP", 4));
}

TEST(HelpCompiler, ShippedHelpFileGivesTheDefaultLines) {
  ScriptConsole sc("\n");
  // Starts from zeroed lines, not from the defaults, so the equality below can only come from the
  // shipped file.
  HelpArea h{};
  std::memcpy(h.Marker, "HLP", 4);
  ASSERT_EQ(0, CompileHelpFile(sc.con(), KV_DATA_DIR, h));
  constexpr HelpArea defaults = DefaultConfigAreas().Help;
  for (int i = 0; i < kHelpLines; ++i) EXPECT_EQ(std::string(defaults.Lines[i]), std::string(h.Lines[i])) << i;
}

TEST(HelpCompiler, MissingFileLeavesTheLines) {
  ScriptConsole sc("/nonexistent/X.HLP\n");
  HelpArea h = DefaultConfigAreas().Help;
  EXPECT_EQ(-1, CompileHelpFile(sc.con(), "/nonexistent", h));
  EXPECT_NE(std::string::npos, sc.out().find("Can not open file: /nonexistent/X.HLP\n"));
  EXPECT_EQ(0, std::memcmp(&h, &kDefaults.Help, sizeof h));
}

// A driver file: signature, then a record named name.
std::string Driver(const char* name, uint8_t width, const char* signature = "KVS") {
  PrinterDriver p{};
  // Copies at most one byte less than the field; the record was zeroed before, so the name always
  // ends with a NUL.
  std::strncpy(p.DriverName, name, sizeof p.DriverName - 1);
  p.PrinterKind = 2;
  p.PaperWidth = width;
  p.PaperLength = 55;
  std::string bytes(signature, 3);
  // The signature takes 4 bytes with its NUL. The 96-byte record follows, which makes 100 bytes in
  // all.
  bytes += '\0';
  bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
  return bytes;
}

// What one run gave: the list and messages in out, the question with the number typed in err, and
// the record as it stands after the call.
struct Installed {
  int rc;
  std::string out, err;
  PrinterDriver printer;
};

Installed InstallFrom(const ScratchDir& home, const std::string& keys) {
  ScriptConsole sc(keys);
  Installed r{0, "", "", DefaultConfigAreas().Options.Printer};
  r.rc = InstallPrinterDriver(sc.con(), home.path(), r.printer);
  r.out = sc.out();
  r.err = sc.err();
  return r;
}

TEST(PrinterInstall, DefaultChoiceByNameInAnotherCase) {
  ScratchDir home;
  WriteFile(home / "A.drv", Driver("Other printer", 40));
  // Equals the name of the default record except for case, so this entry becomes the default and
  // Enter installs it. The extension may be in capitals too. Width 50 against 40 shows which file
  // was read.
  WriteFile(home / "B.DRV", Driver("epson 9P & COMPAT'S", 50));
  WriteFile(home / "notes.txt", "not a driver");
  Installed r = InstallFrom(home, "\n");
  ASSERT_EQ(0, r.rc) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("\n\nPrinter driver currently installed: EPSON 9p & Compat's\n"));
  EXPECT_NE(std::string::npos, r.out.find("\nPrinter Drivers Available:\n\n"));
  EXPECT_NE(std::string::npos, r.out.find("\t 0. A.drv           - Other printer       \n"));
  EXPECT_NE(std::string::npos, r.out.find("\t 1. B.DRV           - epson 9P & COMPAT'S \n"));
  EXPECT_EQ(std::string::npos, r.out.find("notes.txt"));
  EXPECT_EQ("Enter printer driver number  (0-  1) [  1]: 1\n", r.err);
  EXPECT_NE(std::string::npos, r.out.find("Now installing printer driver: B.DRV - epson 9P & COMPAT'S\n"));
  EXPECT_EQ(50, r.printer.PaperWidth);
  EXPECT_EQ(55, r.printer.PaperLength);
}

TEST(PrinterInstall, TwentyFirstFileIsNotOffered) {
  ScratchDir home;
  for (int i = 0; i < 21; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "P%02d.drv", i);
    WriteFile(home / name, Driver(name, static_cast<uint8_t>(20 + i)));
  }
  // 20 entries, 0 to 19, are the most the list takes. The answer 20 is therefore refused, wiped
  // from the screen and asked for again, and 19 is then accepted.
  Installed r = InstallFrom(home, "20\n19\n");
  ASSERT_EQ(0, r.rc);
  EXPECT_NE(std::string::npos, r.out.find("\t19. P19.drv"));
  EXPECT_EQ(std::string::npos, r.out.find("P20.drv"));
  // No driver carries the installed name, so there is no default: -1.
  EXPECT_EQ("Enter printer driver number  (0- 19) [ -1]: 20\b\b\b\b\b     \r"
            "Enter printer driver number  (0- 19) [ -1]: 19\n",
            r.err);
  // Each file has the width 20 + its number, so 39 proves that P19.drv was installed.
  EXPECT_EQ(39, r.printer.PaperWidth);
}

TEST(PrinterInstall, BadDriversAreListedButNotInstalled) {
  ScratchDir home;
  WriteFile(home / "bad.drv", Driver("Wrong signature", 33, "XYZ"));
  // 60 of the 100 bytes: the signature is right, but the record is cut off.
  WriteFile(home / "short.drv", Driver("Cut short", 33).substr(0, 60));
  // Too short even for the signature; its name column in the list stays blank.
  WriteFile(home / "tiny.drv", "KV");
  for (const char* choice : {"0\n", "1\n", "2\n"}) {
    Installed r = InstallFrom(home, choice);
    EXPECT_EQ(-1, r.rc) << choice;
    EXPECT_NE(std::string::npos, r.out.find("Printer driver error in file: " + home.path() + "/")) << r.out;
    EXPECT_EQ(0, std::memcmp(&r.printer, &kDefaults.Options.Printer, sizeof r.printer));
  }
  // The list shows the name from a file even when its signature is wrong; that is checked only
  // once the file has been chosen.
  Installed r = InstallFrom(home, "0\n");
  EXPECT_NE(std::string::npos, r.out.find("\t 0. bad.drv         - Wrong signature     \n"));
  EXPECT_NE(std::string::npos, r.out.find("\t 2. tiny.drv        -                     \n"));
}

// Keys that remove a file just before they are read, as if it went away
// while the list was on the screen.
struct VanishingInput {
  std::string remove;
  std::string keys;
  size_t at = 0;
};

// The read function of a stdio stream. The first call comes when the installer waits for the
// number, after the list is printed, and deletes the driver file; clearing the name makes this
// happen once. When the keys are used up it returns 0, which stdio takes as the end of the input.
ssize_t ReadVanishing(void* cookie, char* buf, size_t size) {
  auto* v = static_cast<VanishingInput*>(cookie);
  if (!v->remove.empty()) {
    std::remove(v->remove.c_str());
    v->remove.clear();
  }
  size_t n = std::min(size, v->keys.size() - v->at);
  std::memcpy(buf, v->keys.data() + v->at, n);
  v->at += n;
  return static_cast<ssize_t>(n);
}

TEST(PrinterInstall, ChosenFileThatCannotBeOpened) {
  ScratchDir home;
  WriteFile(home / "GONE.drv", Driver("Gone", 33));
  VanishingInput input{home / "GONE.drv", "0\n"};
  cookie_io_functions_t io{ReadVanishing, nullptr, nullptr, nullptr};
  std::FILE* in = fopencookie(&input, "r", io);
  char* out_buf = nullptr;
  size_t out_len = 0;
  std::FILE* out = open_memstream(&out_buf, &out_len);
  std::FILE* err = std::tmpfile();
  PrinterDriver printer = kDefaults.Options.Printer;
  int rc;
  {
    // The console lives in a block of its own, so it is gone before its streams are closed below.
    Console con(in, out, err);
    rc = InstallPrinterDriver(con, home.path(), printer);
  }
  // Closing the stream completes the buffer and its length, so this must come before they are
  // read. The buffer then belongs to the caller and is freed once the text is copied.
  std::fclose(out);
  std::string text(out_buf, out_len);
  std::free(out_buf);
  std::fclose(in);
  std::fclose(err);
  EXPECT_EQ(-1, rc);
  EXPECT_NE(std::string::npos, text.find("\t 0. GONE.drv        - Gone"));
  EXPECT_NE(std::string::npos, text.find("Can not open file: " + home.path() + "/GONE.drv\n")) << text;
  EXPECT_EQ(0, std::memcmp(&printer, &kDefaults.Options.Printer, sizeof printer));
}

TEST(PrinterInstall, NoDriverFiles) {
  ScratchDir home;
  // No input is supplied: without a driver file the function must return before it asks anything.
  Installed r = InstallFrom(home, "");
  EXPECT_EQ(-1, r.rc);
  EXPECT_NE(std::string::npos,
            r.out.find("\nNo printer driver available (Copy *.DRV to directory: " + home.path() + ".)!\n\n"));
}

TEST(PrinterInstall, ShippedDriversCarryTheirCommands) {
  struct Case {
    const char* file;
    int kind, variant;
    const char* graphics;
    const char* column;
  } cases[] = {
      {"EPSON9.drv", 0, 0, "\x1b*\x01%c%c", ""},
      {"EPSON24.drv", 1, 0, "\x1b*\x27%c%c", "\x1b\\%c%c"},
      {"LASERJET.drv", 2, 0, "\x1b*r1A", "\x1b*p%dX"},
      {"DESKJET.drv", 2, 1, "\x1b*r1A", "\x1b*p%dX"},
  };
  for (const Case& c : cases) {
    std::string bytes = ReadFile(std::string(KV_DATA_DIR) + "/" + c.file);
    ASSERT_EQ(100u, bytes.size()) << c.file;
    EXPECT_EQ(0, std::memcmp(bytes.data(), "KVS", 4)) << c.file;
    PrinterDriver p;
    // Copied out instead of cast, because the record starts at offset 4 of a character buffer.
    std::memcpy(&p, bytes.data() + 4, sizeof p);
    EXPECT_EQ(c.kind, p.PrinterKind) << c.file;
    EXPECT_EQ(c.variant, p.DriverVariant) << c.file;
    EXPECT_STREQ(c.graphics, p.GraphicsFormat) << c.file;
    EXPECT_STREQ(c.column, p.ColumnFormat) << c.file;
    EXPECT_NE('\0', p.DriverName[0]) << c.file;
    EXPECT_EQ('\0', p.DriverName[19]) << c.file;
    EXPECT_LE(p.SetupLength, 9) << c.file;
    if (c.kind == 2) {
      EXPECT_STREQ("\x1b*b%dW", p.RowDataFormat) << c.file;
      EXPECT_STREQ("\x1b*p%dY", p.RowFormat) << c.file;
      EXPECT_STREQ("\x1b*rB", p.GraphicsEnd) << c.file;
      // The literal is split because E is a hex digit and would otherwise be read as part of the
      // escape before it.
      EXPECT_STREQ("\x1b" "E", p.InitString) << c.file;
    } else {
      EXPECT_STREQ("\x1b" "3%c\r\n", p.LineFeedFormat) << c.file;
      EXPECT_STREQ("\x1b@", p.InitString) << c.file;
    }
  }
  // The 9-pin driver is the editor's default record.
  std::string nine = ReadFile(std::string(KV_DATA_DIR) + "/EPSON9.drv");
  // Skips the 4 signature bytes and compares the 96 of the record.
  EXPECT_EQ(0, std::memcmp(nine.data() + 4, &kDefaults.Options.Printer, 96));
}

}  // namespace
}  // namespace kv::cfg::test
