// The printing engine's line rules: the 9-pin bands and double strike, the
// page printers' raster rows, the ready check, Ctrl-Break, the paper change,
// the marked block, and drivers, paper and fonts that cannot print.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine_harness.h"
#include "headless_run.h"
#include "output/printer_driver.h"
#include "printer_oracle.h"
#include "print_model.h"

namespace kvtest {
namespace {

// The two GB bytes of 中, a glyph as wide as two ASCII ones.
const std::string kZhong = "\xD6\xD0";

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Without page numbers a page holds nothing but its text, so a test can list each glyph it
// expects.
kv::PrintOptions NoNumbers() {
  kv::PrintOptions o;
  o.PageNumbers = false;
  return o;
}

// Prints an ASCII line, a mixed one, an empty one and a last one without newline, once plain and
// once with double strike, and compares the decoded roll with the model.
TEST(PrintNinePin, BandsAreTwentyThreeUnitsApartAndDoubleStrikeAddsOneUnitPerPass) {
  for (bool double_strike : {false, true}) {
    SCOPED_TRACE(double_strike ? "double strike" : "normal");
    kv::PrintOptions o = NoNumbers();
    o.DoubleStrike = double_strike;
    auto run = RunJob(DriverNine(), o, "ab\n" + kZhong + "x\n\nz");
    ASSERT_EQ(run->result, kv::PrintResult::kDone);
    // Starting the decoder at 60 gives its rows the same origin as the y of the runs below.
    const Decoded got = DecodeEscP(run->out.bytes, true, 60);
    ASSERT_TRUE(got.problems.empty()) << got.problems.front();
    // A text line takes 24 + 23 units of band advances (1 more per repeated
    // band) and the spacing; an empty line 24 and the spacing.
    const int line = 47 + (double_strike ? 2 : 0) + 12;
    // Plain lines take 59 units, so the second starts at 119 and z, after the empty line's 36, at
    // 214; with double strike a line takes 61, which puts them at 121 and 218.
    Bitmap want;
    DrawRuns(want,
             {{32, 60, "ab", 1, false, double_strike},
              {32, 60 + line, kZhong + "x", 1, false, double_strike},
              {32, 60 + 2 * line + 36, "z", 1, false, double_strike}},
             Dots::kNinePin);
    EXPECT_EQ(FirstDifference(want, got.pages[0].Slice(0, 600)), "");
  }
}

// The 70 hanzi that fit are 70 * 16 = 1120 dots wide; the 71st wraps to the next line, 59 units
// down.
TEST(PrintNinePin, LineWiderThan1024DotsPrintsWhole) {
  kv::PrinterDriver d = DriverNine();
  d.PaperWidth = 70;
  d.LeftMargin = d.RightMargin = 0;
  auto run = RunJob(d, NoNumbers(), Repeat(kZhong, 71));
  ASSERT_EQ(run->result, kv::PrintResult::kDone);
  const Decoded got = DecodeEscP(run->out.bytes, true, 60);
  ASSERT_TRUE(got.problems.empty()) << got.problems.front();
  Bitmap want;
  DrawRuns(want, {{0, 60, Repeat(kZhong, 70)}, {0, 60 + 59, kZhong}}, Dots::kNinePin);
  EXPECT_EQ(FirstDifference(want, got.pages[0].Slice(0, 600)), "");
  // FirstDifference takes extra blank width for equal, so the widths are compared on their own.
  EXPECT_EQ(got.pages[0].width, want.width);
  EXPECT_GT(want.width, 1024);
}

TEST(PrintPagePrinter, LaserAndDeskJetRowsLandWhereTheGlyphsBelong) {
  for (bool deskjet : {false, true}) {
    SCOPED_TRACE(deskjet ? "DeskJet" : "LaserJet");
    std::string text;
    for (int i = 1; i <= 14; ++i) text += "L" + std::to_string(i) + kZhong + "\n";
    auto run = RunJob(DriverHp(deskjet), kv::PrintOptions{}, text);
    ASSERT_EQ(run->result, kv::PrintResult::kDone);
    const Decoded got = DecodePcl(run->out.bytes);
    ASSERT_TRUE(got.problems.empty()) << got.problems.front();
    // The 14 lines go 12 to the first page and 2 to the second. Both pages are ejected, which
    // leaves the decoder a third one that has to be blank.
    EXPECT_EQ(got.form_feeds, 2);
    EXPECT_EQ(got.resets, 2);  // at the start and at the end
    ASSERT_EQ(got.pages.size(), 3u);
    for (int page = 0; page < 2; ++page) {
      std::vector<GlyphRun> runs;
      for (int i = 0; i < (page == 0 ? 12 : 2); ++i) {
        const int n = page * 12 + i + 1;
        runs.push_back({48, 60 + i * 36, "L" + std::to_string(n) + kZhong});
      }
      // The number comes to x = 48 + 14 * 12 = 216 and y = 560 on both pages, however few lines
      // the page has.
      runs.push_back({48 + (20 - 2 - 2 - 2) * 12, 16 * 30 + 80, "- " + std::to_string(page + 1) + " -"});
      Bitmap want;
      DrawRuns(want, runs, Dots::k24);
      EXPECT_EQ(FirstDifference(want, got.pages[static_cast<size_t>(page)]), "") << "page " << page + 1;
    }
    EXPECT_EQ(got.pages[2].Ink(), 0);
  }
}

// The last argument sets up the printer's failures and the answers given to the job. Two failing
// reads ask twice and then print; one with retry turned off asks once and the job does not start.
TEST(PrintReadyCheck, RetryReadsTheStatusAgainAndAbortEndsTheJob) {
  auto retried = RunJob(Driver24(), NoNumbers(), "a\nb\n", false, 0, [](JobRun& r) { r.out.failing_reads = 2; });
  EXPECT_EQ(retried->result, kv::PrintResult::kDone);
  EXPECT_EQ(retried->answers.not_ready, 2);
  EXPECT_EQ(DecodeEscP(retried->out.bytes, false, 60).pages[0].Ink() > 0, true);

  auto aborted = RunJob(Driver24(), NoNumbers(), "a\nb\n", false, 0, [](JobRun& r) {
    r.out.failing_reads = 1;
    r.answers.retry = false;
  });
  EXPECT_FALSE(aborted->started);
  EXPECT_EQ(aborted->answers.not_ready, 1);
  // Nothing may have been sent, not even the set-up.
  EXPECT_EQ(aborted->out.bytes, "");
}

TEST(PrintReadyCheck, CtrlBreakStopsBeforeTheNextLineWithoutTheFinalReset) {
  // Check 0 is the job's start; each line's check follows.
  auto run = RunJob(Driver24(), NoNumbers(), "one\ntwo\nthree\nfour\n", false, 0,
                    [](JobRun& r) { r.answers.break_at_check = 3; });
  EXPECT_EQ(run->result, kv::PrintResult::kInterrupted);
  const Decoded got = DecodeEscP(run->out.bytes, false, 60);
  Bitmap want;
  // Checks 1 and 2 let the first two lines through, 36 units apart, and check 3 stops the job
  // before the third.
  DrawRuns(want, {{48, 60, "one"}, {48, 96, "two"}}, Dots::k24);
  EXPECT_EQ(FirstDifference(want, got.pages[0]), "");
  EXPECT_EQ(got.resets, 1);  // only the one at the start
  // The page was broken off, so it does not count as printed.
  EXPECT_EQ(run->pages, 0);
}

// 30 lines at 12 a page make three pages, so manual paper is asked for at the two changes between
// them and not before the first or after the last.
TEST(PrintPaperChange, ManualPaperAsksBetweenPagesOnlyAndEscStops) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "r" + std::to_string(i) + "\n";
  struct Case {
    kv::PrinterDriver driver;
    bool continuous, change;
    int asked;
    kv::PrintResult result;
  } cases[] = {
      {Driver24(), false, true, 2, kv::PrintResult::kDone},         // three pages, two changes
      {Driver24(), false, false, 1, kv::PrintResult::kInterrupted},  // ESC at the first
      {Driver24(), true, true, 0, kv::PrintResult::kDone},
      {DriverHp(false), false, true, 0, kv::PrintResult::kDone},     // a page printer feeds itself
  };
  for (const Case& c : cases) {
    kv::PrintOptions o;
    o.ContinuousPaper = c.continuous;
    auto run = RunJob(c.driver, o, text, false, 0, [&](JobRun& r) { r.answers.change_paper = c.change; });
    EXPECT_EQ(run->answers.paper_changes, c.asked);
    EXPECT_EQ(run->answers.tones, c.asked);
    EXPECT_EQ(run->result, c.result);
    if (!c.change) {
      // After ESC the output stays as it was when the paper was asked for: no reset or further
      // line follows.
      EXPECT_EQ(run->out.bytes.size(), run->answers.bytes_at_paper_change);
      EXPECT_EQ(run->pages, 1);
    }
  }
}

// The set-up is the five bytes ESC @ ESC x 1. The whole job must begin with them and equal the
// block's output from there on.
TEST(PrintBlock, TheMarkedBlockSendsNoSetUpAtItsStartButTheResetAtItsEnd) {
  auto whole = RunJob(Driver24(), NoNumbers(), "abc");
  auto block = RunJob(Driver24(), NoNumbers(), "abc", true);
  EXPECT_EQ(whole->out.bytes.rfind("\x1b@\x1bx\x01", 0), 0u);
  EXPECT_EQ(whole->out.bytes.substr(5), block->out.bytes);
  EXPECT_EQ(block->out.bytes.substr(block->out.bytes.size() - 2), "\x1b@");
}

TEST(PrintBadInput, DriverRecordsThatCannotPrintNameTheirField) {
  auto nine = DriverNine(), hp = DriverHp(false), twenty_four = Driver24();
  // spoil damages one field, and fault is the name DriverFault must then give. The memset cases
  // leave no terminating null, and the escape literal is split before the 3, which would otherwise
  // be read as part of the hex number.
  struct Case {
    const char* fault;
    std::function<void(kv::PrinterDriver&)> spoil;
    kv::PrinterDriver base;
  } cases[] = {
      {"LineFeedFormat", [](kv::PrinterDriver& d) { std::strcpy(d.LineFeedFormat, "\x1b" "3\r\n"); }, nine},
      {"GraphicsFormat", [](kv::PrinterDriver& d) { std::strcpy(d.GraphicsFormat, "\x1b*\x01%c"); }, nine},
      {"ColumnFormat", [](kv::PrinterDriver& d) { std::memset(d.ColumnFormat, 'x', sizeof d.ColumnFormat); }, twenty_four},
      {"RowDataFormat", [](kv::PrinterDriver& d) { std::strcpy(d.RowDataFormat, "\x1b*bW"); }, hp},
      {"RowFormat", [](kv::PrinterDriver& d) { std::strcpy(d.RowFormat, "\x1b*p%sY"); }, hp},
      {"SetupLength", [](kv::PrinterDriver& d) { d.SetupLength = 12; }, twenty_four},
      {"InitString", [](kv::PrinterDriver& d) { std::memset(d.InitString, 0x1b, sizeof d.InitString); }, nine},
  };
  for (const Case& c : cases) {
    kv::PrinterDriver d = c.base;
    // The driver has to pass before it is spoiled, or the fault found could come from elsewhere.
    EXPECT_EQ(kv::DriverFault(d), nullptr);
    c.spoil(d);
    const char* fault = kv::DriverFault(d);
    // A null result is turned into "none", so a fault that goes unnoticed shows as a readable
    // mismatch.
    EXPECT_STREQ(fault ? fault : "none", c.fault);
  }
  // The drivers the build ships all print.
  for (const char* name : {"EPSON9", "EPSON24", "LASERJET", "DESKJET"}) {
    const std::string bytes = ReadWholeFile(std::string(KV_DATA_DIR) + "/" + name + ".drv");
    ASSERT_EQ(bytes.size(), 100u) << name;
    kv::PrinterDriver d;
    // The record starts after the first 4 bytes of the file; the size is asserted first so that
    // the copy has bytes to read.
    std::memcpy(&d, bytes.data() + 4, sizeof d);
    EXPECT_EQ(kv::DriverFault(d), nullptr) << name;
    EXPECT_EQ(kv::CheckGeometry(d), kv::GeometryFault::kNone) << name;
  }
}

// Margins of 10 and 10 use up the 20 that the paper measures in either direction, so nothing is
// left to print on.
TEST(PrintBadInput, MarginsThatLeaveNoRoomAreRefused) {
  auto d = Driver24();
  d.LeftMargin = 10;
  d.RightMargin = 10;
  EXPECT_EQ(kv::CheckGeometry(d), kv::GeometryFault::kNoWidth);
  // A fresh driver, so that the width fault does not hide that of the length.
  d = Driver24();
  d.TopMargin = 10;
  d.BottomMargin = 10;
  EXPECT_EQ(kv::CheckGeometry(d), kv::GeometryFault::kNoLength);
}

TEST(PrintBadInput, TheLongestTextOfOneWordPrintsOnEveryKindWithinTheLineBuffer) {
  const std::string word(65530, 'w');
  for (const kv::PrinterDriver& d : {DriverNine(), Driver24(), DriverHp(false), DriverHp(true)}) {
    SCOPED_TRACE(d.DriverName);
    kv::PrintOptions o;
    auto run = RunJob(d, o, word);
    EXPECT_EQ(run->result, kv::PrintResult::kDone);
    // 32 columns a line; 12 lines a page, 8 of the taller 9-pin lines.
    const int lines = d.PrinterKind == 0 ? 8 : 12;
    // Rounded up, as the last page is only part full: 65530 columns at 384 a page make 171 pages,
    // and at 256 a page on the 9-pin printer 256.
    EXPECT_EQ(run->pages, (65530 + 32 * lines - 1) / (32 * lines));
  }
  // Margins that commands shrink to nothing still let every byte through.
  auto squeezed = RunJob(Driver24(), NoNumbers(), "\\RIGH=30\n" + std::string(100, 'q') + Repeat(kZhong, 10));
  EXPECT_EQ(squeezed->result, kv::PrintResult::kDone);
  EXPECT_GE(squeezed->pages, 1);
}

// Takes one font directory through its states in turn: empty, simplified fonts only, then one file
// cut to half. The steps build on the files left by those before, and each opens into a Fonts24 of
// its own.
TEST(PrintBadInput, MissingAndShortFontsAreTold) {
  TempDir dir;
  namespace fs = std::filesystem;
  const std::string data = KV_DATA_DIR;
  kv::HeadlessMachine m({}, "");
  std::string short_name;
  kv::Fonts24 none;
  EXPECT_EQ(kv::OpenFonts24(m, dir.path(), false, none, &short_name), kv::Fonts24Status::kMissing);
  fs::copy_file(data + "/ascii.24", dir / "ascii.24");
  fs::copy_file(data + "/CCLIB.24", dir / "CCLIB.24");
  kv::Fonts24 simplified_only;
  EXPECT_EQ(kv::OpenFonts24(m, dir.path(), false, simplified_only, &short_name), kv::Fonts24Status::kOk);
  // CCLIBF.24 has not been copied, so asking for the traditional fonts fails where the simplified
  // ones alone pass.
  kv::Fonts24 traditional_wanted;
  EXPECT_EQ(kv::OpenFonts24(m, dir.path(), true, traditional_wanted, &short_name), kv::Fonts24Status::kMissing);
  // A cut-off file: the glyphs it lacks read blank.
  const std::string full = ReadWholeFile(data + "/CCLIB.24");
  WriteWholeFile(dir / "CCLIB.24", full.substr(0, full.size() / 2));
  kv::Fonts24 cut;
  EXPECT_EQ(kv::OpenFonts24(m, dir.path(), false, cut, &short_name), kv::Fonts24Status::kShort);
  EXPECT_EQ(short_name, "CCLIB.24");
  uint8_t glyph[kv::kHanzi24Bytes];
  // F7 FE is glyph 81 * 94 + 93 = 7707, beyond the cut, and has to be blank throughout; B0 A1 is
  // glyph 940, in the half that was kept, and must still have ink.
  cut.Hanzi(0xF7, 0xFE, false, glyph);
  EXPECT_EQ(std::count(glyph, glyph + sizeof glyph, 0), static_cast<long>(sizeof glyph));
  cut.Hanzi(0xB0, 0xA1, false, glyph);
  EXPECT_LT(std::count(glyph, glyph + sizeof glyph, 0), static_cast<long>(sizeof glyph));
}

}  // namespace
}  // namespace kvtest
