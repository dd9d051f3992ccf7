// The ring of open files, turning typed names into paths, and loading and
// saving the text, on an editor of its own in a temporary directory.
#include "core/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/directory.h"
#include "core/editor.h"
#include "headless_run.h"
#include "output/hz_codec.h"
#include "platform/headless.h"

namespace kv {
namespace {

using kvtest::ReadWholeFile;
using kvtest::TempDir;
using kvtest::WriteWholeFile;
namespace fs = std::filesystem;

// Gives the bytes expected from a save in text mode. A CR already in the text is kept, so "\r\n"
// would come out as "\r\r\n".
std::string ToCrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// An editor whose current directory is a fresh temporary one; no keys.
class FilesTest : public ::testing::Test {
 protected:
  FilesTest() : old_cwd_(fs::current_path()), m_({}, dir_.path()), ed_(m_) {
    fs::current_path(dir_.path());
    cwd_ = fs::current_path().string();  // as the system spells it
    // No test here supplies keys. A prompt that opens unexpectedly ends the test with this
    // exception instead of waiting.
    m_.on_script_end = [] { throw std::runtime_error("the test asked for a key"); };
    TakeTextBlock(ed_);
    TakeDeletedStore(ed_);
  }
  // The body runs before the members are destroyed, so the process has left the temporary
  // directory by the time dir_ goes.
  ~FilesTest() override { fs::current_path(old_cwd_); }

  // Puts bytes into the editor without loading a file. Modified, the cursor, the block and the
  // slot's Incomplete stay as they were, so a test that depends on them sets them itself. The
  // length is not checked against the capacity.
  void SetText(const std::string& bytes) {
    std::copy(bytes.begin(), bytes.end(), ed_.text.Text);
    ed_.text.TextEnd = static_cast<int>(bytes.size());
    ed_.text.Text[ed_.text.TextEnd] = 0;
  }
  std::string Text() const { return std::string(reinterpret_cast<char*>(ed_.text.Text), ed_.text.TextEnd); }
  // The screen text ends with an LF. For "ab\ncd\n" end is 5, the search from 4 finds the LF at 2,
  // and the result is the two bytes from 3. With a single row the search finds nothing, and npos +
  // 1 wraps to 0, the right start.
  std::string BottomLine() const {
    std::string screen = m_.ScreenText();
    size_t end = screen.size() - 1, start = screen.rfind('\n', end - 1) + 1;
    return screen.substr(start, end - start);
  }
  // LoadFile reports the length it read. It has to go into TextEnd before Text() is called, which
  // cuts the buffer there.
  std::string Load(const std::string& name) {
    int n = LoadFile(ed_, name);
    ed_.text.TextEnd = n;
    return Text();
  }

