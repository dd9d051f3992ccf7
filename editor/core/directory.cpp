/*
 * Offers two views of a directory: a list window that is rebuilt after each step into another
 * directory until a file is chosen, and a full-screen listing with sizes and free space. The
 * window works on the machine's current directory and leaves it changed, while the listing
 * resolves a typed pattern and calls RestoreDirectory before it ends. Both cut long names for
 * display only.
 */
#include "core/directory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/editor.h"
#include "core/files.h"
#include "core/key_loop.h"
#include "core/list_window.h"
#include "core/prompt_line.h"
#include "core/window.h"
#include "core_texts.h"
#include "display/screen.h"
#include "input/ime_state.h"
#include "keys/keyboard.h"

namespace kv {
namespace {

// The list window starts at byte column 10 and needs 4 columns of frame.
constexpr int kMaxListWidth = 80 - 14;

std::string CurrentDirWithSlash(Machine& m) {
  std::string dir = m.CurrentDirectory();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// Long names are cut for the list and the title; the chosen entry is found
// by its index, so the cut does not reach the path.
std::string Fit(const std::string& text, int width, bool keep_end) {
  // Keeping the end suits paths: with a width of 63, a longer text becomes "..." and its last 60
  // bytes.
  if (static_cast<int>(text.size()) <= width) return text;
  return keep_end ? "..." + text.substr(text.size() - static_cast<size_t>(width - 3))
                  : text.substr(0, static_cast<size_t>(width));
}

}  // namespace

std::vector<std::string> DirectoryEntries(Editor& ed) {
  std::vector<std::string> entries;
  for (const DirEntry& e : ed.machine.FindFiles("*", kAttrReadOnly | kAttrHidden | kAttrDirectory)) {
    if (e.name == ".") continue;
    // The limit applies before sorting is complete, so the entries left out are the last ones the
    // system returned, not the last in byte order.
    if (static_cast<int>(entries.size()) == kMaxDirEntries) break;
    // The leading space puts directories ahead of ordinary file names in byte order and also marks
    // them for DirectoryWindow.
    std::string text = (e.attributes & kAttrDirectory) ? " /" + e.name : e.name;
    // Insertion from the end keeps the table sorted in byte order.
    auto at = std::upper_bound(entries.begin(), entries.end(), text);
    entries.insert(at, std::move(text));
  }
  return entries;
}

std::optional<std::string> DirectoryWindow(Editor& ed) {
  Machine& m = ed.machine;
  // Each pass reads the directory anew; choosing a subdirectory starts another pass, while a file,
  // an escape or an empty list ends the loop.
  for (;;) {
    // The window's entry texts once lived in the deleted store's memory; it
    // is emptied as it always was.
    ed.deleted.DeletedLength = 0;
    ed.deleted.DeletedRun = false;
    std::vector<std::string> entries = DirectoryEntries(ed);
    const std::string dir = CurrentDirWithSlash(m);
    char title[kMaxListWidth + 8];
    std::snprintf(title, sizeof title, gb::DirTitle, Fit(dir, kMaxListWidth - 3, true).c_str());
    // The window is as wide as its longest text, at least 13 and at most kMaxListWidth columns.
    int width = std::max<int>(13, static_cast<int>(std::string(title).size()));
    std::vector<std::string> shown;
    for (const std::string& e : entries) {
      shown.push_back(Fit(e, kMaxListWidth, false));
      width = std::max<int>(width, static_cast<int>(shown.back().size()));
    }
    width = std::min(width, kMaxListWidth);
    if (entries.empty()) return std::nullopt;
    std::vector<const char*> pointers;
    // The pointers refer into the strings of shown, so shown must not change from here until the
    // choice is made.
    for (const std::string& s : shown) pointers.push_back(s.c_str());
    int chosen = ListChoose(ed, pointers.data(), static_cast<int>(pointers.size()), width, title, true);
    if (chosen < 0) return std::nullopt;
    const std::string& entry = entries[static_cast<size_t>(chosen)];
    // A file name cannot contain '/', so " /" at the start can only be the directory mark. It is
    // dropped before changing directory: " /src" leads to "src".
    if (entry.size() > 2 && entry[0] == ' ' && entry[1] == '/') {
      m.ChangeDirectory(entry.substr(2));
      continue;
    }
    return dir + entry;
  }
}

int ListDir(Editor& ed) {
  Machine& m = ed.machine;
  FileRing& r = ed.files;
  const int bottom = ed.screen.BottomRow;
  char answer[kPromptCapacity + 2] = {};
  std::snprintf(answer, kPromptCapacity + 1, "%s", r.ListPattern.c_str());
  if (PromptLine(ed, answer, gb::DirPrompt, bottom, false, 35) < 0) {
    RedrawInputStatus(ed.ime);
    return 0;
  }
  r.ListPattern = answer;
  ShowCursor(ed.screen, false);
  // The flag is down only while the path is resolved and is raised again before either outcome is
  // handled, so the early return cannot leave it down.
  r.DirectoryWindowAllowed = false;
  std::optional<std::string> resolved = ResolvePath(ed, r.ListPattern);
  r.DirectoryWindowAllowed = true;
  if (!resolved) {
    RestoreDirectory(ed);
    ShowCursor(ed.screen, true);
    return 0;
  }
  std::string path = *resolved;
  // A directory given without a pattern lists everything in it.
  if (path.empty() || path.back() == '/') path += "*";

  ClearRows(ed.screen, 0, bottom - 1);
  DrawText(ed.screen, gb::DirPrompt, 0, 0);
  DrawText(ed.screen, Fit(path, 72, true).c_str(), 0, 7);
  std::vector<DirEntry> found = m.FindFiles(path, kAttrReadOnly | kAttrHidden | kAttrDirectory);
  SetColour(ed.screen, ed.Settings().MessageColor, false);
  if (found.empty()) {
    DrawText(ed.screen, gb::DirNoFiles, 0, 40);
  } else {
    int count = 0;
    long total = 0;
    int row = 2, col = 0;
    for (const DirEntry& e : found) {
      ++count;
      // A directory counts no bytes, as it never did where directories had no size.
      if (!(e.attributes & kAttrDirectory)) total += static_cast<long>(e.size / 1000);
      char cell[40];
      if (e.attributes & kAttrDirectory) {
        std::snprintf(cell, sizeof cell, "[%s]", Fit(e.name, 17, false).c_str());
      } else {
        // Sizes round up to thousands: 1 byte shows as 1k and 1001 bytes as 2k. A name cut to 14
        // bytes plus a four-digit size and the k makes 19, which stays inside the 20-column cell.
        std::snprintf(cell, sizeof cell, "%-12s%4dk", Fit(e.name, 14, false).c_str(),
                      static_cast<int>((e.size + 999) / 1000));
      }
      DrawText(ed.screen, cell, row, col);
      col += 20;
      if (col >= 80) {
        col = 0;
        // Four cells fill a row. When the rows above the bottom line are full, a key press clears
        // them for the next page, but row 0 with the path stays.
        if (++row >= bottom) {
          WaitKey(ed);
          ClearRows(ed.screen, 1, bottom - 1);
          row = 2;
        }
      }
    }
    char totals[80];
    std::snprintf(totals, sizeof totals, gb::DirTotals, count, total);
    SetColour(ed.screen, ed.Settings().BottomLineColor, false);
    DrawText(ed.screen, totals, 0, 30);
  }
  RestoreDirectory(ed);
  const std::string dir = path.substr(0, path.rfind('/') + 1);
  char free_text[80];
  std::snprintf(free_text, sizeof free_text, gb::DirFree, static_cast<long>(DiskFreeKB(ed.machine, dir)));
  // Today's disks have more thousands than the line has room for at 57.
  DrawText(ed.screen, free_text, 0, std::min(57, 80 - static_cast<int>(std::strlen(free_text))));
  // The listing stays up until a key is pressed; only then does the edit window come back over it.
  WaitKey(ed);
  RestoreEditWindow(ed);
  return 0;
}

}  // namespace kv
