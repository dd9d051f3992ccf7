// The text buffer's edit primitive, marks and deletion store.
#include "core/text_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "common/key_names.h"
#include "core/editing.h"
#include "core_texts.h"
#include "edit_fixture.h"

namespace kv {
namespace {

using kvtest::EditFixture;
using kvtest::kComma;
using kvtest::kWen;
using kvtest::kZhong;

// Each row gives the text and cursor before one key and after it. With "a", a two-byte character
// and "b", Backspace at 3 and Del at 1 both remove bytes 1 and 2 and leave the cursor at 1.
TEST(TextBuffer, BackspaceAndDelNeverSplitAGbChar) {
  struct Case {
    std::string text;
    int cursor;
    int key;
    std::string after;
    int cursor_after;
  };
  // The literals with \xC1 are split before "b" because a hex escape would otherwise take the b as
  // another digit.
  const Case cases[] = {
      {"a" + kZhong + "b", 3, key::Backspace, "ab", 1},
      {"a" + kZhong + "b", 1, key::Del, "ab", 1},
      // A lone byte above 0xA0 after ASCII is one character.
      {"a\xC1" "b", 2, key::Backspace, "ab", 1},
      {"a\xC1" "b", 1, key::Del, "ab", 1},
      // A GbChar at the end of the text.
      {kZhong + kWen, 4, key::Backspace, kZhong, 2},
      {kZhong + kWen, 2, key::Del, kZhong, 2},
      {"ab", 2, key::Backspace, "a", 1},
  };
  for (const Case& c : cases) {
    EditFixture f;
    f.Set(c.text, c.cursor);
    // The result is 1 even when two bytes go, so it is not a byte count.
    EXPECT_EQ(f.Key(c.key), 1);
    EXPECT_EQ(f.Text(), c.after) << c.text << " key " << c.key;
    EXPECT_EQ(f.Cursor(), c.cursor_after);
    // TextEnd is the index of the terminator, which must move along with the text.
    EXPECT_EQ(f.ed.text.Text[f.ed.text.TextEnd], 0);
    EXPECT_TRUE(f.ed.text.Modified);
  }
}

TEST(TextBuffer, DeletionAtTheEndsDoesNothing) {
  EditFixture f;
  f.Set("abc", 3);
  // Set beforehand so that the test can tell a key that leaves the flag alone (Del at the end)
  // from one that clears it (Backspace at the start).
  f.ed.loop.CommandOk = true;
  EXPECT_EQ(f.Key(key::Del), 0);
  EXPECT_TRUE(f.ed.loop.CommandOk);
  EXPECT_EQ(f.Text(), "abc");

  f.Set("abc", 0);
  EXPECT_EQ(f.Key(key::Backspace), 0);
  EXPECT_FALSE(f.ed.loop.CommandOk);
  EXPECT_EQ(f.Text(), "abc");
}

TEST(TextBuffer, BackspaceAtTheWindowTopDoesNothingEvenWithTextAbove) {
  EditFixture f;
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\n";
  f.Set(text);
  f.ed.window.RowStart[0] = 7;  // "line 1\n" starts the window
  // Seven bytes of text lie before the cursor, so the 0 from Backspace below comes from the window
  // top and not from the start of the text.
  f.ed.text.Cursor = 7;
  LayoutWindow(f.ed.window, f.ed.text, f.ed.screen.BottomRow, 0);
  f.ed.loop.CommandOk = true;
  EXPECT_EQ(f.Key(key::Backspace), 0);
  EXPECT_FALSE(f.ed.loop.CommandOk);
  EXPECT_EQ(f.Text(), text);
}

TEST(TextBuffer, TextCodesAndLiteralBackspace) {
  EditFixture f;
  f.Set("");
  f.Key(key::AltSpace);
  f.Key(key::AltComma);
  f.Key(key::AltPeriod);
  EXPECT_EQ(f.Text(), " ,.");
  // With LiteralFlag set, Backspace stores a byte of its own instead of deleting the period before
  // the cursor.
  f.ed.loop.LiteralFlag = true;
  f.Key(key::Backspace);
  f.ed.loop.LiteralFlag = false;
  EXPECT_EQ(f.Text(), " ,.\x88");
}

TEST(TextBuffer, SourceBytesGetBit7UnlessTheCountIsNegative) {
  EditFixture f;
  f.Set("ab", 1);
  const uint8_t seven_bit[2] = {0x56, 0x50};  // 中 with bit 7 cleared
  // A positive count sets bit 7 on each source byte: 0x56 becomes 0xD6 and 0x50 becomes 0xD0.
  EXPECT_EQ(EditAtCursor(f.ed, seven_bit, 2), 1);
  EXPECT_EQ(f.Text(), "a" + kZhong + "b");
  EXPECT_EQ(f.Cursor(), 3);
  EXPECT_EQ(f.InsertUnchanged("xy"), 1);
  EXPECT_EQ(f.Text(), "a" + kZhong + "xyb");
  // A source lying in the text itself.
  EXPECT_EQ(EditAtCursor(f.ed, f.ed.text.Text + 3, -3), 1);
  // The cursor is at 5, between "xy" and "b", and the source is bytes 3 to 5, "xyb". Making room
  // moves that "b" from 5 to 8, so the source's last byte has to be taken as it was before the
  // move.
  EXPECT_EQ(f.Text(), "a" + kZhong + "xyxybb");
}

TEST(TextBuffer, CapacityLimits) {
  EditFixture f;
  const std::string full(kTextCapacity, 'x');
  f.Set(full, kTextCapacity);
  // Cleared after the text is set, so that the check below shows the refused key did not mark the
  // text as changed.
  f.ed.text.Modified = false;
  f.ed.ime.DirectSelect = false;
  EXPECT_EQ(f.Key('a'), -1);
  EXPECT_EQ(f.ed.text.TextEnd, kTextCapacity);
  EXPECT_TRUE(f.ed.ime.DirectSelect);
  EXPECT_FALSE(f.ed.text.Modified);
  EXPECT_EQ(f.Row(f.Bottom()), gb::TextMemoryFull);

  // One key still fits below the capacity; a 2-byte candidate needs room to spare.
  const uint8_t candidate[2] = {0x56, 0x50};
  // Two more bytes would end exactly at kTextCapacity and are still refused. From kTextCapacity -
  // 3 they end one byte below it and are accepted, which leaves room for one single-byte key.
  f.Set(full.substr(0, kTextCapacity - 2), kTextCapacity - 2);
  EXPECT_EQ(EditAtCursor(f.ed, candidate, 2), -1);
  EXPECT_EQ(f.ed.text.TextEnd, kTextCapacity - 2);
  f.Set(full.substr(0, kTextCapacity - 3), kTextCapacity - 3);
  EXPECT_EQ(EditAtCursor(f.ed, candidate, 2), 1);
  EXPECT_EQ(f.ed.text.TextEnd, kTextCapacity - 1);
  EXPECT_EQ(f.Key('a'), 1);
  EXPECT_EQ(f.ed.text.TextEnd, kTextCapacity);
  EXPECT_EQ(f.Key('a'), -1);
  // A pure-Chinese key at the last byte takes two.
  f.ed.Settings().StartPureChinese = 1;
  f.Set(full.substr(0, kTextCapacity - 1), kTextCapacity - 1);
  EXPECT_EQ(f.Key('a'), 1);
  EXPECT_EQ(f.ed.text.TextEnd, kTextCapacity + 1);
  // The text may run one byte past kTextCapacity with the terminator after it, so the buffer needs
  // at least kTextCapacity + 2 bytes.
  EXPECT_EQ(f.ed.text.Text[kTextCapacity + 1], 0);
}

TEST(TextBuffer, PureChineseKeys) {
  struct Case {
    int key;
    std::string bytes;
  };
  // The regular rows put 0xA3 before the key with bit 7 set: 'a' is 0x61 and gives A3 E1. Several
  // punctuation keys have codes of their own instead, a space becomes two ASCII spaces, and a
  // newline stays one byte.
  const Case cases[] = {
      {'a', "\xA3\xE1"}, {'A', "\xA3\xC1"}, {' ', "  "},        {'!', "\xA3\xA1"},       {'~', "\xA3\xFE"},
      {',', kComma},     {'#', "\xA1\xED"}, {'*', "\xA1\xEF"},  {'.', "\xA1\xA3"},       {';', "\xA3\xAE"},
      {'_', "\xA1\xAD"}, {'`', "\xA1\xA2"}, {'{', "\xA1\xBE"},  {'}', "\xA1\xBF"},       {key::AltComma, kComma},
      {key::AltPeriod, "\xA1\xA3"},         {key::AltSpace, "  "}, {'\n', "\n"},
  };
  for (const Case& c : cases) {
    EditFixture f;
    f.ed.Settings().StartPureChinese = 1;
    f.Set("");
    f.Key(c.key);
    EXPECT_EQ(f.Text(), c.bytes) << "key " << c.key;
  }
  EditFixture f;
  f.ed.Settings().StartPureChinese = 1;
  f.Set("");
  f.Type("a b");
  EXPECT_EQ(f.Text(), "\xA3\xE1  \xA3\xE2");
  // The quote toggles belong to the editor: they carry over to the next text.
  f.Type("\"'");
  f.Set("");
  f.Type("\"'\"");
  // The earlier pair left both toggles flipped, so the first double quote here gives A1 B1 and the
  // single one A1 AF. The third key finds the double toggle flipped back and gives A1 B0.
  EXPECT_EQ(f.Text(), "\xA1\xB1\xA1\xAF\xA1\xB0");
}

TEST(TextBuffer, KeyboardLayouts) {
  struct Case {
    int layout;
    int key;
    uint8_t byte;
  };
  // A layout replaces only certain keys: under layout 2 '[' changes while 'a' and '!' pass
  // through, and layout 0 leaves '[' as it is.
  const Case cases[] = {
      {2, '[', 0x84}, {2, '@', 0x15}, {2, '~', 0x9E}, {1, '@', 0x85}, {1, '{', 0x16},
      {3, ']', 0x86}, {3, '}', 0x8F}, {0, '[', '['},  {2, 'a', 'a'},  {2, '!', '!'},
  };
  for (const Case& c : cases) {
    EditFixture f;
    f.ed.Settings().KeyboardLayout = static_cast<uint8_t>(c.layout);
    f.Set("");
    f.Key(c.key);
    EXPECT_EQ(f.Text(), std::string(1, static_cast<char>(c.byte))) << c.layout << " " << c.key;
  }
  // Pure-Chinese conversion goes first.
  EditFixture f;
  f.ed.Settings().KeyboardLayout = 2;
  f.ed.Settings().StartPureChinese = 1;
  f.Set("");
  f.Key('[');
  // '[' is 0x5B, so the pure-Chinese rule gives A3 DB. Had the layout gone first, the key would
  // already have been 0x84.
  EXPECT_EQ(f.Text(), "\xA3\xDB");
}

TEST(TextBuffer, MarksFollowInsertionsAndDeletions) {
  struct Case {
    int position, delta;
    int begin, end;  // the block [10, 20) afterwards
  };
  // A negative delta removes that many bytes from position onwards. A mark behind the removed
  // range moves back by the full amount, and a mark inside it falls to position: {8, -5} removes 8
  // to 12, so the begin goes from 10 to 8 and the end from 20 to 15.
  const Case cases[] = {
      {5, 3, 13, 23},     // before the block
      {10, 3, 13, 23},    // at its first byte: before it
      {15, 3, 10, 23},    // inside
      {20, 3, 10, 20},    // at its end: after it
      {25, 3, 10, 20},    // after
      {2, -5, 5, 15},     // deletion before
      {8, -5, 8, 15},     // over its start
      {12, -5, 10, 15},   // inside
      {18, -5, 10, 18},   // over its end
      {15, -5, 10, 15},   // ending at its end
      {5, -20, 5, 5},     // over the whole block
      {20, -5, 10, 20},   // after
  };
  for (const Case& c : cases) {
    EditFixture f;
    f.ed.text.BlockBegin = 10;
    f.ed.text.BlockEnd = 20;
    AdjustMarks(f.ed.text, c.position, c.delta);
    EXPECT_EQ(f.ed.text.BlockBegin, c.begin) << c.position << " " << c.delta;
    EXPECT_EQ(f.ed.text.BlockEnd, c.end) << c.position << " " << c.delta;
  }
  EditFixture f;
  // An insertion at 0 comes before any possible mark, so shifting the fields without first
  // checking for a block could make one appear.
  AdjustMarks(f.ed.text, 0, 5);
  EXPECT_FALSE(f.ed.text.BlockMarked());
}

TEST(TextBuffer, EditsMoveTheMarks) {
  EditFixture f;
  f.Set("0123456789", 6);
  f.ed.text.BlockBegin = 4;
  f.ed.text.BlockEnd = 8;
  f.Key(key::Backspace);  // removes '5', inside the block
  EXPECT_EQ(f.ed.text.BlockBegin, 4);
  EXPECT_EQ(f.ed.text.BlockEnd, 7);
  f.ed.text.Cursor = 4;
  f.Key(key::Backspace);  // removes '3', just before the block
  EXPECT_EQ(f.ed.text.BlockBegin, 3);
  EXPECT_EQ(f.ed.text.BlockEnd, 6);
  // Deleting the block's whole content leaves an empty block there.
  f.ed.text.Cursor = 3;
  // After the two Backspaces the block [3, 6) holds "467", which these three keys remove.
  for (int i = 0; i < 3; ++i) f.Key(key::Del);
  EXPECT_EQ(f.Text(), "01289");
  EXPECT_EQ(f.ed.text.BlockBegin, 3);
  EXPECT_EQ(f.ed.text.BlockEnd, 3);
}

TEST(TextBuffer, DeletionRunsKeepTextOrder) {
  EditFixture f;
  f.Set("abcdef", 1);
  for (int i = 0; i < 3; ++i) f.Key(key::Del);
  EXPECT_EQ(f.Text(), "aef");
  UnDelLine(f.ed);
  EXPECT_EQ(f.Text(), "abcdef");
  UnDelLine(f.ed);  // the store keeps its bytes
  EXPECT_EQ(f.Text(), "abcdbcdef");

  f.Set("abcdef", 5);
  // Closes the run of "bcd", so the Backspaces below start a new one instead of adding to it.
  EndDeletedRun(f.ed.deleted);
  for (int i = 0; i < 3; ++i) f.Key(key::Backspace);
  EXPECT_EQ(f.Text(), "abf");
  // Backspace removes e, then d, then c. Each byte goes in front of those already kept, whereas
  // Del adds behind them, so the store reads in text order either way.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.ed.deleted.Bytes), f.ed.deleted.DeletedLength), "cde");
  UnDelLine(f.ed);
  EXPECT_EQ(f.Text(), "abcdef");

  // A new run starts the store afresh.
  EndDeletedRun(f.ed.deleted);
  f.ed.text.Cursor = 0;
  f.Key(key::Del);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.ed.deleted.Bytes), f.ed.deleted.DeletedLength), "a");

  // A deletion of nothing keeps what the store holds.
  EndDeletedRun(f.ed.deleted);
  // A negative count means the bytes before the position. There are none before 0 and none after
  // TextEnd, and although the run has just been ended, the old contents are dropped only once
  // there is something new to keep.
  EXPECT_EQ(KeepDeleted(f.ed.deleted, f.ed.text, 0, -1), 0);
  EXPECT_EQ(KeepDeleted(f.ed.deleted, f.ed.text, f.ed.text.TextEnd, 1), 0);
  EXPECT_EQ(f.ed.deleted.DeletedLength, 1);
}

