// The journal of the changes to the text, for Undo and Redo: every change
// to the TextBuffer's bytes is recorded here as it is made, grouped in
// steps (the commands mark where one ends). Changes to a prompt's answer are
// not text and are not recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

struct TextBuffer;

// Where the cursor and the block marks stood.
struct TextMarks {
  int Cursor = 0;
  int BlockBegin = -1, BlockEnd = -1;
};

// At Position, OldLength bytes became NewLength bytes. Both are kept in the
// journal's Bytes from Offset on, the old ones first.
struct JournalEdit {
  int Position = 0;
  int OldLength = 0;
  int NewLength = 0;
  size_t Offset = 0;
};

// What one command changed: its edits in the order they were made, and the
// marks before the command and after it.
struct JournalStep {
  size_t FirstEdit = 0;
  size_t EditCount = 0;
  TextMarks Before, After;
};

// What the journal may hold: its bytes and its records. At this bound the
// oldest steps are forgotten, a quarter of the bound at a time, so that
// dropping them is no cost per keystroke; the step being recorded is kept
// whole. One command can record at most about 1.2 MB (a replace-all over a
// full text), so several of the largest steps always fit.
inline constexpr size_t kJournalLimit = size_t{4} << 20;

struct EditJournal {
  std::vector<JournalStep> Steps;
  std::vector<JournalEdit> Edits;
  std::vector<uint8_t> Bytes;
  // Steps[0 .. Applied-1] are in the text; the steps after them were undone
  // and can be redone.
  size_t Applied = 0;
  // Applied when the text was last loaded or saved; -1 when no step leads
  // back to that text any more.
  long SavedAt = 0;
  bool StepOpen = false;  // Steps[Applied-1] still takes the edits being made
  TextMarks Pending;      // the marks when the command now running began
  size_t Limit = kJournalLimit;
  std::vector<uint8_t> Scratch;  // the text being rebuilt by Undo and Redo
};

// The result of Undo and Redo: 1 done, 0 nothing to undo or redo, -1 the
// text would grow past its capacity, -2 the text does not hold what the
// journal recorded; the text changes only on 1. FirstChanged is the first
// position whose byte may differ.
struct JournalResult {
  int Result = 0;
  int FirstChanged = 0;
};

// The text was loaded afresh: the journal starts empty, at the saved text.
void ResetJournal(TextBuffer& t);
// The step being recorded ends here, with the marks as they are now; the
// next change begins a new one.
void CloseStep(TextBuffer& t);
// A typed key ended: its step takes the changes of the keys typed after it,
// and ends with the marks as they are now unless one of them changes more.
void KeepStepOpen(TextBuffer& t);

// The bytes at position .. position+count-1 were just inserted.
void RecordInsertion(TextBuffer& t, int position, int count);
// The bytes at position .. position+count-1 are about to be removed.
void RecordDeletion(TextBuffer& t, int position, int count);
// The old_length bytes of old at position were just replaced by the
// new_length bytes now there.
void RecordReplacement(TextBuffer& t, int position, const uint8_t* old, int old_length, int new_length);

// The text was written to its file: Undo and Redo clear Modified when they
// come back to it. ForgetSavedText: no text of the journal is in the file.
void TextSaved(TextBuffer& t);
void ForgetSavedText(TextBuffer& t);

// Takes the last applied step back, or applies the first undone one again:
// the text, the cursor, the marks and Modified as they were. capacity: the
// longest text allowed.
JournalResult UndoStep(TextBuffer& t, int capacity);
JournalResult RedoStep(TextBuffer& t, int capacity);

// Bytes the journal holds, as counted against its Limit.
size_t JournalSize(const EditJournal& j);

}  // namespace kv