  // Members are built in this order and destroyed in reverse. The old directory is noted before
  // the change, dir_ must exist before m_ takes its path, and ed_ refers to m_, so it must go
  // first.
  fs::path old_cwd_;
  TempDir dir_;
  std::string cwd_;
  HeadlessMachine m_;
  Editor ed_;
};

TEST_F(FilesTest, RingAddsAfterCurrentAndKeepsOneSlotPerName) {
  FileRing& r = ed_.files;
  ASSERT_EQ(AddSlot(ed_, "/a", TextEncoding::kPlain), 0);
  ASSERT_EQ(AddSlot(ed_, "/b", TextEncoding::kZw), 0);
  // Adding a slot makes it current, so /b is current here. Going back to the head puts /c after
  // /a, which makes the ring /a, /c, /b.
  r.CurrentSlot = r.Head;
  ASSERT_EQ(AddSlot(ed_, "/c", TextEncoding::kPlain), 0);  // goes between a and b
  EXPECT_EQ(r.Head->Next->FileName, "/c");
  EXPECT_EQ(r.Head->Previous->FileName, "/b");
  EXPECT_EQ(AddSlot(ed_, "/b", TextEncoding::kHz), 0);
  EXPECT_EQ(r.Count(), 3);
  EXPECT_EQ(r.CurrentSlot->FileName, "/b");
  EXPECT_EQ(r.CurrentSlot->Encoding, TextEncoding::kZw) << "an existing slot keeps its encoding";

  // With this set the ring takes no new name: AddSlot returns -1 and the count stays the same.
  r.RefuseSlots = true;
  EXPECT_EQ(AddSlot(ed_, "/d", TextEncoding::kPlain), -1);
  EXPECT_EQ(r.Count(), 3);

  // /b is last in the ring, so its successor is the head, /a. Removing that one next must move the
  // head along to /c, or it would point to a slot that is gone.
  ASSERT_EQ(RemoveCurrentSlot(ed_), 0);  // b goes, its successor a is current
  EXPECT_EQ(r.CurrentSlot->FileName, "/a");
  ASSERT_EQ(RemoveCurrentSlot(ed_), 0);
  EXPECT_EQ(r.CurrentSlot->FileName, "/c");
  EXPECT_EQ(r.Head, r.CurrentSlot);
  EXPECT_EQ(RemoveCurrentSlot(ed_), -1) << "the last slot stays";
  EXPECT_EQ(r.Count(), 1);
}

TEST_F(FilesTest, ResolvePathMakesFullPathsAndComesBack) {
  fs::create_directory("sub");
  struct Case {
    std::string typed;
    // An empty optional means failure. An empty answer is not one: it gives an empty path.
    std::optional<std::string> path;
  } cases[] = {
      {"", ""},
      {"notes.txt", cwd_ + "/notes.txt"},
      {"Long Name With Blanks.Text", cwd_ + "/Long Name With Blanks.Text"},
      {"sub/b.txt", cwd_ + "/sub/b.txt"},
      {cwd_ + "/sub/../x", cwd_ + "/x"},
      {"/x", "/x"},
      {"sub", cwd_ + "/sub/*"},  // a directory, with the directory window not allowed
      {"sub/", cwd_ + "/sub/*"},
      {"missing/b.txt", std::nullopt},
  };
  ed_.files.DirectoryWindowAllowed = false;
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePath(ed_, c.typed), c.path) << c.typed;
    // The typed names are relative, so the next one would be looked up in the wrong place if this
    // case left the current directory changed.
    RestoreDirectory(ed_);
    EXPECT_EQ(fs::current_path().string(), cwd_);
  }
  // The failing name is last in the table, so its message is still on the line.
  EXPECT_EQ(BottomLine(), "不能打开文件：missing/b.txt");
}

// The directory search behind typed wildcards: '?' stands for exactly one
// character, '*' for any run.
TEST_F(FilesTest, DirectorySearchMatchesOneCharacterForEachQuestionMark) {
  for (const char* name : {"a.txt", "a1.txt", "ab.txt", "abc.txt", "b1.txt", "a1.doc"}) WriteWholeFile(name, "x");
  fs::create_directory("d1");
  // The pattern covers the whole name with its extension: "a?" matches no file here although
  // "a?.txt" does. "*?.doc" needs at least one character before the dot. "d?" finds a directory
  // because the search below asks for directories too.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"a?.txt", {"a1.txt", "ab.txt"}},
      {"?1.txt", {"a1.txt", "b1.txt"}},
      {"a??.txt", {"abc.txt"}},
      {"???.txt", {"abc.txt"}},
      {"a1.???", {"a1.doc", "a1.txt"}},
      {"*?.doc", {"a1.doc"}},
      {"a?", {}},
      {"d?", {"d1"}},
      {"sub?", {}},
  };
  for (const auto& [pattern, expected] : cases) {
    std::vector<std::string> found;
    for (const DirEntry& e : m_.FindFiles(pattern, kAttrDirectory)) found.push_back(e.name);
    // The order in which the entries are found is not what is tested here.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected) << pattern;
  }
}

