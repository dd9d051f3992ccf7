// Printing through the editor as a user does it: the dialogue keys, a file,
// a printer port whose destination fails, Ctrl-Break during a job.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "engine_harness.h"
#include "printer_oracle.h"
#include "print_model.h"
#include "session_support.h"

namespace kvtest {
namespace {

const std::string kZhong = "\xD6\xD0";

// Gives r0 to r29. At twelve lines to a page this needs three pages, so a job is still unfinished
// after its first page.
std::string ThirtyLines() {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "r" + std::to_string(i) + "\n";
  return text;
}

// The key script names its snapshots with screen=, and BottomLine reads them back by that name.
// "M" must turn the [C] of the prompt into [M]; "C" then restores continuous feed before the file
// is chosen.
TEST(PrintSession, DialogueKeysChangeThePaperFeedAndTheFileGetsTheJob) {
  TempDir dir;
  const std::string exe = InstallEditor(dir, [](kv::OptionsArea& o) {
    o.Printer = Driver24();
    // Without page numbers the expected picture consists of the two text lines alone.
    o.PrintPageNumbers = 0;
  });
  ASSERT_FALSE(exe.empty());
  WriteWholeFile(dir / "doc.txt", "abc\n" + kZhong + "\n");
  HeadlessResult r = RunPrinting(dir, exe,
                                 "^P screen=asked \"M\" screen=manual \"C\" \"F\" \"out.prn\" ENTER ENTER "
                                 "screen=done ^F3",
                                 {"doc.txt"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(BottomLine(r, "asked"), "24针打印：  C-连续进纸/M-手动进纸  P-打印 F-文件 [C]?");
  EXPECT_EQ(BottomLine(r, "manual"), "24针打印：  C-连续进纸/M-手动进纸  P-打印 F-文件 [M]?");
  EXPECT_EQ(BottomLine(r, "done"), "打印结束。");
  const Decoded got = DecodeEscP(ReadWholeFile(dir / "out.prn"), false, 60);
  ASSERT_TRUE(got.problems.empty()) << got.problems.front();
  Bitmap want;
  // The left margin is 2 * 24 = 48 dots, and the second line lies 24 + 12 = 36 units below the
  // first.
  DrawRuns(want, {{48, 60, "abc"}, {48, 96, kZhong}}, Dots::k24);
  EXPECT_EQ(FirstDifference(want, got.pages[0]), "");
  // Printing must leave the document itself untouched.
  EXPECT_EQ(ReadWholeFile(dir / "doc.txt"), "abc\n" + kZhong + "\n");
}

TEST(PrintSession, AnExistingFileIsReplacedOnlyAfterOverwriteAndEscapeEndsTheDialogue) {
  TempDir dir;
  const std::string exe = InstallEditor(dir, [](kv::OptionsArea& o) { o.Printer = Driver24(); });
  WriteWholeFile(dir / "doc.txt", "abc\n");
  WriteWholeFile(dir / "keep.prn", "old");
  // "Q" declines to overwrite and must lead back to the question for the name; the two ESC then
  // leave the dialogue.
  HeadlessResult r = RunPrinting(dir, exe,
                                 "^P \"F\" \"keep.prn\" ENTER screen=exists \"Q\" screen=again ESC ESC screen=gone ^F3",
                                 {"doc.txt"});
  EXPECT_EQ(BottomLine(r, "exists"), "文件已存在(Overwrite/Quit)?");
  // rfind with position 0 can match at the very start alone, so this tests for a prefix and
  // accepts whatever name follows it.
  EXPECT_EQ(BottomLine(r, "again").rfind("输出文件：", 0), 0u) << BottomLine(r, "again");
  EXPECT_EQ(ReadWholeFile(dir / "keep.prn"), "old");
}

TEST(PrintSession, AFailingDestinationAsksRetryOrAbortAndTheTextStays) {
  struct Case {
    const char* destination;
    // Spliced into the script after the first question. "R" tries again and must meet the same
    // question, which is stored as q2 before "A" aborts.
    const char* keys;
    int questions;
  } cases[] = {
      {"/dev/full", "\"R\" screen=q2 \"A\"", 2},   // writes fail
      {"/dev/kvtest-no-printer", "\"A\"", 1},      // no device
      {"cups:kvtest-no-such-queue", "\"A\"", 1},   // the spooler refuses the finished job (or there is none)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    TempDir dir;
    const std::string exe = InstallEditor(dir, [](kv::OptionsArea& o) { o.Printer = Driver24(); });
    WriteWholeFile(dir / "doc.txt", "first line\nsecond\n");
    // KVLPT1 sends the first port to the case's destination. CUPS_SERVER names a socket that does
    // not exist, so the queue case fails alike on machines with and without a running spooler.
    // After the abort, END, "!" and F2 edit and save the text, which shows that the editor still
    // works and the cursor is still on the first line.
    HeadlessResult r = RunPrinting(dir, exe,
                                   std::string("^P \"P\" ENTER screen=q1 ") + c.keys +
                                       " wait=30 screen=after END \"!\" F2 ^F3",
                                   {"doc.txt"}, {{"KVLPT1", c.destination}, {"CUPS_SERVER", "/nonexistent/kvtest.sock"}});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(BottomLine(r, "q1"), "打印机没有准备好 (Retry/Abort)?");
    // The q2 snapshot is taken only by the case that retries.
    if (c.questions == 2) {
      EXPECT_EQ(BottomLine(r, "q2"), "打印机没有准备好 (Retry/Abort)?");
    }
    EXPECT_EQ(BottomLine(r, "after"), "打印中断！");
    EXPECT_EQ(r.Row(0, "after"), "first line");
    EXPECT_EQ(ReadWholeFile(dir / "doc.txt"), "first line!\nsecond\n");
  }
}

// An output file whose writes fail asks once and Abort ends the job; a FIFO
// that no one reads is no file to write: its name is asked again.
TEST(PrintSession, AnOutputFileThatTakesNothingIsAskedAboutOnce) {
  TempDir dir;
  const std::string exe = InstallEditor(dir, [](kv::OptionsArea& o) { o.Printer = Driver24(); });
  WriteWholeFile(dir / "doc.txt", ThirtyLines());
  // An ordinary blocking open of a FIFO for writing waits until a reader comes. The editor must
  // not hang there, or the script would never reach its "again" snapshot.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  HeadlessResult full = RunPrinting(dir, exe, "^P \"F\" \"/dev/full\" ENTER \"O\" ENTER screen=q1 \"A\" wait=30 screen=after ^F3",
                                    {"doc.txt"});
  EXPECT_EQ(full.status, 0) << full.errors;
  EXPECT_EQ(BottomLine(full, "q1"), "打印机没有准备好 (Retry/Abort)?");
  // A single "A" was typed, so a second Retry/Abort question would stand here in place of this
  // message.
  EXPECT_EQ(BottomLine(full, "after"), "打印中断！");

  HeadlessResult fifo = RunPrinting(dir, exe, "^P \"F\" \"fifo\" ENTER \"O\" screen=again ESC ^F3", {"doc.txt"});
  EXPECT_EQ(fifo.status, 0) << fifo.errors;
  EXPECT_EQ(BottomLine(fifo, "again"), "输出文件：fifo");
}

// With manual feed the job stops to ask for new paper. SPACE lets it go on and ^C breaks it right
// after, so the output must hold the first page complete and nothing of r12 or later.
TEST(PrintSession, CtrlBreakAfterAPaperChangeLeavesTheFirstPageWhole) {
  TempDir dir;
  const std::string exe = InstallEditor(dir, [](kv::OptionsArea& o) {
    o.Printer = Driver24();
    o.ContinuousPaper = 0;
  });
  WriteWholeFile(dir / "doc.txt", ThirtyLines());
  HeadlessResult r = RunPrinting(dir, exe, "^P \"P\" ENTER screen=change SPACE ^C wait=30 screen=after ^F3",
                                 {"doc.txt"}, {{"KVLPT1", dir / "lpt1.out"}});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(BottomLine(r, "change"), "请换纸，按任意键继续，ESC中断");
  EXPECT_EQ(BottomLine(r, "after"), "打印中断！");
  const Decoded got = DecodeEscP(ReadWholeFile(dir / "lpt1.out"), false, 60);
  ASSERT_TRUE(got.problems.empty()) << got.problems.front();
  std::vector<GlyphRun> runs;
  for (int i = 0; i < 12; ++i) runs.push_back({48, 60 + 36 * i, "r" + std::to_string(i)});
  // The page number is centred as in the layout rules: 14 free full widths, halved, are 14 * 12
  // dots from the margin at 48. Its height is the body end 480 plus 80.
  runs.push_back({48 + 14 * 12, 560, "- 1 -"});
  Bitmap want;
  DrawRuns(want, runs, Dots::k24);
  EXPECT_EQ(FirstDifference(want, got.pages[0]), "");
  EXPECT_EQ(got.resets, 1);  // no reset at the end of an interrupted job
}

// Gives the editor a font directory with the 16-dot files alone, so the message must come from the
// missing 24-dot fonts that this printer needs.
TEST(PrintSession, MissingFontsAreToldAndNothingIsPrinted) {
  TempDir dir;
  const std::string exe = InstallEditor(dir, [](kv::OptionsArea& o) { o.Printer = Driver24(); });
  std::filesystem::create_directory(dir / "fonts");
  for (const char* f : {"ascii.16", "CCLIB.16", "CCLIBF.16"})
    std::filesystem::copy_file(std::string(KV_DATA_DIR) + "/" + f, dir / (std::string("fonts/") + f));
  // Written after InstallEditor, so that this font path is the one the editor finds when it
  // starts.
  WriteWholeFile(dir / "KAVORI.INI", "KVZK=" + (dir / "fonts") + "\n");
  WriteWholeFile(dir / "doc.txt", "abc\n");
  HeadlessResult r = RunPrinting(dir, exe, "^P \"F\" \"out.prn\" ENTER screen=missing SPACE ^F3", {"doc.txt"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(BottomLine(r, "missing"), "24点阵字库不存在");
  // The file was named before the fonts were found missing, yet no printer data may have reached
  // it.
  EXPECT_EQ(ReadWholeFile(dir / "out.prn"), "");
}

TEST(PrintSession, PortsTakeTheirDestinationFromKavoriIniAndTheEnvironmentFirst) {
  TempDir dir;
  const std::string exe = InstallEditor(dir, [](kv::OptionsArea& o) {
    o.Printer = Driver24();
    // The option counts ports from zero, so 2 stands for LPT3.
    o.PrinterPort = 2;  // LPT3
  });
  // The blank in the file name checks that the value is read to the end of its line. LPT4 is set
  // as a neighbour: its file would appear if the port number were off by one.
  WriteWholeFile(dir / "KAVORI.INI", std::string("KVZK=") + KV_DATA_DIR + "\nKVDIC=.\nLPT3=" + (dir / "ini name.out") +
                                         "\nLPT4=" + (dir / "lpt4.out") + "\n");
  WriteWholeFile(dir / "doc.txt", "abc\n");
  RunPrinting(dir, exe, "^P \"P\" ENTER ^F3", {"doc.txt"});
  EXPECT_NE(ReadWholeFile(dir / "ini name.out"), "");
  // The LPT3 line is still in KAVORI.INI during this second run, so output in env.out shows that
  // the environment wins over it.
  RunPrinting(dir, exe, "^P \"P\" ENTER ^F3", {"doc.txt"}, {{"KVLPT3", dir / "env.out"}});
  EXPECT_NE(ReadWholeFile(dir / "env.out"), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "lpt4.out"));
}

}  // namespace
}  // namespace kvtest
