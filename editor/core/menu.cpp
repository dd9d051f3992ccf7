/*
 * Runs the pull-down menus as a modal loop and returns the command code of the chosen item, or
 * cmd::Nothing; carrying the command out is left to the caller. RunMenu copies the screen first,
 * then turns keys and mouse events into changes of one View, which Show draws afresh when it
 * differs from before. A box is removed by restoring its lines from that copy, so the text is not
 * redrawn. ed.menu keeps the last title and, per title, the last item for the next call, after a
 * cancel too.
 */
#include "core/menu.h"

#include <algorithm>
#include <cstring>

#include "common/commands.h"
#include "common/key_names.h"
#include "core/editor.h"
#include "core/logo.h"
#include "display/screen.h"
#include "core_texts.h"
#include "keys/keyboard.h"

namespace kv {
namespace {

// The order here is the order on screen, and indices into these tables, separators included, are
// what View::Item and ed.menu.Item hold.
constexpr MenuItem kFileItems[] = {
    {gb::MenuFile01, cmd::EditFile},
    {gb::MenuFile02, cmd::SaveFile},
    {gb::MenuFile03, cmd::SaveAs},
    {gb::MenuFile04, cmd::RenameFile},
    {gb::MenuFile05, cmd::SaveBlock},
    {gb::MenuFile14, cmd::ToggleUtf8},
    {gb::MenuFile06, cmd::ListDir},
    {gb::MenuFile07, cmd::FileList},
    {gb::MenuFile08, cmd::NextFile},
    {gb::MenuFile09, cmd::PrevFile},
    {gb::MenuFile10, cmd::File},
    {gb::MenuFile11, cmd::SaveAll},
    {gb::MenuFile12, cmd::QuitFile},
    {gb::MenuFile13, cmd::QuitAll},
};
constexpr MenuItem kEditItems[] = {
    {gb::MenuEdit01, cmd::UnDelLine},
    {gb::MenuEdit02, cmd::DelLine},
    {gb::MenuEdit03, cmd::DelToEndLine},
    {gb::MenuEdit04, cmd::DelToBegLine},
    {gb::MenuEdit05, cmd::DupLine},
    {gb::MenuSeparator, cmd::Nothing},
    {gb::MenuEdit07, cmd::FileStatus},
    {gb::MenuEdit08, cmd::TimeDate},
    {gb::MenuEdit09, cmd::WordCount},
    {gb::MenuEdit10, cmd::Keyboard},
    {gb::MenuEdit11, cmd::ToggleEOL},
    {gb::MenuEdit12, cmd::Undo},
    {gb::MenuEdit13, cmd::Redo},
};
constexpr MenuItem kBlockItems[] = {
    {gb::MenuBlock01, cmd::MarkBlock},
    {gb::MenuBlock02, cmd::MarkLine},
    {gb::MenuBlock03, cmd::CopyBlock},
    {gb::MenuBlock04, cmd::MoveBlock},
    {gb::MenuBlock05, cmd::DelBlock},
    {gb::MenuBlock06, cmd::UnDelBlock},
    {gb::MenuBlock07, cmd::UnMarkBlock},
    {gb::MenuBlock08, cmd::GotoBlock},
    {gb::MenuBlock09, cmd::Copy},
    {gb::MenuBlock10, cmd::Paste},
};
constexpr MenuItem kSearchItems[] = {
    {gb::MenuSearch01, cmd::Search},
    {gb::MenuSearch02, cmd::SearchForward},
    {gb::MenuSearch03, cmd::SearchBackward},
    {gb::MenuSearch04, cmd::SearchReplace},
    {gb::MenuSearch05, cmd::Replace},
    {gb::MenuSeparator, cmd::Nothing},
    {gb::MenuSearch07, cmd::BegLine},
    {gb::MenuSearch08, cmd::EndLine},
    {gb::MenuSearch09, cmd::PageUp},
    {gb::MenuSearch10, cmd::PageDown},
    {gb::MenuSearch11, cmd::BegFile},
    {gb::MenuSearch12, cmd::EndFile},
    {gb::MenuSearch13, cmd::GotoLine},
};
constexpr MenuItem kInputItems[] = {
    {gb::MenuInput01, cmd::PYinput},
    {gb::MenuInput02, cmd::ZYinput},
    {gb::MenuInput03, cmd::GBinput},
    {gb::MenuInput04, cmd::QWinput},
    {gb::MenuInput05, cmd::ASCinput},
    {gb::MenuInput06, cmd::EXinput},
    {gb::MenuInput07, cmd::GetCode},
    {gb::MenuInput08, cmd::AddLX},
    {gb::MenuInput09, cmd::DelLX},
    {gb::MenuInput10, cmd::LianXiang},
    {gb::MenuInput11, cmd::SaveDic},
    {gb::MenuInput12, cmd::SwitchCCLIB},
    {gb::MenuInput13, cmd::PureChinese},
};
constexpr MenuItem kMacroItems[] = {
    {gb::MenuMacro01, cmd::MacroRec},
    {gb::MenuMacro02, cmd::MacroExec},
    {gb::MenuMacro03, cmd::SaveMacro},
    {gb::MenuMacro04, cmd::ReadMacro},
};
constexpr MenuItem kOutputItems[] = {
    {gb::MenuOutput01, cmd::Print},
    {gb::MenuOutput02, cmd::PcxSaveFile},
    {gb::MenuOutput03, cmd::ZwEditFile},
    {gb::MenuOutput04, cmd::ZwSaveFile},
    {gb::MenuOutput05, cmd::ZwDecode},
    {gb::MenuOutput06, cmd::HzEditFile},
    {gb::MenuOutput07, cmd::HzSaveFile},
    {gb::MenuOutput08, cmd::HzDecode},
};
// The second entry has no command of its own; Choose recognises it by its text.
constexpr MenuItem kHelpItems[] = {
    {gb::MenuHelp01, cmd::QuickHelp},
    {gb::MenuHelp02, cmd::Nothing},
};

// The counts come from the arrays, so an item table can grow without a change here. With fewer
// titles than kMenuTitles the rest would be null entries, which the drawing loop still visits.
constexpr MenuTitle kTitles[kMenuTitles] = {
    {gb::MenuFile, kFileItems, static_cast<int>(std::size(kFileItems))},
    {gb::MenuEdit, kEditItems, static_cast<int>(std::size(kEditItems))},
    {gb::MenuBlock, kBlockItems, static_cast<int>(std::size(kBlockItems))},
    {gb::MenuSearch, kSearchItems, static_cast<int>(std::size(kSearchItems))},
    {gb::MenuInput, kInputItems, static_cast<int>(std::size(kInputItems))},
    {gb::MenuMacro, kMacroItems, static_cast<int>(std::size(kMacroItems))},
    {gb::MenuOutput, kOutputItems, static_cast<int>(std::size(kOutputItems))},
    {gb::MenuHelp, kHelpItems, static_cast<int>(std::size(kHelpItems))},
};

// Every item is 8 columns wide; the box adds a frame of 2 on each side.
constexpr int kItemWidth = 8;
constexpr int kBoxWidth = kItemWidth + 4;

// Compares pointers, not characters: a table entry has to use gb::MenuSeparator itself, and a copy
// of its text would count as an ordinary item.
bool IsSeparator(const MenuItem& item) { return item.Text == gb::MenuSeparator; }
bool IsLogo(const MenuItem& item) { return item.Text == gb::MenuHelp02; }

int TitleColumn(int title) { return 1 + title * kMenuTitleStep; }
// A box that would run past column 80 is moved left, to start at column 68 at the latest.
int BoxColumn(int title) { return std::min(TitleColumn(title) - 1, 80 - kBoxWidth); }

// What the open menu shows: the title, the selected item and the first
// item shown when there are more items than rows.
struct View {
  int Title = 0;
  // Item and Top are indices into the title's whole table, not rows on screen; item i is drawn on
  // text row i - Top + 1.
  int Item = 0;
  int Top = 0;
  int Rows = 0;  // item rows shown
};

int RowsFor(const Editor& ed, int title) { return std::min(kTitles[title].Count, ed.screen.BottomRow - 1); }

void DrawTitles(Editor& ed, int current) {
  // The bar is filled before any title is written, and the current title comes last because its
  // highlight colour is not meant for the others.
  SolidBox(ed.screen, 0, 0, ed.screen.RowHeight, 79);
  for (int i = 0; i < kMenuTitles; ++i) {
    if (i == current) continue;
    DrawText(ed.screen, kTitles[i].Text, 0, TitleColumn(i));
  }
  ClearCells(ed.screen, 0, TitleColumn(current) - 1, TitleColumn(current) + kItemWidth);
  SetColour(ed.screen, ed.Settings().MenuHighlightColor, false);
  DrawText(ed.screen, kTitles[current].Text, 0, TitleColumn(current));
}

void DrawItems(Editor& ed, const View& v) {
  const MenuTitle& t = kTitles[v.Title];
  const int col = BoxColumn(v.Title);
  SolidBox(ed.screen, ed.screen.RowHeight, col, ed.screen.RowHeight * v.Rows + 2, kBoxWidth - 1);
  for (int r = 0; r < v.Rows; ++r) {
    const int i = v.Top + r;
    if (i == v.Item) {
      ClearCells(ed.screen, r + 1, col + 1, col + kBoxWidth - 2);
      SetColour(ed.screen, ed.Settings().MenuHighlightColor, false);
      DrawText(ed.screen, t.Items[i].Text, r + 1, col + 2);
      // The highlighted row is drawn without inversion; the rows below it need the flag back on.
      ed.screen.InvertFlag = true;
    } else {
      DrawText(ed.screen, t.Items[i].Text, r + 1, col + 2);
    }
  }
  ed.screen.InvertFlag = false;
}

// The box reaches the separator above the BottomLine when it has as many
// rows as the window: what it covered comes back from the copy of the
// screen made before the menu opened.
void CloseItems(Editor& ed, const View& v, const VideoState& under) {
  RestoreLines(ed.screen, under, ed.screen.RowHeight, BoxColumn(v.Title), ed.screen.RowHeight * v.Rows + 2, kBoxWidth - 1);
}

void Show(Editor& ed, const View& v) {
  MouseShow(ed.keyboard, false);
  DrawTitles(ed, v.Title);
  DrawItems(ed, v);
  ed.screen.InvertFlag = false;
  MouseShow(ed.keyboard, true);
}

void KeepVisible(View& v) {
  if (v.Item < v.Top) v.Top = v.Item;
  // With 10 rows and Top 0, item 12 gives Top 3, so that items 3 to 12 are shown.
  if (v.Item >= v.Top + v.Rows) v.Top = v.Item - v.Rows + 1;
}

// Up and Down step over separators.
void Step(View& v, int delta) {
  const MenuTitle& t = kTitles[v.Title];
  int i = v.Item;
  do {
    // Count is added so that a step up from item 0 does not go negative: with 13 items, (0 - 1 +
    // 13) % 13 is 12. The second loop condition ends the search after a full round that finds
    // nothing but separators.
    i = (i + delta + t.Count) % t.Count;
  } while (IsSeparator(t.Items[i]) && i != v.Item);
  v.Item = i;
  KeepVisible(v);
}

void OpenTitle(Editor& ed, View& v, int title, const VideoState& under) {
  if (title == v.Title) return;
  // The old box goes and the text under it comes back before the new one opens.
  CloseItems(ed, v, under);
  ed.menu.Item[v.Title] = v.Item;
  // CloseItems measures the old box by v.Title and v.Rows, so both may change only after it.
  v.Title = title;
  v.Rows = RowsFor(ed, title);
  v.Item = std::clamp(ed.menu.Item[title], 0, kTitles[title].Count - 1);
  v.Top = 0;
  KeepVisible(v);
}

// Looks for letter anywhere in the text, not just at its start; letter has to be a digit or
// already upper-case.
bool ItemHas(const MenuItem& item, int letter) {
  for (const char* p = item.Text; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c >= 0x80) {
      // Skips the second byte of a two-byte character, so that it is not compared as a letter, but
      // does not step over the terminating 0.
      if (p[1]) ++p;
      continue;
    }
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c == letter) return true;
  }
  return false;
}