TEST(TextBuffer, DeletedStoreOverflowKeepsTheRunSoFar) {
  EditFixture f;
  f.Set(std::string(kDeletedStoreSize, 'x') + "yz", 0);
  EXPECT_EQ(KeepDeleted(f.ed.deleted, f.ed.text, 0, kDeletedStoreSize - 1), kDeletedStoreSize - 1);
  // One byte of room is left, so two are refused whole rather than cut, and the single byte in the
  // next call still fits.
  EXPECT_EQ(KeepDeleted(f.ed.deleted, f.ed.text, 0, 2), -1);
  EXPECT_EQ(f.ed.deleted.DeletedLength, kDeletedStoreSize - 1);
  EXPECT_EQ(KeepDeleted(f.ed.deleted, f.ed.text, 0, 1), 1);
  // The deletion itself still happens.
  f.ed.text.Cursor = kDeletedStoreSize;
  // The store is full by now, so the 'y' is deleted without being kept and UnDelLine could not
  // bring it back.
  f.Key(key::Del);
  EXPECT_EQ(f.Text(), std::string(kDeletedStoreSize, 'x') + "z");
  EXPECT_EQ(f.ed.deleted.DeletedLength, kDeletedStoreSize);
  // A run that alone is too big is not kept either.
  EndDeletedRun(f.ed.deleted);
  // The text is now exactly kDeletedStoreSize + 1 bytes long, so the request is refused for the
  // store's size and not for want of text. The refusal comes before the old run is dropped.
  EXPECT_EQ(KeepDeleted(f.ed.deleted, f.ed.text, 0, kDeletedStoreSize + 1), -1);
  EXPECT_EQ(f.ed.deleted.DeletedLength, kDeletedStoreSize);
}