TEST_F(FilesTest, FileArgumentsExpandWildcardsAndTakeLineNumbers) {
  WriteWholeFile("b.txt", "b");
  WriteWholeFile("a.txt", "a");
  WriteWholeFile(".hidden.txt", "h");
  WriteWholeFile("c.doc", "c");
  FileRing& r = ed_.files;
  // One wildcard gives a slot for each match in sorted order. The slot of the first match is
  // returned, while the last match, b.txt, becomes current. A name with a leading dot matches "*"
  // here, unlike in a shell.
  FileSlot* first = AddFileArgumentSlot(ed_, "*.txt", TextEncoding::kZw);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->FileName, cwd_ + "/.hidden.txt");
  std::vector<std::string> names;
  FileSlot* s = r.Head;
  // The ring has no end mark, so the body has to run once before the slot is compared with the
  // head.
  do names.push_back(LastPathPart(s->FileName)), s = s->Next;
  while (s != r.Head);
  EXPECT_EQ(names, (std::vector<std::string>{".hidden.txt", "a.txt", "b.txt"}));
  EXPECT_EQ(r.CurrentSlot->FileName, cwd_ + "/b.txt");
  EXPECT_EQ(r.CurrentSlot->Encoding, TextEncoding::kZw);

  // A line number belongs to the current slot, the file named just before it. Here that is b.txt,
  // the last one the wildcard added.
  EXPECT_EQ(AddFileArgument(ed_, "+5", TextEncoding::kPlain), 1);
  EXPECT_EQ(r.CurrentSlot->StartLine, 5);
  // Naming a file that has a slot makes that slot current again, so the "+$" after it goes to
  // a.txt and not to b.txt.
  EXPECT_EQ(AddFileArgument(ed_, "a.txt", TextEncoding::kPlain), 1);
  EXPECT_EQ(AddFileArgument(ed_, "+$", TextEncoding::kPlain), 1);
  EXPECT_EQ(r.CurrentSlot->StartLine, kLastLine);
  EXPECT_EQ(r.CurrentSlot->FileName, cwd_ + "/a.txt");
  EXPECT_EQ(r.Count(), 3) << "a.txt named twice has one slot";

  // A new file gets a slot once it could be created; nothing is left on disk.
  EXPECT_EQ(AddFileArgument(ed_, "new.txt", TextEncoding::kPlain), 1);
  EXPECT_EQ(r.CurrentSlot->FileName, cwd_ + "/new.txt");
  EXPECT_FALSE(fs::exists("new.txt"));

  EXPECT_EQ(AddFileArgument(ed_, "*.zzz", TextEncoding::kPlain), 0);
  EXPECT_EQ(BottomLine(), "不能打开文件：*.zzz");
  EXPECT_EQ(AddFileArgument(ed_, "nowhere/new.txt", TextEncoding::kPlain), 0);
  // The three matches and new.txt. The two arguments that failed added nothing.
  EXPECT_EQ(r.Count(), 4);
  EXPECT_EQ(fs::current_path().string(), cwd_);

  // Whatever already stands under a name that lists no file is left alone.
  fs::create_symlink("no-such-target", "dangling");
  EXPECT_EQ(AddFileArgument(ed_, "dangling", TextEncoding::kPlain), 1);
  // fs::exists follows the link and would say false even with the link still there, so the link
  // itself is checked.
  EXPECT_TRUE(fs::is_symlink("dangling"));
}

TEST_F(FilesTest, LoadReadsTextModeAndKeepsEveryOtherByte) {
  AddSlot(ed_, cwd_ + "/a.txt", TextEncoding::kPlain);
  // The length is given because of the zero byte. A CR LF becomes one LF and the end mark goes, so
  // 15 bytes load as 13. The lone CR and the high bytes stay.
  WriteWholeFile("a.txt", std::string("a\r\nb\rc\0d\x80\x9f\xa0\xb0\xa1\n\x1a", 15));
  EXPECT_EQ(Load("a.txt"), std::string("a\nb\rc\0d\x80\x9f\xa0\xb0\xa1\n", 13));
  EXPECT_FALSE(ed_.files.CurrentSlot->Incomplete);

  // The literal is split because "\x1acd" would be read as one long hex escape.
  WriteWholeFile("b.txt", "ab\x1a" "cd");
  EXPECT_EQ(Load("b.txt"), "ab");
  EXPECT_TRUE(ed_.files.CurrentSlot->Incomplete) << "text after the end mark was not loaded";

  // A missing file is a new, empty text and not a partial one, so the mark left by b.txt must be
  // cleared. A directory, below, cannot be read and sets it again.
  EXPECT_EQ(Load("missing.txt"), "");
  EXPECT_EQ(BottomLine(), "新文件");
  EXPECT_FALSE(ed_.files.CurrentSlot->Incomplete);

  fs::create_directory("dir");
  EXPECT_EQ(Load("dir"), "");
  EXPECT_NE(BottomLine().find("不能读文件：dir"), std::string::npos) << BottomLine();
  EXPECT_TRUE(ed_.files.CurrentSlot->Incomplete);
}