// Where a pointer position falls: the title under it on row 0, or the item
// row inside the box (-1 for neither).
struct Spot {
  int Title = -1;
  int Item = -1;
};

Spot SpotAt(const Editor& ed, const View& v, int x, int y) {
  Spot s;
  const int row = y / ed.screen.RowHeight, col = x / 8;
  if (row == 0) {
    // A title answers to ten columns, from one before its text to one after the eight it fills;
    // for title 0 these are columns 0 to 9.
    for (int i = 0; i < kMenuTitles; ++i)
      if (col >= TitleColumn(i) - 1 && col < TitleColumn(i) + kItemWidth + 1) s.Title = i;
    return s;
  }
  const int box = BoxColumn(v.Title);
  // Row 2 with Top 3 is item 4. The rows shown end at the last item or before it, so the result is
  // a valid index.
  if (row >= 1 && row <= v.Rows && col >= box && col < box + kBoxWidth) s.Item = v.Top + row - 1;
  return s;
}

// The command of the item, or Nothing; the logo item shows the logo.
int Choose(Editor& ed, const View& v) {
  const MenuItem& item = kTitles[v.Title].Items[v.Item];
  if (IsLogo(item)) {
    IdleLogo(ed);
    return cmd::Nothing;
  }
  return item.Code;
}

}  // namespace