TEST(TextBuffer, DeleteAtCursorCutsAtTheEnd) {
  EditFixture f;
  f.Set("abcdef", 2);
  f.ed.loop.CommandOk = true;
  DeleteAtCursor(f.ed, 2, false);
  EXPECT_EQ(f.Text(), "abef");
  EXPECT_FALSE(f.ed.text.RedrawAfterEdit);
  EXPECT_TRUE(f.ed.loop.CommandOk);
  // Ten bytes are asked for and two are left, so the deletion stops at TextEnd and the terminator
  // lands at the cursor.
  DeleteAtCursor(f.ed, 10, true);
  EXPECT_EQ(f.Text(), "ab");
  EXPECT_FALSE(f.ed.loop.CommandOk);
  EXPECT_TRUE(f.ed.text.RedrawAfterEdit);
  EXPECT_EQ(f.ed.text.Text[2], 0);
}

TEST(TextBuffer, ThePromptAnswerIsEditedWhileAPromptIsActive) {
  EditFixture f;
  f.Set("text", 4);
  f.ed.prompt.PromptActive = true;
  f.Type("ab");
  f.Key(key::Backspace);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.ed.prompt.PromptBuffer)), "a");
  EXPECT_EQ(f.ed.prompt.Position, 1);
  EXPECT_EQ(f.Text(), "text");
  // Bytes removed from the answer do not enter the deletion store, so they cannot replace text
  // kept there.
  EXPECT_EQ(f.ed.deleted.DeletedLength, 0);
  for (int i = 0; i < 100; ++i) f.Key('x');
  EXPECT_EQ(f.ed.prompt.End, kPromptCapacity);
  // Keys beyond the limit are dropped, and the terminator sits at index kPromptCapacity, so the
  // buffer must be at least one byte longer than that.
  EXPECT_EQ(f.ed.prompt.PromptBuffer[kPromptCapacity], 0);

  // The window top is a text position: it does not stop Backspace in the answer.
  EditFixture g;
  g.Set("line 0\nline 1\n", 7);
  g.ed.window.RowStart[0] = 7;
  LayoutWindow(g.ed.window, g.ed.text, g.ed.screen.BottomRow, 0);
  g.ed.prompt.PromptActive = true;
  // Seven characters bring the answer's position to 7, the same number as RowStart[0]. A Backspace
  // that compared the two would stop here and return 0.
  g.Type("1234567");
  EXPECT_EQ(g.Key(key::Backspace), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(g.ed.prompt.PromptBuffer)), "123456");
}

}  // namespace
}  // namespace kv
