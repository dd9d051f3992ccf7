// Whole sessions with files: the built editor runs headless in a temporary
// directory on a key script, and the files it leaves are read byte for byte.
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "editor_install.h"
#include "headless_run.h"
#include "output/hz_codec.h"
#include "output/zw_codec.h"

namespace fs = std::filesystem;

namespace kvtest {
namespace {

// GB2312 bytes: 第一行 and 末行.
const std::string kFirst = "\xb5\xda\xd2\xbb\xd0\xd0";
const std::string kLast = "\xc4\xa9\xd0\xd0";

TEST(FileSession, EditedCrLfFileIsSavedExactlyWithItsBackup) {
  struct Case {
    bool save_binary;
    std::string eol;
  } cases[] = {{true, "\n"}, {false, "\r\n"}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string exe = InstallEditor(dir, [&](kv::OptionsArea& o) { o.SaveBinary = c.save_binary; });
    ASSERT_FALSE(exe.empty());
    const std::string original = kFirst + "\r\nline two\r\n" + kLast + "\r\n";
    WriteWholeFile(dir / "doc.txt", original);
    // Down to the second line, append to it, save, quit.
    HeadlessResult r = RunInstalled(dir, exe, "DOWN END \"!\" F2 ^F3", {"doc.txt"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(ReadWholeFile(dir / "doc.txt"), kFirst + c.eol + "line two!" + c.eol + kLast + c.eol);
    EXPECT_EQ(ReadWholeFile(dir / "doc.BAK"), original);
    EXPECT_FALSE(fs::exists(dir / "autosave.kvx"));
  }
}

TEST(FileSession, KeepChangesQuestionWhenSwitchingFiles) {
  TempDir dir;
  const std::string exe = InstallEditor(dir);
  WriteWholeFile(dir / "a.txt", "aaa\n");
  WriteWholeFile(dir / "b.txt", "bbb\nsecond\n");
  // a: X, F10, Y saves it. b: down, Z, F10, N discards. a again: F10 to b,
  // which opens at its top; Q, F10, C cancels and stays in b.
  HeadlessResult r = RunInstalled(dir, exe,
                                  "\"X\" F10 \"y\" screen=in-b DOWN \"Z\" F10 \"n\" screen=in-a F10 screen=b-again "
                                  "\"Q\" F10 \"c\" screen=stayed",
                                  {"a.txt", "b.txt"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "Xaaa\n");
  EXPECT_EQ(ReadWholeFile(dir / "b.txt"), "bbb\nsecond\n");
  EXPECT_EQ(r.Row(0, "in-b"), "bbb");
  EXPECT_EQ(r.Row(0, "in-a"), "Xaaa");
  EXPECT_EQ(r.Row(0, "b-again"), "bbb");
  EXPECT_EQ(r.Row(1, "b-again"), "second") << "the discarded Z is gone";
  EXPECT_EQ(r.Row(0, "stayed"), "Qbbb") << "C keeps the file and its change";
}

TEST(FileSession, SaveAsWritesACopyUnderTheNewName) {
  TempDir dir;
  const std::string exe = InstallEditor(dir);
  WriteWholeFile(dir / "a.txt", "aaa\n");
  // A plain file: SaveAs clears Modified, so QuitAll asks nothing and ends.
  HeadlessResult r = RunInstalled(dir, exe, "\"X\" ^F7 \"copy.txt\" ENTER ^F3", {"a.txt"});
  EXPECT_EQ(r.status, 0) << r.Screen();
  EXPECT_EQ(ReadWholeFile(dir / "copy.txt"), "Xaaa\n");
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "aaa\n");

  // A zW file: SaveAs writes plain text and the change stays to be saved.
  WriteWholeFile(dir / "z.txt", "zzz\n");
  r = RunInstalled(dir, exe, "\"X\" ^F7 \"plain.txt\" ENTER ^F3", {"-zw", "z.txt"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(ReadWholeFile(dir / "plain.txt"), "Xzzz\n");
  EXPECT_NE(r.Row(10).find("保留改动(YES/No/Cancel)?"), std::string::npos) << r.Screen();
}

TEST(FileSession, RenameOverwriteQuestionAndNamingAnUnnamedText) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string script;
    int status;
    std::string file, content;  // content "" : the file must not exist
  } cases[] = {
      // RenameFile writes nothing; the text is changed and still to be saved.
      {"rename", {"a.txt"}, "F7 \"b.txt\" ENTER ^F3", 3, "b.txt", ""},
      {"rename then save", {"a.txt"}, "F7 \"b.txt\" ENTER F2 ^F3", 0, "b.txt", "aaa"},
      {"existing file kept", {"a.txt"}, "\"X\" ^F7 \"c.txt\" ENTER \"q\"", 3, "c.txt", "old"},
      {"existing file overwritten", {"a.txt"}, "\"X\" ^F7 \"c.txt\" ENTER \"o\"", 3, "c.txt", "Xaaa"},
      {"unnamed text named at its save", {}, "\"hi\" F2 \"new.txt\" ENTER ^F3", 0, "new.txt", "hi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string exe = InstallEditor(dir);
    WriteWholeFile(dir / "a.txt", "aaa");
    WriteWholeFile(dir / "c.txt", "old");
    HeadlessResult r = RunInstalled(dir, exe, c.script, c.args);
    EXPECT_EQ(r.status, c.status) << r.Screen();
    if (c.content.empty()) EXPECT_FALSE(fs::exists(dir / c.file));
    else EXPECT_EQ(ReadWholeFile(dir / c.file), c.content);
    EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "aaa");
    if (c.status == 3 && c.content.empty()) {
      EXPECT_NE(r.Row(10).find("保留改动"), std::string::npos) << r.Screen();
    }
  }
}

TEST(FileSession, HzAndZwFilesAreDecodedOnLoadAndEncodedOnSave) {
  const std::string text = kFirst + " x~y\n";
  struct Case {
    const char* option;
    std::string file;
    std::string saved;
  } cases[] = {
      {"-hz", kv::EncodeHz(text), kv::EncodeHz("X" + text)},
      {"-zw", kv::EncodeZw(text).Text, kv::EncodeZw("X" + text).Text},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string exe = InstallEditor(dir);
    WriteWholeFile(dir / "a.txt", c.file);
    HeadlessResult r = RunInstalled(dir, exe, "screen=loaded \"X\" F2 ^F3", {c.option, "a.txt"});
    EXPECT_EQ(r.status, 0) << r.Screen();
    EXPECT_EQ(r.Row(0, "loaded"), "第一行 x~y") << c.option;
    std::string crlf;
    for (char ch : c.saved) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_EQ(ReadWholeFile(dir / "a.txt"), crlf) << c.option;
  }
}

TEST(FileSession, SaveBlockWithoutABlockWritesTheWholeTextInTextMode) {
  TempDir dir;
  const std::string exe = InstallEditor(dir);
  WriteWholeFile(dir / "a.txt", "one\ntwo\nthree\n");
  HeadlessResult r = RunInstalled(dir, exe, "@W \"all.txt\" ENTER ^F3", {"a.txt"});
  EXPECT_EQ(r.status, 0) << r.Screen();
  EXPECT_EQ(ReadWholeFile(dir / "all.txt"), "one\r\ntwo\r\nthree\r\n") << "CR LF even with SaveBinary";
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "one\ntwo\nthree\n");
}

// A marked block is written alone, even when deleting its bytes left it
// empty (an empty block stays marked): then the file is empty.
TEST(FileSession, SaveBlockWritesTheMarkedBytesOnlyEvenWhenNone) {
  struct Case {
    const char* keys;
    std::string written;
  } cases[] = {
      {"DOWN @L", "two\r\n"},
      {"DOWN RIGHT @B RIGHT RIGHT @B", "wo"},
      {"DOWN @B DEL", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string exe = InstallEditor(dir);
    WriteWholeFile(dir / "a.txt", "one\ntwo\nthree\n");
    HeadlessResult r = RunInstalled(dir, exe, std::string(c.keys) + " @W \"block.txt\" ENTER ^F3 \"N\"", {"a.txt"});
    EXPECT_EQ(r.status, 0) << c.keys << "\n" << r.Screen();
    ASSERT_TRUE(fs::exists(dir / "block.txt")) << c.keys;
    EXPECT_EQ(ReadWholeFile(dir / "block.txt"), c.written) << c.keys;
  }
}

TEST(FileSession, LineArgumentsAndTheSameFileTwice) {
  TempDir dir;
  const std::string exe = InstallEditor(dir);
  std::string lines;
  for (int i = 1; i <= 9; ++i) lines += "line" + std::to_string(i) + "\n";
  WriteWholeFile(dir / "a.txt", lines);
  WriteWholeFile(dir / "b.txt", lines);
  fs::create_directory(dir / "sub");
  WriteWholeFile(dir / "sub/c.txt", "ccc\n");
  // a at line 5, b at its end; a is named again. The ring is a, sub/c.txt
  // (added after a, the current slot then), b.
  HeadlessResult r = RunInstalled(dir, exe, "\"X\" F2 F10 \"Y\" F2 F10 \"Z\" F2 ^F3",
                                  {"a.txt", "+5", "b.txt", "+$", "a.txt", "sub/c.txt"});
  EXPECT_EQ(r.status, 0) << r.Screen();
  std::string a = lines;
  a.insert(a.find("line5"), "X");
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), a);
  EXPECT_EQ(ReadWholeFile(dir / "sub/c.txt"), "Yccc\n");
  EXPECT_EQ(ReadWholeFile(dir / "b.txt"), lines + "Z");
  EXPECT_EQ(ReadWholeFile(dir / "sub/c.BAK"), "ccc\n");
}

TEST(FileSession, AutosaveAfterTheConfiguredMinutesAndTheWarningNextTime) {
  TempDir early, dir;
  const auto two_minutes = [](kv::OptionsArea& o) { o.AutoSaveMinutes = 2; };
  // 2 x 1090 ticks after the load: not yet at 2000, written by 2300.
  const std::string early_exe = InstallEditor(early, two_minutes);
  WriteWholeFile(early / "a.txt", "aaa\n");
  HeadlessResult r = RunInstalled(early, early_exe, "\"X\" wait=2000", {"a.txt"});
  EXPECT_EQ(r.status, 3);
  EXPECT_FALSE(fs::exists(early / "autosave.kvx"));

  const std::string exe = InstallEditor(dir, two_minutes);
  WriteWholeFile(dir / "a.txt", "aaa\n");
  r = RunInstalled(dir, exe, "\"X\" wait=2300", {"a.txt"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(ReadWholeFile(dir / "autosave.kvx"), "Xaaa\r\n");
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "aaa\n");

  r = RunInstalled(dir, exe, "", {"a.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("stopped abnormally"), std::string::npos) << r.output;
  EXPECT_EQ(ReadWholeFile(dir / "autosave.kvx"), "Xaaa\r\n");
}

TEST(FileSession, FailedSaveKeepsTheChangesToSave) {
  TempDir dir;
  const std::string exe = InstallEditor(dir);
  WriteWholeFile(dir / "a.txt", "aaa\n");
  // /proc takes no new files, even from root; a directory closed to us does
  // the same for anyone else.
  std::string target = "/proc/kv-no-such.txt";
  if (geteuid() != 0) {
    fs::create_directory(dir / "closed");
    fs::permissions(dir / "closed", fs::perms::owner_read | fs::perms::owner_exec);
    target = dir / "closed/x.txt";
  }
  HeadlessResult r = RunInstalled(dir, exe, "\"X\" F7 \"" + target + "\" ENTER F2 screen=failed ^F3", {"a.txt"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.Row(10, "failed").find("存盘错误：" + target), std::string::npos) << r.Screen("failed");
  EXPECT_NE(r.Row(10).find("保留改动"), std::string::npos) << "Modified stays set";
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "aaa\n");
}

TEST(FileSession, DirectoryWindowAndTheFileList) {
  TempDir dir;
  const std::string exe = InstallEditor(dir);
  WriteWholeFile(dir / "a.txt", "aaa\n");
  fs::create_directory(dir / "sub");
  WriteWholeFile(dir / "sub/c.txt", "ccc\n");
  fs::create_directory(dir / "sub/deeper");
  // F8, a directory name: the window lists " /.." and " /deeper" before
  // c.txt; End and Enter open c.txt. Then the list of open files.
  HeadlessResult r =
      RunInstalled(dir, exe, "F8 \"sub\" ENTER screen=window END ENTER screen=c #F10 screen=list END ENTER", {"a.txt"});
  EXPECT_EQ(r.status, 3);
  const std::string window = r.Screen("window");
  EXPECT_LT(window.find("/.."), window.find("/deeper")) << window;
  EXPECT_LT(window.find("/deeper"), window.find("c.txt")) << window;
  EXPECT_EQ(r.Row(0, "c"), "ccc");
  const std::string list = r.Screen("list");
  EXPECT_NE(list.find("< File List >"), std::string::npos) << list;
  EXPECT_LT(list.find(dir / "sub/c.txt"), list.find(dir / "a.txt")) << "the current file first";
  EXPECT_EQ(r.Row(0), "aaa");
}

TEST(FileSession, ListDirShowsSizesTotalsAndFreeSpace) {
  TempDir dir;
  const std::string exe = InstallEditor(dir);
  fs::create_directory(dir / "d");
  WriteWholeFile(dir / "d/one.txt", "1");
  WriteWholeFile(dir / "d/big.txt", std::string(1999, 'x'));
  fs::create_directory(dir / "d/inner");
  // Alt+F1 is the built-in macro ListDir, EditFile.
  HeadlessResult r = RunInstalled(dir, exe, "@F1 ^BS \"d\" ENTER screen=listing", {});
  EXPECT_EQ(r.status, 3);
  const std::string listing = r.Screen("listing");
  EXPECT_NE(listing.find("one.txt        1k"), std::string::npos) << listing;
  EXPECT_NE(listing.find("big.txt        2k"), std::string::npos) << listing;
  EXPECT_NE(listing.find("[inner]"), std::string::npos) << listing;
  EXPECT_NE(r.Row(0, "listing").find("共 4 文件 1K 字节"), std::string::npos) << listing;  // .., inner and two files
  EXPECT_NE(r.Row(0, "listing").find("剩余空间："), std::string::npos) << listing;
}

// ListDir's K are thousands of bytes: each file rounded up, the total of
// whole thousands, the free space in thousands (sizes where 1024 would give
// other figures).
TEST(FileSession, ListDirCountsKInThousandsOfBytes) {
  TempDir dir;
  const std::string exe = InstallEditor(dir);
  fs::create_directory(dir / "d");
  const std::pair<const char*, size_t> files[] = {{"a.txt", 5}, {"b.txt", 1000}, {"c.txt", 1001}, {"d.txt", 2047}};
  for (const auto& [name, size] : files) WriteWholeFile(dir / ("d/" + std::string(name)), std::string(size, 'x'));
  auto free_bytes = [&] {
    struct statvfs st;
    return statvfs((dir / "d").c_str(), &st) == 0 ? static_cast<double>(st.f_bavail) * st.f_frsize : 0.0;
  };
  const double free_before = free_bytes();
  HeadlessResult r = RunInstalled(dir, exe, "@F1 ^BS \"d/*.txt\" ENTER screen=listing", {});
  const double free_after = free_bytes();
  EXPECT_EQ(r.status, 3);
  const std::string listing = r.Screen("listing");
  for (const char* shown : {"a.txt          1k", "b.txt          1k", "c.txt          2k", "d.txt          3k"})
    EXPECT_NE(listing.find(shown), std::string::npos) << shown << "\n" << listing;
  const std::string row0 = r.Row(0, "listing");
  EXPECT_NE(row0.find("共 4 文件 4K 字节"), std::string::npos) << row0;  // 0 + 1 + 1 + 2 whole thousands
  const size_t at = row0.find("剩余空间：");
  ASSERT_NE(at, std::string::npos) << row0;
  const double shown_k = std::strtod(row0.c_str() + at + std::string("剩余空间：").size(), nullptr);
  ASSERT_GT(free_before, 0.0);
  for (double free : {free_before, free_after})
    EXPECT_LT(std::abs(shown_k - free / 1000), std::abs(shown_k - free / 1024)) << row0;
}

TEST(FileSession, ListDirOfNothingOfTheRootAndOfNowhere) {
  TempDir dir;
  const std::string exe = InstallEditor(dir);
  fs::create_directory(dir / "d");
  WriteWholeFile(dir / "d/one.txt", "1");
  struct Case {
    std::string answer;
    std::string row0_start;  // the listing's head line, up to the totals
    std::string shown;       // also on row 0, or on the BottomLine when the head is empty
  } cases[] = {
      {"d/*.zzz", "目录： " + dir.path() + "/d/*.zzz", "没有文件 ?"},
      {"/", "目录： /*", "共 "},  // a root ending with '/' lists every entry
      {"nowhere/x", "", "不能打开文件：nowhere/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    HeadlessResult r = RunInstalled(dir, exe, "@F1 ^BS \"" + c.answer + "\" ENTER screen=listing", {});
    EXPECT_EQ(r.status, 3);
    const std::string row0 = r.Row(0, "listing");
    if (c.row0_start.empty()) {
      EXPECT_EQ(row0.find("目录："), std::string::npos) << r.Screen("listing");
      EXPECT_EQ(r.Row(10, "listing"), c.shown) << r.Screen("listing");
    } else {
      EXPECT_EQ(row0.substr(0, c.row0_start.size()), c.row0_start) << r.Screen("listing");
      EXPECT_NE(row0.find(c.shown), std::string::npos) << r.Screen("listing");
      EXPECT_NE(row0.find("剩余空间："), std::string::npos) << r.Screen("listing");
    }
  }
}

TEST(FileSession, PromptsOfferTheNameBelowTheCurrentDirectory) {
  TempDir dir;
  const std::string exe = InstallEditor(dir);
  fs::create_directory(dir / "sub");
  WriteWholeFile(dir / "sub/a.txt", "aaa\n");
  // End keeps the offered name and appends to it.
  HeadlessResult r = RunInstalled(dir, exe, "F8 screen=edit END \"2\" ENTER \"Q\" ^F7 screen=saveas ESC F2 ^F3",
                                  {dir / "sub/a.txt"});
  EXPECT_EQ(r.status, 0) << r.Screen();
  EXPECT_EQ(r.Row(10, "edit"), "编辑文件(F1=DIR): sub/a.txt");
  EXPECT_EQ(r.Row(10, "saveas"), "写为：sub/a.txt2");
  EXPECT_EQ(ReadWholeFile(dir / "sub/a.txt2"), "Q");
}

TEST(FileSession, LeavingAFileTakesTheBlockAlongEvenWhenNothingIsLeft) {
  TempDir dir;
  const std::string exe = InstallEditor(dir);
  WriteWholeFile(dir / "a.txt", "abc\n");
  struct Case {
    const char* name;
    std::string script;
    std::string row0;
  } cases[] = {
      // Shift+Right twice marks "bc"; the copy runs before the prompt, so
      // escaping it leaves the block in the store, unmarked, with the cursor
      // where the block began. ^Y pastes it at the end.
      {"EditFile escaped", "RIGHT #RIGHT #RIGHT F8 ESC \"X\" END ^Y", "aXbcbc"},
      // NextFile with one open file asks nothing and reloads nothing.
      {"NextFile alone", "\"Q\" F10 \"Z\"", "QZabc"},
      {"PrevFile alone", "RIGHT #RIGHT @F10 \"Z\" END ^Y", "aZbcb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessResult r = RunInstalled(dir, exe, c.script, {"a.txt"});
    EXPECT_EQ(r.status, 3) << r.errors;
    EXPECT_EQ(r.Row(0), c.row0) << r.Screen();
    EXPECT_EQ(r.Row(10).find("保留改动"), std::string::npos) << r.Screen();
    EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "abc\n");
  }
}

TEST(FileSession, QuitFileOnTheLastFileEndsTheEditor) {
  TempDir dir;
  const std::string exe = InstallEditor(dir);
  HeadlessResult r = RunInstalled(dir, exe, "F3", {"new.txt"});
  EXPECT_EQ(r.status, 0) << r.Screen();
  EXPECT_FALSE(fs::exists(dir / "new.txt"));
}

TEST(FileSession, TheMenuRunsTheChosenCommand) {
  TempDir dir;
  const std::string exe = InstallEditor(dir);
  WriteWholeFile(dir / "a.txt", "ab\ncd\n");
  // Escape opens the menu; 编辑功能 then 当前情况 (FileStatus).
  HeadlessResult r = RunInstalled(dir, exe, "ESC screen=menu RIGHT HOME DOWN DOWN DOWN DOWN DOWN ENTER", {"a.txt"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.Row(0, "menu").find("文件管理"), std::string::npos) << r.Screen("menu");
  EXPECT_NE(r.Row(10).find("文件：a.txt"), std::string::npos) << r.Screen();
  EXPECT_NE(r.Row(10).find("3 行"), std::string::npos) << r.Screen();
  EXPECT_EQ(r.Row(0), "ab");
}

TEST(FileSession, RecordedMacroSavedAndReplayedWithX) {
  TempDir dir;
  const std::string exe = InstallEditor(dir);
  WriteWholeFile(dir / "a.txt", "aaa\n");
  WriteWholeFile(dir / "b.txt", "bbb\n");
  // Record: End, "hi", Enter. Save it as rec.KVM, leave a unchanged.
  HeadlessResult r = RunInstalled(dir, exe, "F11 END \"hi\" ENTER F11 @F11 \"rec\" ENTER ^F3 \"n\"", {"a.txt"});
  EXPECT_EQ(r.status, 0) << r.Screen();
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "aaa\n");
  const std::string macro = ReadWholeFile(dir / "rec.KVM");
  ASSERT_EQ(macro.substr(0, 4), std::string("KVM\0", 4));
  EXPECT_EQ(macro.back(), '\0');
  EXPECT_NE(macro.find("hi"), std::string::npos);

  r = RunInstalled(dir, exe, "F2 ^F3", {"-xrec", "b.txt"});
  EXPECT_EQ(r.status, 0) << r.Screen();
  EXPECT_EQ(ReadWholeFile(dir / "b.txt"), "bbbhi\n\n");
}

TEST(FileSession, AMenuChoiceIsRecordedInPlaceOfTheKeyThatOpenedTheMenu) {
  TempDir dir;
  const std::string exe = InstallEditor(dir);
  WriteWholeFile(dir / "a.txt", "abc\n");
  // Record Escape (the menu), 编辑功能, 复制本行: the macro holds DupLine alone.
  HeadlessResult r = RunInstalled(
      dir, exe, "F11 ESC RIGHT HOME DOWN DOWN DOWN DOWN ENTER F11 @F11 \"dup\" ENTER ^F3 \"n\"", {"a.txt"});
  EXPECT_EQ(r.status, 0) << r.Screen();
  EXPECT_EQ(ReadWholeFile(dir / "dup.KVM"), std::string("KVM\0\x9c\0", 6));
  r = RunInstalled(dir, exe, "F2 ^F3", {"-xdup", "a.txt"});
  EXPECT_EQ(r.status, 0) << r.Screen();
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "abc\nabc\n");
}

TEST(FileSession, KillingTheEditorWhileItSavesLeavesTheOldOrTheNewFile) {
  TempDir dir;
  const std::string exe = InstallEditor(dir, [](kv::OptionsArea& o) { o.SaveBinary = 0; });
  std::string old_text;
  for (int i = 0; old_text.size() < 60000; ++i) old_text += "line " + std::to_string(i) + " of the old text\n";
  std::string new_text = "X" + old_text;
  std::string old_file, new_file;
  for (char c : old_text) old_file += c == '\n' ? std::string("\r\n") : std::string(1, c);
  new_file = "X" + old_file;
  // One change, then save after save until the end of the script.
  std::string script = "\"X\"";
  for (int i = 0; i < 3000; ++i) script += " F2";
  WriteWholeFile(dir / "script.keys", script);
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    WriteWholeFile(dir / "doc.txt", old_file);
    RunAndKill(exe, dir.path(), "doc.txt", 20000 + rng() % 400000);
    const std::string now = ReadWholeFile(dir / "doc.txt");
    EXPECT_TRUE(now == old_file || now == new_file) << "round " << round << ": " << now.size() << " bytes";
    if (fs::exists(dir / "doc.BAK")) {
      const std::string backup = ReadWholeFile(dir / "doc.BAK");
      EXPECT_TRUE(backup == old_file || backup == new_file) << "round " << round;
    }
    fs::remove(dir / "doc.BAK");
  }
}

}  // namespace
}  // namespace kvtest
