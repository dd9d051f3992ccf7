// The journal of the text's changes on its own: its bound, its cost, and
// the steps it refuses to take.
#include "text/edit_journal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "text/text_buffer.h"

namespace kv {
namespace {

// A text buffer whose changes are made here, as the editor makes them: the
// bytes move, and the journal is told.
class JournalText {
 public:
  explicit JournalText(const std::string& text) : block_(65536) {
    t.Text = block_.data();
    std::memcpy(t.Text, text.data(), text.size());
    t.TextEnd = static_cast<int>(text.size());
    t.Text[t.TextEnd] = 0;
    ResetJournal(t);
  }
  void Insert(int at, const std::string& bytes) {
    const int n = static_cast<int>(bytes.size());
    std::memmove(t.Text + at + n, t.Text + at, static_cast<size_t>(t.TextEnd - at + 1));
    std::memcpy(t.Text + at, bytes.data(), bytes.size());
    t.TextEnd += n;
    t.Cursor = at + n;
    RecordInsertion(t, at, n);
  }
  void Remove(int at, int n) {
    RecordDeletion(t, at, n);
    std::memmove(t.Text + at, t.Text + at + n, static_cast<size_t>(t.TextEnd - at - n + 1));
    t.TextEnd -= n;
    t.Cursor = at;
  }
  std::string Text() const { return std::string(reinterpret_cast<const char*>(t.Text), static_cast<size_t>(t.TextEnd)); }

  TextBuffer t;

 private:
  std::vector<uint8_t> block_;
};

TEST(EditJournal, AtItsLimitTheOldestStepsGoAndTheOthersStillUndoAndRedo) {
  JournalText j("start\n");
  j.t.Journal.Limit = 4096;
  std::vector<std::string> texts = {j.Text()};
  for (int i = 0; i < 400; ++i) {
    j.Insert(j.t.TextEnd, "step " + std::to_string(i) + ";");
    CloseStep(j.t);
    texts.push_back(j.Text());
    ASSERT_LE(JournalSize(j.t.Journal), j.t.Journal.Limit) << "after step " << i;
  }
  int undone = 0;
  while (UndoStep(j.t, kTextCapacity).Result == 1) ++undone;
  ASSERT_GT(undone, 0);
  ASSERT_LT(undone, 400);
  EXPECT_EQ(j.Text(), texts[static_cast<size_t>(400 - undone)]) << "the oldest step kept, undone";
  EXPECT_TRUE(j.t.Modified) << "the loaded text is out of reach";
  int redone = 0;
  while (RedoStep(j.t, kTextCapacity).Result == 1) ++redone;
  EXPECT_EQ(redone, undone);
  EXPECT_EQ(j.Text(), texts.back());
}

TEST(EditJournal, RefusedStepsChangeNothing) {
  struct Case {
    const char* name;
    bool redo;
    int capacity;
    bool tamper;  // the text no longer holds what the step made of it
    int result;
  };
  const Case cases[] = {
      {"a redo that would not fit", true, 8, false, -1},
      {"a redo that just fits", true, 10, false, 1},
      {"an undo over a text changed behind the journal", false, kTextCapacity, true, -2},
      {"a redo over a text changed behind the journal", true, kTextCapacity, true, -2},
  };
  for (const Case& c : cases) {
    JournalText j("abc");
    j.Insert(1, "XYZ");
    j.Remove(5, 1);  // "aXYZb"
    j.Insert(0, "+++++");
    CloseStep(j.t);  // one step, its edits not in order
    if (c.redo) {
      ASSERT_EQ(UndoStep(j.t, kTextCapacity).Result, 1);
    }
    if (c.tamper) j.t.Text[c.redo ? 2 : 6] = '?';
    const std::string before = j.Text();
    const int cursor = j.t.Cursor;
    const JournalResult r = c.redo ? RedoStep(j.t, c.capacity) : UndoStep(j.t, c.capacity);
    EXPECT_EQ(r.Result, c.result) << c.name;
    if (r.Result == 1) {
      EXPECT_EQ(j.Text(), "+++++aXYZb") << c.name;
      continue;
    }
    EXPECT_EQ(j.Text(), before) << c.name;
    EXPECT_EQ(j.t.Cursor, cursor) << c.name;
    EXPECT_EQ(j.t.TextEnd, static_cast<int>(before.size())) << c.name;
  }
}

// What a step costs the journal: the bytes it changed and a record for each
// place it changed them.
TEST(EditJournal, ARunOfTypingOrAReplaceAllCostsItsBytes) {
  JournalText typing("");
  for (int i = 0; i < 1000; ++i) typing.Insert(i, "a");
  EXPECT_LE(JournalSize(typing.t.Journal), 1000 + sizeof(JournalEdit) + sizeof(JournalStep));

  JournalText replacing(std::string(2000, 'x'));
  for (int i = 0; i < 1000; ++i) {
    replacing.Remove(3 * i, 2);
    replacing.Insert(3 * i, "abc");
  }
  EXPECT_EQ(replacing.Text(), [] {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += "abc";
    return s;
  }());
  EXPECT_LE(JournalSize(replacing.t.Journal), 1000 * (5 + sizeof(JournalEdit)) + sizeof(JournalStep));
  ASSERT_EQ(UndoStep(replacing.t, kTextCapacity).Result, 1);
  EXPECT_EQ(replacing.Text(), std::string(2000, 'x'));
}

}  // namespace
}  // namespace kv
