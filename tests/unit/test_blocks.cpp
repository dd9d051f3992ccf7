// The marked block and the block store: marking, copying, pasting, moving,
// deleting and restoring, through the dispatch table as the keys reach them.
#include "core/blocks.h"

#include <gtest/gtest.h>

#include <string>

#include "common/commands.h"
#include "core/editing.h"
#include "core/key_loop.h"
#include "core_texts.h"
#include "edit_fixture.h"
#include "headless_run.h"

namespace kv {
namespace {

using kvtest::EditFixture;
using kvtest::kGuo;
using kvtest::kWen;
using kvtest::kZhong;

// The 64 KB text block is all the fixture takes from the machine.
constexpr size_t kTextBlockBytes = 0x10000;

void Do(EditFixture& f, int code) { ExecuteCommand(f.ed, code); }

// The cursor placed as a motion command leaves it: laid out.
void MoveTo(EditFixture& f, int position) {
  f.ed.text.Cursor = position;
  LayoutWindow(f.ed.window, f.ed.text, f.ed.screen.BottomRow, 0);
}

void Mark(EditFixture& f, int begin, int end) {
  f.ed.text.BlockBegin = begin;
  f.ed.text.BlockEnd = end;
}

struct Marks {
  int begin, end;
  bool operator==(const Marks&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Marks& m) { return os << '[' << m.begin << ',' << m.end << ')'; }
Marks MarksOf(const EditFixture& f) { return {f.ed.text.BlockBegin, f.ed.text.BlockEnd}; }
constexpr Marks kNone{-1, -1};

std::string Store(const EditFixture& f) {
  const BlockStore& s = f.ed.blocks;
  return s.Empty() ? "<empty>" : std::string(reinterpret_cast<const char*>(s.Bytes), s.BlockStoreSize);
}

// Fills the store with bytes by copying them from a text of their own.
void FillStore(EditFixture& f, const std::string& bytes) {
  f.Set(bytes);
  Mark(f, 0, static_cast<int>(bytes.size()));
  Do(f, cmd::Copy);
  ASSERT_EQ(Store(f), bytes);
}

// The columns of row r drawn in reverse video, as a string of '#' and '.'.
std::string Highlight(EditFixture& f, int r, int columns) {
  std::string out;
  for (int c = 0; c < columns; ++c) out += f.Inverted(r, c) ? '#' : '.';
  return out;
}

size_t Beeps(const EditFixture& f) { return f.machine.SpeakerLog().size(); }

TEST(Blocks, MarkBlockTakesTheCharacterUnderTheCursor) {
  struct Case {
    std::string text;
    int cursor;
    Marks want;
  } cases[] = {
      {"a" + kZhong + "b", 1, {1, 3}},     // both bytes of a GbChar
      {"a" + kZhong + "b", 0, {0, 1}},
      {"a" + kZhong, 1, {1, 3}},           // the last character
      {"ab\xB0" "c", 2, {2, 3}},           // a high byte that starts no GbChar is one character
      {"a\nb", 1, {1, 2}},                 // the LF
      {"ab", 2, {2, 2}},                   // at the text end: an empty block
  };
  for (const Case& c : cases) {
    EditFixture f;
    f.Set(c.text, c.cursor);
    Do(f, cmd::MarkBlock);
    EXPECT_EQ(MarksOf(f), c.want) << c.text << " at " << c.cursor;
    EXPECT_EQ(f.Cursor(), c.cursor);
    EXPECT_TRUE(f.ed.loop.CommandOk);
  }
  EditFixture f;
  f.Set("a" + kZhong + "b", 1);
  Do(f, cmd::MarkBlock);
  EXPECT_EQ(Highlight(f, 0, 5), ".##..");
}

TEST(Blocks, MarkBlockAgainMovesOneEnd) {
  // a 中 b 文 c: three characters right of the start, the fourth under the
  // cursor stays out.
  EditFixture f;
  f.Set("a" + kZhong + "b" + kWen + "c");
  Do(f, cmd::MarkBlock);
  for (int i = 0; i < 3; ++i) CursorRight(f.ed);
  Do(f, cmd::MarkBlock);
  EXPECT_EQ(MarksOf(f), (Marks{0, 4}));
  EXPECT_EQ(Highlight(f, 0, 8), "####....");
  MoveTo(f, 0);  // on the block start: nothing changes
  Do(f, cmd::MarkBlock);
  EXPECT_EQ(MarksOf(f), (Marks{0, 4}));

  f.Set("0123456789", 5);
  Do(f, cmd::MarkBlock);
  CursorLeft(f.ed);
  CursorLeft(f.ed);
  Do(f, cmd::MarkBlock);  // before the block: its start follows
  EXPECT_EQ(MarksOf(f), (Marks{3, 6}));
  CursorRight(f.ed);
  Do(f, cmd::MarkBlock);  // after the start, inside: the end comes back to the cursor
  EXPECT_EQ(MarksOf(f), (Marks{3, 4}));
  EXPECT_EQ(Highlight(f, 0, 7), "...#...");
}

TEST(Blocks, MarkLineMarksWindowRows) {
  // Rows: 0..79 and 80..100 (the wrapped line with its LF), "short\n" at
  // 101, "last" at 107 without a final LF.
  const std::string text = std::string(100, 'a') + "\nshort\nlast";
  struct Case {
    int cursor;
    Marks want;
  } cases[] = {
      {10, {0, 80}}, {85, {80, 101}}, {100, {80, 101}}, {103, {101, 107}}, {109, {107, 111}}, {111, {107, 111}},
  };
  for (const Case& c : cases) {
    EditFixture f;
    f.Set(text, c.cursor);
    Do(f, cmd::MarkLine);
    EXPECT_EQ(MarksOf(f), c.want) << "cursor " << c.cursor;
  }
  EditFixture f;
  f.Set("ab\n", 3);  // the empty row after the last LF
  Do(f, cmd::MarkLine);
  EXPECT_EQ(MarksOf(f), (Marks{3, 3}));

  // A second MarkLine below the block takes its end to the end of the
  // cursor's row; above it, its start to the start of that row.
  f.Set(text, 10);
  Do(f, cmd::MarkLine);
  CursorDown(f.ed);
  CursorDown(f.ed);
  Do(f, cmd::MarkLine);
  EXPECT_EQ(MarksOf(f), (Marks{0, 107}));
  f.Set(text, 103);
  Do(f, cmd::MarkLine);
  MoveTo(f, 85);
  Do(f, cmd::MarkLine);
  EXPECT_EQ(MarksOf(f), (Marks{80, 107}));
  EXPECT_EQ(Highlight(f, 0, 2), "..");
  EXPECT_EQ(Highlight(f, 1, 2), "##");
  EXPECT_EQ(Highlight(f, 2, 2), "##");
  EXPECT_EQ(Highlight(f, 3, 2), "..");
}

TEST(Blocks, UnMarkBlockRemovesMarksAndHighlight) {
  EditFixture f;
  f.Set("abcdef", 1);
  Mark(f, 1, 4);
  RedrawWindow(f.ed, -1);
  EXPECT_EQ(Highlight(f, 0, 6), ".###..");
  Do(f, cmd::UnMarkBlock);
  EXPECT_EQ(MarksOf(f), kNone);
  EXPECT_EQ(Highlight(f, 0, 6), "......");
  EXPECT_EQ(f.Row(0), "abcdef");
}

TEST(Blocks, CopyThenPasteElsewhere) {
  EditFixture f;
  const std::string text = "one " + kZhong + kWen + " two";
  f.Set(text, 12);
  Mark(f, 4, 8);
  Do(f, cmd::Copy);
  EXPECT_EQ(f.Text(), text);
  EXPECT_FALSE(f.ed.text.Modified);
  EXPECT_EQ(f.Cursor(), 4) << "the cursor goes to where the block began";
  EXPECT_EQ(MarksOf(f), kNone);
  EXPECT_EQ(Store(f), kZhong + kWen);
  EXPECT_EQ(Highlight(f, 0, 12), "............");

  MoveTo(f, 12);
  Do(f, cmd::Paste);
  EXPECT_EQ(f.Text(), text + kZhong + kWen);
  EXPECT_EQ(MarksOf(f), (Marks{12, 16}));
  EXPECT_EQ(f.Cursor(), 16);
  EXPECT_TRUE(f.ed.text.Modified);
  EXPECT_TRUE(f.ed.text.RedrawAfterEdit);
  EXPECT_TRUE(f.ed.loop.CommandOk) << "a paste near the text start is no failure";
  EXPECT_EQ(f.Row(0), text + kZhong + kWen);
  EXPECT_EQ(Highlight(f, 0, 17), "............####.");
  // The store stays for the next paste.
  Do(f, cmd::Paste);
  EXPECT_EQ(f.Text(), text + kZhong + kWen + kZhong + kWen);
  EXPECT_EQ(MarksOf(f), (Marks{16, 20}));
}

TEST(Blocks, CommandsWithoutABlockOrStore) {
  // Copy and DelBlock without a block do nothing and do not beep; the store
  // keeps what it had.
  EditFixture f;
  FillStore(f, "xy");
  f.Set("abc", 2);
  for (int code : {cmd::Copy, cmd::DelBlock}) {
    const size_t beeps = Beeps(f);
    f.ed.loop.CommandOk = true;
    Do(f, code);
    EXPECT_EQ(f.Text(), "abc");
    EXPECT_EQ(f.Cursor(), 2);
    EXPECT_TRUE(f.ed.loop.CommandOk);
    EXPECT_EQ(Beeps(f), beeps);
    EXPECT_EQ(Store(f), "xy");
  }
  // MoveBlock without a block fails.
  const size_t beeps = Beeps(f);
  Do(f, cmd::MoveBlock);
  EXPECT_FALSE(f.ed.loop.CommandOk);
  EXPECT_GT(Beeps(f), beeps);
  EXPECT_EQ(f.Text(), "abc");

  // The pasting commands fail on an empty store.
  for (int code : {cmd::Paste, cmd::UnDelBlock, cmd::CopyBlock}) {
    EditFixture g;
    g.Set("abc", 1);
    g.ed.loop.CommandOk = true;
    Do(g, code);
    EXPECT_FALSE(g.ed.loop.CommandOk) << code;
    EXPECT_GT(Beeps(g), 0u) << code;
    EXPECT_EQ(g.Text(), "abc");
    EXPECT_EQ(MarksOf(g), kNone);
  }
  // So does a paste after copying an empty block.
  EditFixture g;
  g.Set("abc", 3);
  Do(g, cmd::MarkBlock);
  Do(g, cmd::Copy);
  EXPECT_EQ(MarksOf(g), kNone);
  g.ed.loop.CommandOk = true;
  Do(g, cmd::Paste);
  EXPECT_FALSE(g.ed.loop.CommandOk);
  EXPECT_EQ(g.Text(), "abc");
}

TEST(Blocks, DelBlockAndUnDelBlock) {
  EditFixture f;
  f.Set("ab" + kZhong + "cd\nef", 6);
  Mark(f, 2, 5);  // 中c
  Do(f, cmd::DelBlock);
  EXPECT_EQ(f.Text(), "abd\nef");
  EXPECT_EQ(f.Cursor(), 2);
  EXPECT_EQ(MarksOf(f), kNone);
  EXPECT_TRUE(f.ed.text.Modified);
  EXPECT_TRUE(f.ed.text.RedrawAfterEdit);
  EXPECT_EQ(f.Row(0), "abd");
  // The deleted block is not the deleted text of the line commands.
  EXPECT_EQ(f.ed.deleted.DeletedLength, 0);

  MoveTo(f, 6);
  Do(f, cmd::UnDelBlock);
  EXPECT_EQ(f.Text(), "abd\nef" + kZhong + "c");
  EXPECT_EQ(MarksOf(f), (Marks{6, 9}));
  EXPECT_EQ(f.Cursor(), 9);
  EXPECT_EQ(f.Row(1), "ef" + kZhong + "c");
  EXPECT_EQ(Highlight(f, 1, 6), "..###.");
  // Back in its place: undelete right where it was deleted.
  f.Set("ab" + kZhong + "cd\nef", 0);
  Mark(f, 2, 5);
  Do(f, cmd::DelBlock);
  Do(f, cmd::UnDelBlock);
  EXPECT_EQ(f.Text(), "ab" + kZhong + "cd\nef");
  EXPECT_EQ(MarksOf(f), (Marks{2, 5}));
}

TEST(Blocks, CopyBlockAndMoveBlockGoToTheCursor) {
  // The block 345 of 0123456789 and the cursor before, inside, at the end of
  // and after it. CopyBlock leaves the marked text where it was; MoveBlock
  // measures the cursor in the text after the removal, and puts a block moved
  // to a place inside itself back at its own start.
  struct Case {
    int code;
    int cursor;
    std::string text;
    Marks block;
  } cases[] = {
      {cmd::CopyBlock, 0, "3450123456789", {0, 3}},  {cmd::CopyBlock, 4, "0123345456789", {4, 7}},
      {cmd::CopyBlock, 6, "0123453456789", {6, 9}},  {cmd::CopyBlock, 8, "0123456734589", {8, 11}},
      {cmd::CopyBlock, 10, "0123456789345", {10, 13}},
      {cmd::MoveBlock, 0, "3450126789", {0, 3}},     {cmd::MoveBlock, 3, "0123456789", {3, 6}},
      {cmd::MoveBlock, 4, "0123456789", {3, 6}},     {cmd::MoveBlock, 6, "0123456789", {3, 6}},
      {cmd::MoveBlock, 8, "0126734589", {5, 8}},     {cmd::MoveBlock, 10, "0126789345", {7, 10}},
  };
  for (const Case& c : cases) {
    EditFixture f;
    f.Set("0123456789", c.cursor);
    Mark(f, 3, 6);
    Do(f, c.code);
    const std::string what = (c.code == cmd::CopyBlock ? "CopyBlock at " : "MoveBlock at ") + std::to_string(c.cursor);
    EXPECT_EQ(f.Text(), c.text) << what;
    EXPECT_EQ(MarksOf(f), c.block) << what;
    EXPECT_EQ(f.Cursor(), c.block.end) << what;
    EXPECT_EQ(Store(f), "345") << what;
    EXPECT_TRUE(f.ed.loop.CommandOk) << what;
  }
  // GbChars move whole, and the screen shows the moved block.
  EditFixture f;
  f.Set("a" + kZhong + "b" + kWen + "c", 6);
  Mark(f, 1, 3);
  Do(f, cmd::MoveBlock);
  EXPECT_EQ(f.Text(), "ab" + kWen + kZhong + "c");
  EXPECT_EQ(MarksOf(f), (Marks{4, 6}));
  EXPECT_EQ(f.Row(0), "ab" + kWen + kZhong + "c");
  EXPECT_EQ(Highlight(f, 0, 7), "....##.");
  // CopyBlock without a block pastes the store.
  FillStore(f, kGuo);
  f.Set("ab", 1);
  Do(f, cmd::CopyBlock);
  EXPECT_EQ(f.Text(), "a" + kGuo + "b");
  EXPECT_EQ(MarksOf(f), (Marks{1, 3}));
}

TEST(Blocks, PasteThatWouldMakeTheTextTooLongIsRefused) {
  // The store's 8 bytes fit while the text stays below the capacity.
  struct Case {
    int length;
    bool fits;
  } cases[] = {{kTextCapacity - 9, true}, {kTextCapacity - 8, false}, {kTextCapacity, false}};
  for (const Case& c : cases) {
    EditFixture f;
    FillStore(f, "12345678");
    f.Set(std::string(static_cast<size_t>(c.length), 'x'), 0);
    Do(f, cmd::Paste);
    if (c.fits) {
      EXPECT_EQ(f.ed.text.TextEnd, kTextCapacity - 1);
      EXPECT_EQ(MarksOf(f), (Marks{0, 8}));
      EXPECT_EQ(f.Row(0).substr(0, 9), "12345678x");
      continue;
    }
    EXPECT_EQ(f.ed.text.TextEnd, c.length) << c.length;
    EXPECT_EQ(MarksOf(f), kNone);
    EXPECT_EQ(f.Cursor(), 0);
    EXPECT_FALSE(f.ed.loop.CommandOk);
    EXPECT_TRUE(f.ed.text.RedrawAfterEdit);
    EXPECT_EQ(f.Row(f.Bottom()).substr(0, std::string(gb::TextMemoryFull).size()), gb::TextMemoryFull);
    EXPECT_EQ(f.Row(0).substr(0, 3), "xxx");
  }

  // CopyBlock into a nearly full text: nothing inserted, the block unmarked,
  // the cursor where it was.
  EditFixture f;
  f.Set("12345678" + std::string(kTextCapacity - 16, 'x'), 20);
  Mark(f, 0, 8);
  Do(f, cmd::CopyBlock);
  EXPECT_EQ(f.ed.text.TextEnd, kTextCapacity - 8);
  EXPECT_EQ(MarksOf(f), kNone);
  EXPECT_EQ(f.Cursor(), 20);
  EXPECT_EQ(Store(f), "12345678");
  EXPECT_FALSE(f.ed.loop.CommandOk);
}

TEST(Blocks, MoveBlockInAFullTextChangesNothing) {
  // The text cannot take the block back once it is out, so nothing moves.
  EditFixture f;
  FillStore(f, "old");
  std::string text = "abcd" + std::string(kTextCapacity - 4, 'x');
  f.Set(text, 100);
  Mark(f, 0, 4);
  Do(f, cmd::MoveBlock);
  EXPECT_EQ(f.Text(), text);
  EXPECT_EQ(MarksOf(f), (Marks{0, 4}));
  EXPECT_EQ(f.Cursor(), 100);
  EXPECT_EQ(Store(f), "old");
  EXPECT_FALSE(f.ed.loop.CommandOk);
  EXPECT_EQ(f.Row(f.Bottom()).substr(0, std::string(gb::TextMemoryFull).size()), gb::TextMemoryFull);
  // One byte less and it moves.
  text.pop_back();
  f.Set(text, 100);
  Mark(f, 0, 4);
  Do(f, cmd::MoveBlock);
  EXPECT_EQ(f.ed.text.TextEnd, kTextCapacity - 1);
  EXPECT_EQ(f.Text().substr(96, 4), "abcd");
  EXPECT_EQ(MarksOf(f), (Marks{96, 100}));
}

TEST(Blocks, CopyWithoutMemoryForTheStore) {
  const std::string text = "0123456789abcdef";
  const std::string too_big = gb::BlockTooBig;
  // Eight bytes are left besides the text block.
  for (int code : {cmd::Copy, cmd::DelBlock, cmd::MoveBlock, cmd::CopyBlock}) {
    EditFixture f;
    f.machine.SetMemoryLimit(kTextBlockBytes + 8);
    f.Set(text, 14);
    Mark(f, 2, 10);
    Do(f, cmd::Copy);  // eight bytes fit
    EXPECT_EQ(Store(f), "23456789");
    // The old copy is given back first, so another eight bytes fit too.
    Mark(f, 8, 16);
    MoveTo(f, 3);
    Do(f, cmd::Copy);
    EXPECT_EQ(Store(f), "89abcdef");

    Mark(f, 1, 10);  // nine do not
    MoveTo(f, 14);
    f.ed.loop.CommandOk = true;
    Do(f, code);
    EXPECT_EQ(f.Row(f.Bottom()).substr(0, too_big.size()), too_big) << code;
    EXPECT_FALSE(f.ed.loop.CommandOk);
    EXPECT_EQ(f.Text(), text);
    EXPECT_EQ(MarksOf(f), (Marks{1, 10})) << "the block stays marked";
    EXPECT_EQ(f.Cursor(), 1) << "at the block start";
    EXPECT_EQ(Store(f), "<empty>");
  }
}

TEST(Blocks, CopyShowsABlockStartAboveTheWindow) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\n";
  const int cursor = static_cast<int>(text.find("line 50"));
  // The window moves up to the block start, which is on the first row of the
  // text in the first case: no failure for the command either way.
  for (const std::string start : {"line 0", "line 3"}) {
    EditFixture f;
    const int begin = static_cast<int>(text.find(start));
    f.Set(text, cursor);
    Mark(f, begin, cursor);
    ASSERT_GT(f.ed.window.WindowTop(), begin);
    f.ed.loop.CommandOk = true;
    Do(f, cmd::Copy);
    EXPECT_EQ(f.Cursor(), begin);
    const WindowState& w = f.ed.window;
    EXPECT_LE(w.WindowTop(), begin);
    EXPECT_GT(w.RowStart[f.Bottom()], begin);
    EXPECT_EQ(f.Row(w.CursorWinRow), start);
    EXPECT_EQ(w.CursorWinCol, 0);
    EXPECT_TRUE(f.ed.loop.CommandOk) << start;
  }
}

TEST(Blocks, LeavingAFileTakesTheBlockAlong) {
  // With one open file NextFile saves the position and copies the block;
  // the main loop does the switch.
  EditFixture f;
  f.Set("abc" + kZhong + "def", 8);
  Mark(f, 2, 6);
  EXPECT_EQ(ExecuteCommand(f.ed, cmd::NextFile), cmd::NextFile);
  EXPECT_EQ(Store(f), "c" + kZhong + "d");
  EXPECT_EQ(MarksOf(f), kNone);
  EXPECT_EQ(f.Cursor(), 2);
  // A file loaded next keeps the store.
  f.Set("xyz", 3);
  Do(f, cmd::Paste);
  EXPECT_EQ(f.Text(), "xyzc" + kZhong + "d");
  EXPECT_EQ(MarksOf(f), (Marks{3, 7}));
}

// Sessions through the built editor with the default keys. The dumps show
// GbChars in UTF-8.
const std::string kZhongUtf8 = "\xE4\xB8\xAD", kWenUtf8 = "\xE6\x96\x87";

kvtest::HeadlessResult Session(const kvtest::TempDir& dir, const std::string& script,
                               const std::vector<std::string>& files) {
  return kvtest::RunAsciiSession(dir.path(), script, files);
}

TEST(BlockSession, BlockMarkedInOneFileIsPastedIntoTheNext) {
  kvtest::TempDir dir;
  const std::string a = "first " + kZhong + kWen + " line\nsecond\n";
  kvtest::WriteWholeFile(dir / "a.txt", a);
  kvtest::WriteWholeFile(dir / "b.txt", "bbb\n");
  // Alt+B on 中, two characters right, Alt+B: the block is 中文. F10 to b.txt,
  // Ctrl+Y pastes, F2 saves, F10 back, Ctrl+F3 ends.
  const kvtest::HeadlessResult r = Session(
      dir, "RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT @B RIGHT RIGHT @B F10 screen=other END ^Y screen=pasted F2 F10 "
           "screen=back ^F3",
      {"a.txt", "b.txt"});
  ASSERT_EQ(r.status, 0) << r.errors << r.Screen();
  EXPECT_EQ(r.Row(0, "other"), "bbb");
  EXPECT_EQ(r.Row(0, "pasted"), "bbb" + kZhongUtf8 + kWenUtf8);
  EXPECT_EQ(kvtest::ReadWholeFile(dir / "b.txt"), "bbb" + kZhong + kWen + "\n");
  EXPECT_EQ(r.Row(0, "back"), "first " + kZhongUtf8 + kWenUtf8 + " line");
  EXPECT_EQ(kvtest::ReadWholeFile(dir / "a.txt"), a);
}

TEST(BlockSession, MarkLineMoveSaveDeleteAndRestore) {
  kvtest::TempDir dir;
  kvtest::WriteWholeFile(dir / "a.txt", "one\ntwo " + kZhong + "\nthree\n");
  // Alt+L marks the second line, Alt+M moves it to the end, Alt+W writes the
  // block, Alt+D deletes it, Alt+Y at the text start restores it there.
  const kvtest::HeadlessResult r = Session(
      dir, "DOWN @L ^END @M screen=moved @W \"blk.txt\" ENTER @D screen=deleted ^HOME @Y screen=restored F2 ^F3",
      {"a.txt"});
  ASSERT_EQ(r.status, 0) << r.errors << r.Screen();
  EXPECT_EQ(r.Row(0, "moved"), "one");
  EXPECT_EQ(r.Row(1, "moved"), "three");
  EXPECT_EQ(r.Row(2, "moved"), "two " + kZhongUtf8);
  EXPECT_EQ(kvtest::ReadWholeFile(dir / "blk.txt"), "two " + kZhong + "\r\n");
  EXPECT_EQ(r.Row(2, "deleted"), "");
  EXPECT_EQ(r.Row(0, "restored"), "two " + kZhongUtf8);
  EXPECT_EQ(r.Row(1, "restored"), "one");
  EXPECT_EQ(kvtest::ReadWholeFile(dir / "a.txt"), "two " + kZhong + "\none\nthree\n");
}

}  // namespace
}  // namespace kv
