// An editor on the headless machine with a text of the test's choosing, and
// ways to read back what the edit window shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editor.h"
#include "core/text_entry.h"
#include "core/window.h"
#include "display/screen.h"
#include "platform/headless.h"

namespace kvtest {

struct ScriptEnded {};

// GB2312 bytes used by the tests.
inline const std::string kZhong = "\xD6\xD0";  // 中
inline const std::string kWen = "\xCE\xC4";    // 文
inline const std::string kGuo = "\xB9\xFA";    // 国
inline const std::string kJia = "\xBC\xD2";    // 家
inline const std::string kComma = "\xA3\xAC";  // ，

inline std::vector<kv::ScriptStep> Script(const std::string& text) {
  std::vector<kv::ScriptStep> steps;
  std::string error;
  EXPECT_TRUE(kv::ParseKeyScript(text, &steps, &error)) << error;
  return steps;
}

class EditFixture {
 public:
  explicit EditFixture(const std::string& script = "") : machine(Script(script), ""), ed(machine) {
    machine.on_script_end = [] { throw ScriptEnded{}; };
    ed.Settings().StartInputMode = 0;  // as without dictionaries: the BottomLine shows the file
    EXPECT_TRUE(kv::TakeTextBlock(ed));
    kv::TakeDeletedStore(ed);
    kv::SetVideoMode(ed.screen, 6);
  }

  void Set(const std::string& text, int cursor = 0) {
    kv::SetText(ed.text, ed.window, ed.screen.BottomRow, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    ed.text.Cursor = cursor;
    kv::LayoutWindow(ed.window, ed.text, ed.screen.BottomRow, 0);
    if (cursor >= ed.window.RowStart[Bottom()]) {
      ed.window.RowStart[0] = kv::RowStartBefore(ed, cursor, 1);
      kv::LayoutWindow(ed.window, ed.text, ed.screen.BottomRow, 0);
    }
    kv::RedrawWindow(ed, -1);
  }
  std::string Text() const { return std::string(reinterpret_cast<const char*>(ed.text.Text), ed.text.TextEnd); }
  int Cursor() const { return ed.text.Cursor; }
  int Bottom() const { return ed.screen.BottomRow; }

  // Types each byte as a key.
  void Type(const std::string& keys) {
    for (unsigned char c : keys) kv::EditAtCursor(ed, nullptr, c);
  }
  int Key(int key) { return kv::EditAtCursor(ed, nullptr, key); }
  int InsertUnchanged(const std::string& bytes) {
    return kv::EditAtCursor(ed, reinterpret_cast<const uint8_t*>(bytes.data()), -static_cast<int>(bytes.size()));
  }

  // What screen row r shows: ASCII codes, GbChars as their two bytes, blank
  // cells as spaces; trailing blanks removed.
  std::string Row(int r) {
    std::string out;
    const auto& row = machine.Video().cells.at[r];
    for (int c = 0; c < kv::kCellColumns; ++c) {
      const kv::Cell& cell = row[c];
      switch (cell.kind) {
        case kv::CellKind::kAscii: out += static_cast<char>(cell.code); break;
        case kv::CellKind::kHanziLeft:
          out += static_cast<char>(cell.code);
          out += static_cast<char>(cell.code2);
          break;
        case kv::CellKind::kHanziRight: break;
        case kv::CellKind::kBox: out += '#'; break;
        default: out += ' '; break;
      }
    }
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
  }
  bool Inverted(int r, int c) { return machine.Video().cells.at[r][c].inverted; }

  // Marks every window cell so that the rows a redraw touches can be told.
  void Poison() {
    for (int r = 0; r < Bottom(); ++r)
      for (auto& cell : machine.Video().cells.at[r]) cell = kv::Cell{kv::CellKind::kBox, 0, 0, false};
  }
  std::vector<int> DrawnRows() {
    std::vector<int> rows;
    for (int r = 0; r < Bottom(); ++r) {
      bool drawn = true;
      for (const auto& cell : machine.Video().cells.at[r]) drawn = drawn && cell.kind != kv::CellKind::kBox;
      if (drawn) rows.push_back(r);
    }
    return rows;
  }
  static std::vector<int> Range(int first, int last) {
    std::vector<int> v;
    for (int r = first; r <= last; ++r) v.push_back(r);
    return v;
  }

  kv::HeadlessMachine machine;
  kv::Editor ed;
};

}  // namespace kvtest