TEST_F(FilesTest, LoadStopsAtTheCapacityAndMarksWhatWasLeft) {
  AddSlot(ed_, cwd_ + "/big.txt", TextEncoding::kPlain);
  struct Case {
    std::string bytes;
    bool incomplete;
  } cases[] = {
      {std::string(kTextCapacity, 'x'), false},
      {std::string(kTextCapacity - 1, 'x') + "\r\n", false},
      {std::string(kTextCapacity, 'x') + "\x1a", false},
      {std::string(kTextCapacity + 1, 'x'), true},
  };
  for (const Case& c : cases) {
    WriteWholeFile("big.txt", c.bytes);
    EXPECT_EQ(LoadFile(ed_, "big.txt"), kTextCapacity);
    // The warning appears as soon as the text is full, even if the file fitted exactly. Incomplete
    // is what tells whether something was left behind.
    EXPECT_EQ(BottomLine(), "警告：文件太长 - 不能全部装入");
    EXPECT_EQ(ed_.files.CurrentSlot->Incomplete, c.incomplete) << c.bytes.size();
  }
}

TEST_F(FilesTest, SaveKindsChooseBytesTranslationBackupAndModified) {
  const std::string path = cwd_ + "/a.txt";
  AddSlot(ed_, path, TextEncoding::kPlain);
  OptionsArea& o = ed_.Settings();
  o.MakeBackup = 1;
  // The text has 13 bytes, and its two LFs make it 15 in text mode. The zero and the high bytes
  // must pass through unchanged.
  const std::string text = std::string("one\ntwo\0\x80\xa0\xb0\xa1\n", 13);
  struct Case {
    SaveKind kind;
    bool binary;
    bool block;
    std::string file;
    bool backup;
    bool modified_after;
  } cases[] = {
      {SaveKind::kPlain, true, false, text, true, false},
      {SaveKind::kFileEncoding, false, false, std::string("one\r\ntwo\0\x80\xa0\xb0\xa1\r\n", 15), true, false},
      {SaveKind::kAutoSave, true, false, std::string("one\r\ntwo\0\x80\xa0\xb0\xa1\r\n", 15), false, true},
      {SaveKind::kBlock, true, true, "two", false, true},
      {SaveKind::kBlock, true, false, std::string("one\r\ntwo\0\x80\xa0\xb0\xa1\r\n", 15), false, true},
      {SaveKind::kHz, true, false, ToCrLf(EncodeHz(text)), true, true},
  };
  for (const Case& c : cases) {
    // Starting from "old" and no backup makes a.BAK proof of this case and not of the one before.
    fs::remove("a.txt");
    fs::remove("a.BAK");
    WriteWholeFile("a.txt", "old");
    SetText(text);
    ed_.text.Modified = true;
    o.SaveBinary = c.binary;
    // Bytes 4 to 6 are "two", as the end is exclusive. -1 means that no block is marked, and the
    // whole text is written then.
    ed_.text.BlockBegin = c.block ? 4 : -1;
    ed_.text.BlockEnd = c.block ? 7 : -1;
    ASSERT_EQ(SaveText(ed_, c.kind, "a.txt"), 0) << static_cast<int>(c.kind);
    EXPECT_EQ(ReadWholeFile("a.txt"), c.file) << static_cast<int>(c.kind);
    EXPECT_EQ(fs::exists("a.BAK"), c.backup) << static_cast<int>(c.kind);
    if (c.backup) {
      EXPECT_EQ(ReadWholeFile("a.BAK"), "old");
    }
    EXPECT_EQ(ed_.text.Modified, c.modified_after) << static_cast<int>(c.kind);
  }
}

TEST_F(FilesTest, HzFileSavesEncodedAndWithoutChangesMakesNoBackup) {
  AddSlot(ed_, cwd_ + "/h.txt", TextEncoding::kHz);
  ed_.Settings().MakeBackup = 1;
  ed_.Settings().SaveBinary = 1;
  WriteWholeFile("h.txt", "old");
  // The text has one hanzi and a tilde, both of which HZ has to encode. The kind is kFileEncoding,
  // so it is the slot's encoding that decides.
  const std::string text = "\xd6\xd0 ~x\n";
  SetText(text);
  // Backups are switched on, but an unchanged text makes none. The file is still written.
  ed_.text.Modified = false;
  ASSERT_EQ(SaveText(ed_, SaveKind::kFileEncoding, "h.txt"), 0);
  EXPECT_EQ(ReadWholeFile("h.txt"), ToCrLf(EncodeHz(text)));
  EXPECT_FALSE(fs::exists("h.BAK"));
}