const MenuTitle* MenuTable() { return kTitles; }

int RunMenu(Editor& ed) {
  View v;
  v.Title = std::clamp(ed.menu.Title, 0, kMenuTitles - 1);
  v.Rows = RowsFor(ed, v.Title);
  v.Item = std::clamp(ed.menu.Item[v.Title], 0, kTitles[v.Title].Count - 1);
  KeepVisible(v);
  // Has to be taken before the first Show, or the menu would be part of what is restored later.
  const VideoState under = CopyScreen(ed.screen);
  Show(ed, v);
  int result = cmd::Nothing;
  bool chosen = false;
  for (;;) {
    MouseKey k = MouseReadKey(ed.keyboard);
    View before = v;
    if (k.Key == 0) {
      // Dragging with the left button held moves the highlight.
      if (MousePressInfo(ed.keyboard, 0).Buttons & 1) {
        // SpotAt gives only rows on show, so Top needs no adjusting here. Over a separator the
        // highlight stays where it was.
        Spot s = SpotAt(ed, v, k.X, k.Y);
        if (s.Title >= 0) OpenTitle(ed, v, s.Title, under);
        else if (s.Item >= 0 && !IsSeparator(kTitles[v.Title].Items[s.Item])) v.Item = s.Item;
      }
      if (v.Title == before.Title && v.Item == before.Item) {
        // While the button is held the highlight follows the pointer, whose
        // moves are input.
        ed.machine.Idle(IdleReason::kKeyLoop, std::nullopt);
        continue;
      }
    } else {
      int key = k.Key;
      if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
      const MenuTitle& t = kTitles[v.Title];
      if (key == key::Esc || key == key::MouseLR || key == key::MouseRight || key == key::MouseRR) break;
      if (key == key::Enter || key == key::GreyEnter || key == '\r') {
        chosen = true;
      } else if (key == key::MouseLeft || key == key::MouseLL) {
        Spot s = SpotAt(ed, v, k.X, k.Y);
        // A click on a title switches to it and the menu stays open; one on an item chooses it at
        // once, and one anywhere else cancels.
        if (s.Title >= 0) {
          OpenTitle(ed, v, s.Title, under);
        } else if (s.Item >= 0) {
          v.Item = s.Item;
          chosen = true;
        } else {
          break;
        }
      } else if (key == key::Left) {
        OpenTitle(ed, v, (v.Title + kMenuTitles - 1) % kMenuTitles, under);
      } else if (key == key::Right) {
        OpenTitle(ed, v, (v.Title + 1) % kMenuTitles, under);
      } else if (key == key::Up) {
        Step(v, -1);
      } else if (key == key::Down) {
        Step(v, 1);
      } else if (key == key::Home || key == key::PgUp) {
        v.Item = 0;
        KeepVisible(v);
      } else if (key == key::End || key == key::PgDn) {
        v.Item = t.Count - 1;
        KeepVisible(v);
      } else if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        // The search begins after the current item and wraps, so the same key pressed again goes
        // to the next match; with 4 items and item 2 current the order is 3, 0, 1, 2.
        for (int n = 1; n <= t.Count; ++n) {
          int i = (v.Item + n) % t.Count;
          if (ItemHas(t.Items[i], key)) {
            v.Item = i;
            KeepVisible(v);
            break;
          }
        }
      }
    }
    if (chosen) break;
    if (v.Title != before.Title || v.Item != before.Item || v.Top != before.Top) Show(ed, v);
  }
  ed.menu.Title = v.Title;
  ed.menu.Item[v.Title] = v.Item;
  MouseShow(ed.keyboard, false);
  CloseItems(ed, v, under);
  // CloseItems covers only the box; the title bar on row 0 comes back separately.
  RestoreLines(ed.screen, under, 0, 0, ed.screen.RowHeight, kCellColumns - 1);
  ed.screen.InvertFlag = false;
  // Runs once the screen is restored, so the logo popup does not appear over an open menu.
  if (chosen) result = Choose(ed, v);
  return result;
}

}  // namespace kv
