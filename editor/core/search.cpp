#include "core/search.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <span>

#include "common/commands.h"
#include "common/key_names.h"
#include "core/command_handlers.h"
#include "core/editor.h"
#include "core/key_loop.h"
#include "core/prompt_line.h"
#include "core/text_entry.h"
#include "core/window.h"
#include "core_texts.h"
#include "display/screen.h"
#include "input/ime_state.h"

namespace kv {
namespace {

constexpr int kSearchPromptLimit = 74;
constexpr int kReplacePromptLimit = 78;

int SearchRow(const Editor& ed) { return ed.screen.BottomRow - 1; }

void ShowFormatted(Editor& ed, const char* format, ...) {
  // Room for the longest pattern and replacement; ShowMessage cuts the line
  // to the screen's 80 columns.
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  ShowMessage(ed, line, MessageMode::kShow);
}

// The prompt buffer starts from what the user typed last.
void Offer(char* buffer, const std::string& text) {
  const size_t n = std::min(text.size(), static_cast<size_t>(kPromptCapacity));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

// Takes the replacement in place of the n bytes at the cursor, or, when the
// text could not hold it, shows why and changes nothing: the match is not
// deleted for a replacement that cannot go in.
bool ReplaceMatch(Editor& ed, int n) {
  TextBuffer& t = ed.text;
  const std::string& r = ed.search.ReplaceText;
  const int length = static_cast<int>(r.size());
  // The test EditAtCursor makes, for the text after the deletion.
  if (t.TextEnd - n >= kTextCapacity - length) {
    ShowMessage(ed, gb::TextMemoryFull, MessageMode::kError);
    return false;
  }
  DeleteAtCursor(ed, n, false);
  if (length > 0) EditAtCursor(ed, reinterpret_cast<const uint8_t*>(r.data()), -length);
  t.Modified = true;
  return true;
}

// The match's row in the middle of the window. Reaching the text start on
// the way up is no failure of the search.
void ShowMatchRow(Editor& ed) {
  const bool ok = ed.loop.CommandOk;
  RefreshWindow(ed, 0);
  ed.loop.CommandOk = ok;
}

// The screen cursor where the text cursor is, the window moved only when
// the cursor left it.
void PlaceTextCursor(Editor& ed) {
  const WindowState& w = ed.window;
  const int cursor = ed.text.Cursor;
  if (cursor < w.WindowTop() || cursor >= w.RowStart[ed.screen.BottomRow]) {
    ShowMatchRow(ed);
    return;
  }
  LayoutWindow(ed.window, ed.text, ed.screen.BottomRow, 0);
  MoveCursor(ed.screen, w.CursorWinRow, w.CursorWinCol);
}

int SearchCommand(Editor& ed) {
  SearchAgain(ed, 1, true);
  return 0;
}

int SearchForwardCommand(Editor& ed) {
  SearchAgain(ed, 1, false);
  return 0;
}

int SearchBackwardCommand(Editor& ed) {
  SearchAgain(ed, -1, false);
  return 0;
}

int SearchReplaceCommand(Editor& ed) {
  SearchAndReplace(ed, false, false);
  return 0;
}

int ReplaceCommand(Editor& ed) {
  SearchAndReplace(ed, false, true);
  return 0;
}

int WordCountCommand(Editor& ed) {
  SearchAndReplace(ed, true, false);
  return 0;
}

}  // namespace

int AskSearchString(Editor& ed, const char* prompt) {
  SearchRecord& s = ed.search;
  char answer[kPromptCapacity + 2] = {};
  Offer(answer, s.SearchPattern);
  if (PromptLine(ed, answer, prompt, SearchRow(ed), false, kSearchPromptLimit) < 0) return -1;
  if (PrepareSearch(s.Tables, answer) < 0) return -1;
  s.SearchPattern = answer;
  return 0;
}

int FindMatch(Editor& ed, int from, int direction, int known_stop) {
  const TextBuffer& t = ed.text;
  std::optional<size_t> found;
  if (from >= 0 && t.Text) {
    const BreakTest test{[&ed] { ed.loop.BreakFlag = 0; }, [&ed] { return CheckBreak(ed) != 0; }};
    found = FindMatch(ed.search.Tables, std::span<const uint8_t>(t.Text, static_cast<size_t>(t.TextEnd)),
                      static_cast<size_t>(from), direction, test,
                      static_cast<size_t>(std::max(known_stop, 0)));
  }
  if (!found) {
    ed.loop.CommandOk = false;
    return -1;
  }
  return static_cast<int>(*found);
}

void HighlightMatch(Editor& ed) {
  if (ed.loop.ScreenOffFlag) return;
  const std::string& p = ed.search.SearchPattern;
  const int bottom = ed.screen.BottomRow;
  int row = ed.window.CursorWinRow, col = ed.window.CursorWinCol;
  SetColour(ed.screen, ed.Settings().TextColor, true);
  // Wrapped as the window wraps the text under it, and only as far as the
  // window reaches; each row's piece is drawn on its own.
  std::string piece;
  int piece_row = row, piece_col = col;
  auto flush = [&] {
    if (!piece.empty()) DrawTextLines(ed.screen, piece.c_str(), piece_row, piece_col);
    piece.clear();
  };
  for (size_t i = 0; i < p.size() && row < bottom;) {
    const auto b = static_cast<uint8_t>(p[i]);
    const bool pair = b > 0xA0 && i + 1 < p.size() && static_cast<uint8_t>(p[i + 1]) > 0xA0;
    if (pair ? col > 78 : col > 79) {
      flush();
      ++row, col = 0;
      piece_row = row, piece_col = 0;
      continue;
    }
    if (pair) {
      piece.append(p, i, 2);
      col += 2, i += 2;
    } else if (b > 0xA0) {
      // A lone first byte is one cell in the window; drawn alone, it stays so.
      flush();
      DrawAscii(ed.screen, b, row, col);
      ++col, ++i;
      piece_row = row, piece_col = col;
    } else {
      piece += static_cast<char>(b);
      ++i;
      if (b == 0x0A) {
        flush();
        ++row, col = 0;
        piece_row = row, piece_col = 0;
      } else {
        ++col;
      }
    }
  }
  flush();
  SetColour(ed.screen, ed.Settings().TextColor, false);
}

void SearchAgain(Editor& ed, int direction, bool ask) {
  SearchRecord& s = ed.search;
  TextBuffer& t = ed.text;
  const bool backward = direction < 0;
  if (ask || s.SearchPattern.empty() || (backward && ed.Settings().AskBackwardSearch)) {
    if (AskSearchString(ed, backward ? gb::SearchBackPrompt : gb::SearchFindPrompt) < 0) return;
  }
  // Backward from the text start finds nothing, without failing the command.
  const int found = backward && t.Cursor == 0 ? -1 : FindMatch(ed, t.Cursor + direction, direction);
  if (found < 0) {
    ShowFormatted(ed, gb::SearchNotFound, s.SearchPattern.c_str());
    return;
  }
  t.Cursor = found;
  ShowMatchRow(ed);
  HighlightMatch(ed);
}

void SearchAndReplace(Editor& ed, bool count_mode, bool automatic) {
  SearchRecord& s = ed.search;
  TextBuffer& t = ed.text;
  int start_cursor = t.Cursor;
  if (count_mode) {
    if (AskSearchString(ed, gb::SearchCountPrompt) < 0) return;
  } else {
    if (AskSearchString(ed, gb::SearchReplacedPrompt) < 0) return;
    char answer[kPromptCapacity + 2] = {};
    Offer(answer, s.ReplaceText);
    if (PromptLine(ed, answer, gb::SearchReplaceWithPrompt, SearchRow(ed), true, kReplacePromptLimit) < 0) return;
    s.ReplaceText = answer;
  }
  const int n = static_cast<int>(s.Tables.Length);
  ResetInput(ed.ime);
  if (count_mode) {
    ShowMessage(ed, gb::SearchCounting, MessageMode::kShow);
    start_cursor = t.Cursor;
  }

  bool block = false;
  if (t.BlockMarked() && !automatic) {
    const int key = ShowMessage(ed, gb::SearchRangeQuestion, MessageMode::kAsk);
    if (IsEscape(key)) return;
    if (key == 'M') {
      block = true;
      t.Cursor = t.BlockBegin;
    }
  }

  long found = 0, replaced = 0;
  bool confirm = !count_mode && !automatic;
  bool announced = false;
  // Each match starts a character, and what is replaced lies after it: the
  // next search's check goes on from there.
  int previous = -1;
  for (;;) {
    const int at = FindMatch(ed, t.Cursor, 1, previous);
    if (at < 0 || (block && at >= t.BlockEnd)) break;
    previous = at;
    ++found;
    if (count_mode) {
      t.Cursor = at + n;
      continue;
    }
    t.Cursor = at;
    int key = 'Y';
    if (confirm) {
      ShowMatchRow(ed);
      HighlightMatch(ed);
      for (;;) {
        key = ShowMessage(ed, gb::SearchConfirm, MessageMode::kAsk);
        if (IsEscape(key) || key == 'Y' || key == 'N' || key == 'G' || key == 'O' || key == 'Q') break;
        FailCommand(ed);
      }
      if (key == 'G') confirm = false;
    }
    if (!confirm && !announced) {
      ShowMessage(ed, gb::SearchAutomatic, MessageMode::kShow);
      announced = true;
    }
    if (IsEscape(key) || key == 'Q') break;
    if (key == 'N') {
      t.Cursor = at + 1;
      continue;
    }
    if (!ReplaceMatch(ed, n)) break;
    ++replaced;
    if (confirm) ShowMatchRow(ed);
    if (key == 'O') break;
  }

  const char* prefix = block ? gb::SearchBlockPrefix : "";
  const char* pattern = s.SearchPattern.c_str();
  if (count_mode) {
    t.Cursor = start_cursor;
    ShowFormatted(ed, gb::SearchCountResult, prefix, pattern, found);
    return;
  }
  if (found == 0) {
    PlaceTextCursor(ed);
    ShowFormatted(ed, gb::SearchPrefixNotFound, prefix, pattern);
    return;
  }
  if (!confirm) {
    ShowMatchRow(ed);
  } else {
    PlaceTextCursor(ed);
  }
  ShowFormatted(ed, gb::SearchReplaceResult, prefix, found, replaced);
}

void InstallSearchCommands(CommandHandlers& h) {
  h.At[cmd::Search] = SearchCommand;
  h.At[cmd::SearchForward] = SearchForwardCommand;
  h.At[cmd::SearchBackward] = SearchBackwardCommand;
  h.At[cmd::SearchReplace] = SearchReplaceCommand;
  h.At[cmd::Replace] = ReplaceCommand;
  h.At[cmd::WordCount] = WordCountCommand;
}

}  // namespace kv