TEST_F(FilesTest, FailedSaveKeepsModifiedAndIncompleteFileIsNotOverwritten) {
  AddSlot(ed_, cwd_ + "/a.txt", TextEncoding::kPlain);
  SetText("text\n");
  ed_.text.Modified = true;
  // The directory does not exist, so the save fails. Modified has to stay set, or the change could
  // be lost on quitting without a question.
  EXPECT_EQ(SaveText(ed_, SaveKind::kPlain, "nowhere/a.txt"), -1);
  EXPECT_EQ(BottomLine().find("存盘错误：nowhere/a.txt"), 0u) << BottomLine();
  EXPECT_TRUE(ed_.text.Modified);

  WriteWholeFile("a.txt", std::string(kTextCapacity + 100, 'x'));
  LoadFile(ed_, "a.txt");
  ASSERT_TRUE(ed_.files.CurrentSlot->Incomplete);
  // This changes the text but not the slot, which still says Incomplete. Saving under the slot's
  // own path would replace the longer file with what is loaded, so it is refused, and the size
  // checked below must be unchanged.
  SetText("short\n");
  EXPECT_EQ(SaveText(ed_, SaveKind::kFileEncoding, cwd_ + "/a.txt"), -1);
  EXPECT_EQ(BottomLine().find("文件没有全部装入"), 0u) << BottomLine();
  EXPECT_EQ(fs::file_size("a.txt"), static_cast<uintmax_t>(kTextCapacity + 100));
  EXPECT_EQ(SaveText(ed_, SaveKind::kPlain, "copy.txt"), 0) << "another name takes the part that was loaded";
  EXPECT_EQ(ReadWholeFile("copy.txt"), "short\n");
}

TEST_F(FilesTest, DirectoryWindowListsDirectoriesFirstAndAtMost399Entries) {
  fs::create_directory("sub");
  WriteWholeFile("a.txt", "a");
  EXPECT_EQ(DirectoryEntries(ed_), (std::vector<std::string>{" /..", " /sub", "a.txt"}));
  fs::remove("a.txt");
  fs::rename("sub", "zdir");  // listed after every file, so cut off below
  WriteWholeFile(".hid", "h");
  // This makes 401 names, f000 to f400. With " /.." and ".hid" in front there is room for 397 of
  // them, which ends the list at f396. The buffer needs 5 bytes.
  for (int i = 0; i <= 400; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "f%03d", i);
    WriteWholeFile(name, "");
  }
  const std::vector<std::string> entries = DirectoryEntries(ed_);
  ASSERT_EQ(entries.size(), 399u);
  EXPECT_EQ(entries[0], " /..");
  EXPECT_EQ(entries[1], ".hid");
  EXPECT_EQ(entries[2], "f000");
  EXPECT_EQ(entries.back(), "f396");
}

TEST_F(FilesTest, FileStatusCountsLinesHanziAndCursorColumn) {
  AddSlot(ed_, cwd_ + "/dir.x/notes.txt", TextEncoding::kPlain);
  SetText("ab\n\xd6\xd0\xce\xc4x\nend");
  ed_.text.Cursor = 8;  // after the x: line 2, column 6
  FileStatus(ed_);
  EXPECT_EQ(BottomLine(), "文件：notes.txt GB2312 总共：   12 字节    2 汉字   3 行， 光标：  2 行  6 列");
  // The encoding takes its room from the name's, and the line keeps to 80 columns.
  FileSlot& slot = *ed_.files.CurrentSlot;
  slot.FileName = cwd_ + "/a-name-longer-than-the-line-allows.txt";
  const struct {
    TextEncoding encoding;
    bool bom;
    const char* field;
  } cases[] = {
      {TextEncoding::kPlain, false, "a-name-longe GB2312"},    {TextEncoding::kUtf8, true, "a-name-lo UTF-8 BOM"},
      {TextEncoding::kUtf8, false, "a-name-longer UTF-8"},     {TextEncoding::kGb18030, false, "a-name-long GB18030"},
      {TextEncoding::kZw, false, "a-name-longer-th zW"},
  };
  for (const auto& c : cases) {
    // The line shows the encoding for saving, with plain text shown as GB2312.
    slot.SaveEncoding = c.encoding;
    slot.Bom = c.bom;
    FileStatus(ed_);
    const std::string expected = "文件：" + std::string(c.field) + " 总共：   12 字节    2 汉字   3 行， 光标：  2 行  6 列";
    EXPECT_EQ(BottomLine(), expected);
  }
}

}  // namespace
}  // namespace kv
