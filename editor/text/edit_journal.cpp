#include "text/edit_journal.h"

#include <algorithm>
#include <cstring>

#include "text/text_buffer.h"

namespace kv {
namespace {

TextMarks MarksOf(const TextBuffer& t) { return {t.Cursor, t.BlockBegin, t.BlockEnd}; }

void PutMarks(TextBuffer& t, const TextMarks& m) {
  t.Cursor = std::clamp(m.Cursor, 0, t.TextEnd);
  const bool marked = m.BlockBegin >= 0 && m.BlockEnd >= m.BlockBegin && m.BlockEnd <= t.TextEnd;
  t.BlockBegin = marked ? m.BlockBegin : -1;
  t.BlockEnd = marked ? m.BlockEnd : -1;
}

size_t StepEnd(const JournalStep& s) { return s.FirstEdit + s.EditCount; }

// Where the bytes of the edits from Edits[edit] on begin.
size_t BytesFrom(const EditJournal& j, size_t edit) {
  return edit < j.Edits.size() ? j.Edits[edit].Offset : j.Bytes.size();
}

const uint8_t* OldBytes(const EditJournal& j, const JournalEdit& e) { return j.Bytes.data() + e.Offset; }
const uint8_t* NewBytes(const EditJournal& j, const JournalEdit& e) {
  return j.Bytes.data() + e.Offset + static_cast<size_t>(e.OldLength);
}

// Drops the oldest steps until the journal holds three quarters of its
// limit; the step being recorded stays.
void ForgetOldest(EditJournal& j) {
  const size_t droppable = j.StepOpen ? j.Applied - 1 : j.Applied;
  const size_t target = j.Limit / 4 * 3;
  size_t size = JournalSize(j);
  size_t drop = 0;
  while (drop < droppable && size > target) {
    const JournalStep& s = j.Steps[drop];
    size -= BytesFrom(j, StepEnd(s)) - BytesFrom(j, s.FirstEdit) + s.EditCount * sizeof(JournalEdit) +
            sizeof(JournalStep);
    ++drop;
  }
  if (drop == 0) return;
  const size_t first_edit = drop < j.Steps.size() ? j.Steps[drop].FirstEdit : j.Edits.size();
  const size_t first_byte = BytesFrom(j, first_edit);
  j.Steps.erase(j.Steps.begin(), j.Steps.begin() + static_cast<long>(drop));
  j.Edits.erase(j.Edits.begin(), j.Edits.begin() + static_cast<long>(first_edit));
  j.Bytes.erase(j.Bytes.begin(), j.Bytes.begin() + static_cast<long>(first_byte));
  for (JournalStep& s : j.Steps) s.FirstEdit -= first_edit;
  for (JournalEdit& e : j.Edits) e.Offset -= first_byte;
  j.Applied -= drop;
  j.SavedAt = j.SavedAt >= static_cast<long>(drop) ? j.SavedAt - static_cast<long>(drop) : -1;
}

void KeepWithinLimit(EditJournal& j) {
  if (JournalSize(j) > j.Limit) ForgetOldest(j);
}

// The step the edit being made goes into. A change after Undo ends what
// Redo could do again.
JournalStep& OpenStep(EditJournal& j) {
  if (!j.StepOpen) {
    if (j.Applied < j.Steps.size()) {
      const size_t first_edit = j.Steps[j.Applied].FirstEdit;
      j.Bytes.resize(BytesFrom(j, first_edit));
      j.Edits.resize(first_edit);
      j.Steps.resize(j.Applied);
      if (j.SavedAt > static_cast<long>(j.Applied)) j.SavedAt = -1;
    }
    j.Steps.push_back({j.Edits.size(), 0, j.Pending, j.Pending});
    ++j.Applied;
    j.StepOpen = true;
  }
  return j.Steps.back();
}

void AppendBytes(EditJournal& j, const uint8_t* bytes, int count) {
  if (count > 0) j.Bytes.insert(j.Bytes.end(), bytes, bytes + count);
}

void Append(std::vector<uint8_t>& out, const uint8_t* bytes, int count) {
  if (count > 0) out.insert(out.end(), bytes, bytes + count);
}

bool Holds(const uint8_t* text, int end, int position, const uint8_t* bytes, int count) {
  return position >= 0 && count >= 0 && position + count <= end &&
         std::memcmp(text + position, bytes, static_cast<size_t>(count)) == 0;
}

// Later edits of the step lie after the bytes each earlier one left: a
// replace-all. The text is then rebuilt in one pass.
bool Ascending(const EditJournal& j, const JournalStep& s) {
  for (size_t i = s.FirstEdit + 1; i < StepEnd(s); ++i) {
    const JournalEdit& before = j.Edits[i - 1];
    if (j.Edits[i].Position < before.Position + before.NewLength) return false;
  }
  return true;
}

// Replaces count bytes at position of the scratch text by the bytes given,
// after checking that it holds the expected ones there.
bool Splice(std::vector<uint8_t>& text, int position, const uint8_t* expected, int count, const uint8_t* bytes,
            int length) {
  if (!Holds(text.data(), static_cast<int>(text.size()), position, expected, count)) return false;
  const auto at = text.begin() + position;
  text.erase(at, at + count);
  text.insert(text.begin() + position, bytes, bytes + length);
  return true;
}

// What an edit takes out of the text and puts in: its new bytes for the
// old ones when it is undone, the other way round when it is redone.
struct Exchange {
  const uint8_t* Out;
  int OutLength;
  const uint8_t* In;
  int InLength;
};

Exchange ExchangeOf(const EditJournal& j, const JournalEdit& e, bool redo) {
  if (redo) return {OldBytes(j, e), e.OldLength, NewBytes(j, e), e.NewLength};
  return {NewBytes(j, e), e.NewLength, OldBytes(j, e), e.OldLength};
}

// The text on the other side of the step, into Scratch: before it (undo)
// or after it (redo). False when the text does not hold what the step
// recorded.
bool Rebuild(EditJournal& j, const JournalStep& s, const TextBuffer& t, bool redo) {
  std::vector<uint8_t>& out = j.Scratch;
  out.clear();
  if (Ascending(j, s)) {
    // Each edit's bytes lie where it left them in the text after the step;
    // in the text before it, earlier edits have not yet grown it.
    int from = 0;
    long grown = 0;
    for (size_t i = s.FirstEdit; i < StepEnd(s); ++i) {
      const JournalEdit& e = j.Edits[i];
      const Exchange x = ExchangeOf(j, e, redo);
      const int at = static_cast<int>(e.Position - (redo ? grown : 0));
      if (at < from || !Holds(t.Text, t.TextEnd, at, x.Out, x.OutLength)) return false;
      Append(out, t.Text + from, at - from);
      Append(out, x.In, x.InLength);
      from = at + x.OutLength;
      grown += e.NewLength - e.OldLength;
    }
    Append(out, t.Text + from, t.TextEnd - from);
    return true;
  }
  out.assign(t.Text, t.Text + t.TextEnd);
  for (size_t n = 0; n < s.EditCount; ++n) {
    const JournalEdit& e = j.Edits[redo ? s.FirstEdit + n : StepEnd(s) - 1 - n];
    const Exchange x = ExchangeOf(j, e, redo);
    if (!Splice(out, e.Position, x.Out, x.OutLength, x.In, x.InLength)) return false;
  }
  return true;
}

int FirstPosition(const EditJournal& j, const JournalStep& s) {
  int first = 0x7FFFFFFF;
  for (size_t i = s.FirstEdit; i < StepEnd(s); ++i) first = std::min(first, j.Edits[i].Position);
  return s.EditCount ? first : 0;
}

// Takes the rebuilt text in Scratch, unless it is too long for the text.
bool TakeScratch(TextBuffer& t, int capacity) {
  std::vector<uint8_t>& text = t.Journal.Scratch;
  if (static_cast<long>(text.size()) > capacity) return false;
  if (!text.empty()) std::memcpy(t.Text, text.data(), text.size());
  t.TextEnd = static_cast<int>(text.size());
  t.Text[t.TextEnd] = 0;
  return true;
}

void Arrive(TextBuffer& t, const TextMarks& marks) {
  EditJournal& j = t.Journal;
  PutMarks(t, marks);
  t.Modified = j.SavedAt != static_cast<long>(j.Applied);
  j.Pending = MarksOf(t);
}

}  // namespace

size_t JournalSize(const EditJournal& j) {
  return j.Bytes.size() + j.Edits.size() * sizeof(JournalEdit) + j.Steps.size() * sizeof(JournalStep);
}

void ResetJournal(TextBuffer& t) {
  EditJournal& j = t.Journal;
  j.Steps = {};
  j.Edits = {};
  j.Bytes = {};
  j.Applied = 0;
  j.SavedAt = 0;
  j.StepOpen = false;
  j.Pending = MarksOf(t);
}

void CloseStep(TextBuffer& t) {
  KeepStepOpen(t);
  t.Journal.StepOpen = false;
}

void KeepStepOpen(TextBuffer& t) {
  EditJournal& j = t.Journal;
  if (j.StepOpen) j.Steps[j.Applied - 1].After = MarksOf(t);
  j.Pending = MarksOf(t);
}

void RecordReplacement(TextBuffer& t, int position, const uint8_t* old, int old_length, int new_length) {
  if (old_length <= 0 && new_length <= 0) return;
  EditJournal& j = t.Journal;
  JournalStep& s = OpenStep(j);
  if (s.EditCount > 0) {
    JournalEdit& last = j.Edits.back();
    // Typing on, the replacement of what was just deleted here, or a
    // deletion going on forward: the last edit grows.
    if (old_length == 0 && position == last.Position + last.NewLength) {
      AppendBytes(j, t.Text + position, new_length);
      last.NewLength += new_length;
      KeepWithinLimit(j);
      return;
    }
    if (new_length == 0 && last.NewLength == 0 && position == last.Position) {
      AppendBytes(j, old, old_length);
      last.OldLength += old_length;
      KeepWithinLimit(j);
      return;
    }
  }
  j.Edits.push_back({position, old_length, new_length, j.Bytes.size()});
  ++s.EditCount;
  AppendBytes(j, old, old_length);
  AppendBytes(j, t.Text + position, new_length);
  KeepWithinLimit(j);
}

void RecordInsertion(TextBuffer& t, int position, int count) { RecordReplacement(t, position, nullptr, 0, count); }

void RecordDeletion(TextBuffer& t, int position, int count) {
  RecordReplacement(t, position, t.Text + position, count, 0);
}

void TextSaved(TextBuffer& t) {
  t.Modified = false;
  t.Journal.SavedAt = static_cast<long>(t.Journal.Applied);
}

void ForgetSavedText(TextBuffer& t) { t.Journal.SavedAt = -1; }

JournalResult UndoStep(TextBuffer& t, int capacity) {
  CloseStep(t);
  EditJournal& j = t.Journal;
  if (j.Applied == 0) return {};
  const JournalStep& s = j.Steps[j.Applied - 1];
  if (!Rebuild(j, s, t, false)) return {-2, 0};
  if (!TakeScratch(t, capacity)) return {-1, 0};
  --j.Applied;
  Arrive(t, s.Before);
  return {1, FirstPosition(j, s)};
}

JournalResult RedoStep(TextBuffer& t, int capacity) {
  CloseStep(t);
  EditJournal& j = t.Journal;
  if (j.Applied >= j.Steps.size()) return {};
  const JournalStep& s = j.Steps[j.Applied];
  if (!Rebuild(j, s, t, true)) return {-2, 0};
  if (!TakeScratch(t, capacity)) return {-1, 0};
  ++j.Applied;
  Arrive(t, s.After);
  return {1, FirstPosition(j, s)};
}

}  // namespace kv
