#include "core/text_entry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/key_names.h"
#include "core/editor.h"
#include "core/key_loop.h"
#include "core/window.h"
#include "core_texts.h"
#include "output/text_charsets.h"

namespace kv {
namespace {

constexpr uint8_t kLf = 0x0A;

bool High(uint8_t b) { return b > 0xA0; }

// What the text's edits tell the line cache and the journal.
void Inserted(Editor& ed, int position, int count) {
  NoteInsertion(ed.window, ed.text, position, count);
  RecordInsertion(ed.text, position, count);
}

void Deleting(Editor& ed, int position, int count) {
  NoteDeletion(ed.window, ed.text, position, count);
  RecordDeletion(ed.text, position, count);
}

}  // namespace

int EditBytes(Editor& ed, const uint8_t* source, int count_or_key, uint8_t* start, int* pos_io, int* end_io,
              int capacity) {
  int pos = *pos_io, end = *end_io;
  // The prompt answer keeps no deleted bytes and knows no window top.
  const bool in_text = !ed.prompt.PromptActive;
  const bool text_buffer = start == ed.text.Text;
  int result = 1;

  if (source) {
    int count = count_or_key;
    uint8_t mask = 0x80;
    if (count < 0) count = -count, mask = 0;
    if (count > capacity || end >= capacity - count) {
      start[end] = 0;
      return -1;
    }
    // A source inside the bytes about to move is copied out first.
    std::vector<uint8_t> copy;
    if (source >= start && source <= start + end && source + count > start + pos) {
      copy.assign(source, source + count);
      source = copy.data();
    }
    std::memmove(start + pos + count, start + pos, static_cast<size_t>(end - pos + 1));
    for (int i = 0; i < count; ++i) start[pos + i] = static_cast<uint8_t>(source[i] | mask);
    if (text_buffer) Inserted(ed, pos, count);
    pos += count;
    end += count;
  } else {
    int key = count_or_key;
    if (key == key::AltSpace) key = ' ';
    else if (key == key::AltComma) key = ',';
    else if (key == key::AltPeriod) key = '.';

    if (key == key::Backspace && !ed.loop.LiteralFlag) {
      if (pos <= 0 || (in_text && pos == ed.window.WindowTop())) {
        ed.loop.CommandOk = false;
        result = 0;
      } else {
        const int step = pos >= 2 && High(start[pos - 1]) && High(start[pos - 2]) ? 2 : 1;
        if (in_text) KeepDeleted(ed.deleted, ed.text, pos, -step);
        if (text_buffer) Deleting(ed, pos - step, step);
        std::memmove(start + pos - step, start + pos, static_cast<size_t>(end - pos + 1));
        pos -= step;
        end -= step;
      }
    } else if (key == key::Del) {
      if (pos >= end) {
        result = 0;
      } else {
        const int step = pos + 1 < end && High(start[pos]) && High(start[pos + 1]) ? 2 : 1;
        if (in_text) KeepDeleted(ed.deleted, ed.text, pos, step);
        if (text_buffer) Deleting(ed, pos, step);
        std::memmove(start + pos, start + pos + step, static_cast<size_t>(end - pos - step + 1));
        end -= step;
      }
    } else {
      if (end >= capacity) {
        start[end] = 0;
        return -1;
      }
      uint8_t bytes[2];
      int count = 1;
      if (ed.Settings().StartPureChinese && key >= 0x20 && key <= 0x7E) {
        PureChineseBytes(ed.text, static_cast<uint8_t>(key), bytes);
        count = 2;
      } else {
        bytes[0] = LayoutByte(ed.Settings().KeyboardLayout, static_cast<uint8_t>(key));
      }
      std::memmove(start + pos + count, start + pos, static_cast<size_t>(end - pos + 1));
      std::memcpy(start + pos, bytes, static_cast<size_t>(count));
      if (text_buffer) Inserted(ed, pos, count);
      pos += count;
      end += count;
    }
  }
  start[end] = 0;
  *pos_io = pos;
  *end_io = end;
  return result;
}

int EditAtCursor(Editor& ed, const uint8_t* source, int count_or_key) {
  if (ed.prompt.PromptActive) {
    PromptEdit& pe = ed.prompt;
    return EditBytes(ed, source, count_or_key, pe.PromptBuffer, &pe.Position, &pe.End, kPromptCapacity);
  }
  TextBuffer& t = ed.text;
  WindowState& w = ed.window;
  const int old_cursor = t.Cursor;
  const int old_end = t.TextEnd;
  // Where the cursor's line ended at the last layout; -1 when that layout was
  // of another cursor or text, or when Del is about to join two lines.
  int old_line_end_row = w.LineEndRow;
  if (w.LaidOutCursor != old_cursor || w.LaidOutEnd != old_end) old_line_end_row = -1;
  if (!source && count_or_key == key::Del && t.Text[t.Cursor] == kLf) old_line_end_row = -1;

  const int r = EditBytes(ed, source, count_or_key, t.Text, &t.Cursor, &t.TextEnd, kTextCapacity);
  if (r == -1) {
    ShowMessage(ed, gb::TextMemoryFull, MessageMode::kError);
    ed.ime.DirectSelect = true;
    return -1;
  }
  t.Modified = true;
  if (r == 0) return 0;

  const int delta = t.TextEnd - old_end;
  // Backspace removed the bytes before the old cursor.
  AdjustMarks(ed.text, delta < 0 ? t.Cursor : old_cursor, delta);
  if (!t.RedrawAfterEdit) return r;

  bool scrolled = false;
  if (t.Cursor < w.WindowTop()) {
    // A caller moved the cursor above the window: its row becomes visible.
    w.RowStart[0] = RowStartAbove(t, t.Cursor, 1);
    scrolled = true;
  }
  LayoutWindow(w, t, ed.screen.BottomRow, 0);
  if (ScrollToCursor(w, t, ed.screen.BottomRow)) scrolled = true;

  // The flag holds for this redraw only: a later full redraw must draw all.
  const int line_end_col = w.LineEndCol;
  if (!scrolled && old_line_end_row >= 0 && w.LineEndRow == old_line_end_row) w.LineEndCol = -1;
  const bool unchanged_bytes = source && count_or_key < 0;
  // The edit began inside the cursor's row, or at the start of its line. (A
  // GbChar typed at column 79 wraps: the row above loses its last column.)
  const int edited = std::min(old_cursor, t.Cursor);
  const bool row_only = edited > w.RowStart[w.CursorWinRow] || edited == 0 || t.Text[edited - 1] == kLf;
  int from;
  if (unchanged_bytes || scrolled)
    from = -1;
  else if ((!source || count_or_key == 2) && w.CursorWinCol > 1 && t.Cursor < t.TextEnd && row_only)
    from = w.CursorWinRow;
  else
    from = w.CursorWinRow - 1;
  RedrawWindow(ed, from);
  w.LineEndCol = line_end_col;

  if (ed.InputMode() == 0) ShowSize(ed);
  return r;
}

int InsertExternalText(Editor& ed, std::string_view utf8) {
  const bool prompt = ed.prompt.PromptActive;
  ExternalText in = ExternalTextToGb(utf8, !prompt);
  if (prompt) {
    // What fits, without splitting a GbChar.
    const size_t room = static_cast<size_t>(std::max(0, ed.prompt.MaxLength - ed.prompt.End));
    if (in.Gb.size() > room) {
      size_t cut = 0;
      while (cut < in.Gb.size()) {
        const size_t step = High(static_cast<uint8_t>(in.Gb[cut])) && cut + 1 < in.Gb.size() &&
                                    High(static_cast<uint8_t>(in.Gb[cut + 1]))
                                ? 2
                                : 1;
        if (cut + step > room) break;
        cut += step;
      }
      in.Gb.resize(cut);
      FailCommand(ed);
    }
  }
  int r = 0;
  // A paste, or what the desktop's input method committed, is one step of
  // the journal of its own.
  if (!prompt) CloseStep(ed.text);
  if (!in.Gb.empty())
    r = EditAtCursor(ed, reinterpret_cast<const uint8_t*>(in.Gb.data()), -static_cast<int>(in.Gb.size()));
  if (!prompt) CloseStep(ed.text);
  // A message would cover a prompt on the BottomLine: there the beep says it.
  if (in.Dropped > 0 && prompt) FailCommand(ed);
  if (in.Dropped > 0 && !prompt && r >= 0) {
    char line[96];
    std::snprintf(line, sizeof line, gb::TextExternalDropped, in.Dropped);
    ShowMessage(ed, line, MessageMode::kShow);
  }
  return r;
}

void DeleteAtCursor(Editor& ed, int count, bool redraw) {
  TextBuffer& t = ed.text;
  if (count < 0) count = 0;
  if (t.Cursor + count > t.TextEnd) {
    Deleting(ed, t.Cursor, t.TextEnd - t.Cursor);
    t.TextEnd = t.Cursor;
    ed.loop.CommandOk = false;
  } else {
    Deleting(ed, t.Cursor, count);
    std::memmove(t.Text + t.Cursor, t.Text + t.Cursor + count, static_cast<size_t>(t.TextEnd - t.Cursor - count + 1));
    t.TextEnd -= count;
  }
  t.Text[t.TextEnd] = 0;
  t.RedrawAfterEdit = redraw;
  t.Modified = true;
  AdjustMarks(t, t.Cursor, -count);
}

}  // namespace kv
