// Random key scripts through the main loop of an editor with a ring of files
// (GB2312, UTF-8 with characters GB2312 lacks, HZ, GB18030) mixing Undo and
// Redo with every editing, block, search and replace, decoding, file
// switching, saving, macro command and paste. After every command the
// cursor and window hold; at the end Undo goes back to the text the current
// file had when it was loaded, Redo forward to the last one, and no text
// the file does not hold is ever called unchanged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/commands.h"
#include "core/editor.h"
#include "core/files.h"
#include "core/startup.h"
#include "core/window.h"
#include "display/screen.h"
#include "headless_run.h"
#include "output/hz_codec.h"
#include "platform/headless.h"
#include "window_invariants.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using kvtest::ReadWholeFile;
using kvtest::TempDir;
using kvtest::WriteWholeFile;

struct ScriptEnded {};

const std::string kText = "\xD6\xD0\xCE\xC4 abc a\nline two aa\n\n\xB9\xFA\xBC\xD2 end";  // 中文 ... 国家

// The files of the ring, as written before each run.
struct StartFile {
  const char* name;
  std::string bytes;
};
// Lines longer than the window is wide, GbChars where rows wrap, and more
// lines than it shows.
std::string LongText() {
  std::string t;
  for (int i = 0; i < 14; ++i) t += std::string(static_cast<size_t>(70 + i), 'a') + "\xB0\xA1\xB0\xA1 ab\n";
  return t + kText;
}

const std::vector<StartFile> kFiles = {
    {"a.txt", LongText()},
    {"u.txt", "\xE4\xB8\xAD a \xF0\x9F\x98\x80 b\r\nab \xE4\xB8\x9F\r\n"},  // 中, an emoji, 丟: UTF-8, CR LF
    {"h.txt", EncodeHz(kText)},
    {"g.txt", std::string("\x84\x31\x95\x33") + "\xD6\xD0\x81\x40 a\n"},  // GB18030 with its BOM
};

const std::vector<std::string> kKeys = {
    // typing, in ASCII and in GB code mode, and the pure-Chinese quotes
    "\"a\"", "\"ab\"", "SPACE", "\"x\"", "@F4 \"b0a1\" @F6", "@F4 \"d6d0\" @F6", "^F5 \"'x'\" ^F5",
    // editing
    "ENTER", "GREYENTER", "BS", "BS", "DEL", "DEL", "TAB", "^BS", "^E", "^J", "^L", "INS", "^T",
    // motion
    "LEFT", "RIGHT", "UP", "DOWN", "HOME", "END", "^HOME", "^END", "^LEFT", "^RIGHT", "PGDN", "^A", "^Z",
    "click=2,5",
    // blocks
    "@B", "@B", "@L", "@U", "^W", "@C", "@M", "@D", "^Y", "@Y", "#DOWN", "#RIGHT", "^G",
    // search and replace, confirmed or not, over the block or the text
    "^S \"a\" ENTER", "^F", "F6 \"a\" ENTER \"xyz\" ENTER \"A\" \"Y\" \"N\" \"Y\" \"Q\"",
    "F6 \"a\" ENTER ENTER \"M\" \"G\"", "F6 \"ab\" ENTER \"\" ENTER \"A\" \"O\"",
    "^X R \"q\" BS ^X R", "^X E", "F11 \"zz\" ENTER F11", "F12",
    // decoding
    "#F3", "#F7",
    // files: switching (changes kept, dropped or the switch cancelled), opening, saving
    "F10 \"N\"", "F10 \"Y\"", "F10 \"C\"", "#F10 DOWN ENTER \"N\"", "F8 \"a.txt\" ENTER \"N\"",
    "F8 \"u.txt\" ENTER \"Y\"", "F2", "F2",
    // text from outside: odd UTF-8, control characters, line ends
    "paste=\"p\xE4\xB8\xAD\r\nq\"", "paste=\"\xF0\x9F\x98\x80\xCC\x81 e\xCC\x81\"", "paste=\"\x01\t\x7F\xFF\xC0\"",
    // undo and redo
    "@BS", "@BS", "@BS", "^R", "^R",
};

const std::vector<int> kLoads = {cmd::EditFile, cmd::NextFile, cmd::PrevFile, cmd::FileList, cmd::QuitFile};

std::string TextOf(const Editor& ed) {
  return std::string(reinterpret_cast<const char*>(ed.text.Text), static_cast<size_t>(ed.text.TextEnd));
}

// The first fault of one run, empty when there is none.
std::string RunScript(const std::string& script) {
  std::vector<ScriptStep> steps;
  std::string error;
  if (!ParseKeyScript(script, &steps, &error)) return "unreadable script: " + error;
  TempDir dir;
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir.path());
  std::vector<std::string> names;
  for (const StartFile& f : kFiles) {
    WriteWholeFile(dir / f.name, f.bytes);
    names.push_back(dir / f.name);
  }
  HeadlessMachine m(std::move(steps), "");
  m.on_script_end = [] { throw ScriptEnded{}; };
  Editor ed(m);
  PrepareForRandomKeys(ed);
  ed.Settings().AskBackwardSearch = 0;

  std::string fault;
  std::string loaded, saved;  // the current file's text as loaded and as last saved or loaded
  const FileSlot* slot = nullptr;
  auto check = [&](const std::string& when) {
    if (!fault.empty()) return;
    if (std::string b = BrokenInvariants(ed); !b.empty()) fault = when + ": " + b;
    else if (!ed.text.Modified && TextOf(ed) != saved) fault = when + ": a text the file does not hold is unchanged";
  };
  try {
    OpenStartFiles(ed, names, TextEncoding::kPlain);
    slot = ed.files.CurrentSlot;
    loaded = saved = TextOf(ed);
    for (int pass = 0; fault.empty(); ++pass) {
      ed.loop.LastCommand = 0;
      if (MainLoopPass(ed) == cmd::QuitAll) break;
      const int command = ed.loop.LastCommand;
      const bool load = std::find(kLoads.begin(), kLoads.end(), command) != kLoads.end();
      // A load starts the journal afresh; a save makes the text the file's.
      if (ed.files.CurrentSlot != slot || (load && ed.text.Journal.Steps.empty())) {
        slot = ed.files.CurrentSlot;
        loaded = saved = TextOf(ed);
      } else if (command == cmd::SaveFile && !ed.text.Modified) {
        saved = TextOf(ed);
      }
      check("after command " + std::to_string(pass) + " (" + std::to_string(command) + ")");
    }
  } catch (const ScriptEnded&) {
  }
  // The script's keys are used up: Undo and Redo come from here on, each
  // until there is nothing left to take. The rows each draws must be what
  // drawing the whole window shows.
  auto window_cells = [&] {
    std::vector<Cell> cells;
    for (int r = 0; r < ed.screen.BottomRow; ++r)
      cells.insert(cells.end(), m.Video().cells.at[r], m.Video().cells.at[r] + kCellColumns);
    return cells;
  };
  auto same_cell = [](const Cell& a, const Cell& b) {
    return a.kind == b.kind && a.code == b.code && a.code2 == b.code2 && a.inverted == b.inverted;
  };
  auto take_all = [&](int command, const char* name) {
    for (int n = 0; fault.empty(); ++n) {
      ed.loop.CommandOk = true;
      MainLoopValue(ed, command);
      if (!ed.loop.CommandOk) break;
      check(name + std::to_string(n));
      const std::vector<Cell> drawn = window_cells();
      RedrawWindow(ed, -1);
      const std::vector<Cell> full = window_cells();
      for (size_t i = 0; i < drawn.size() && fault.empty(); ++i)
        if (!same_cell(drawn[i], full[i]))
          fault = name + std::to_string(n) + ": row " + std::to_string(i / kCellColumns) + " column " +
                  std::to_string(i % kCellColumns) + " not drawn as the text is";
    }
  };
  if (fault.empty()) RefreshWindow(ed, 0);
  take_all(cmd::Redo, "redo left by the script ");
  const std::string last = TextOf(ed);
  take_all(cmd::Undo, "undo ");
  if (fault.empty() && TextOf(ed) != loaded) fault = "after every undo: not the text as loaded";
  take_all(cmd::Redo, "redo ");
  if (fault.empty() && TextOf(ed) != last) fault = "after every redo: not the last text";
  fs::current_path(old_cwd);
  return fault;
}

TEST(UndoRandom, ScriptsOfEveryCommandUndoToTheLoadedTextAndRedoToTheLast) {
  std::mt19937 rng(20260301);
  for (int run = 0; run < 600; ++run) {
    std::string script;
    for (int k = std::uniform_int_distribution<int>(1, 40)(rng); k > 0; --k)
      script += kKeys[std::uniform_int_distribution<size_t>(0, kKeys.size() - 1)(rng)] + " ";
    const std::string fault = RunScript(script);
    ASSERT_EQ(fault, "") << "run " << run << ", keys: " << script;
  }
}

// Keys that once left the window's top inside a row or the cursor below the
// window.
TEST(UndoRandom, KeysThatOnceBrokeTheWindow) {
  const struct {
    const char* what;
    const char* script;
  } cases[] = {
      // The first line of a.txt ends at column 77: two bytes typed and a
      // GbChar after them wrap it, the GbChar alone on the second row.
      {"Undo joins the rows again under a top on the second", "END \"ab\" @F4 \"b0a1\" @F6 ^Z @BS"},
      {"so does Redo", "END \"ab\" @F4 \"b0a1\" @F6 LEFT DEL @BS ^Z ^R"},
      // FileList saves no positions first: those EditFile saved are older
      // than the text saved since.
      {"FileList opens the file again at a top that is no row start now", "^Z F8 ENTER #F7 TAB F2 #F10 ENTER"},
      {"and at a cursor more rows below the top than the window shows",
       "^END F8 ENTER UP UP ENTER ENTER ENTER ENTER ENTER ENTER ENTER ENTER ENTER ENTER ENTER ENTER F2 #F10 ENTER"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunScript(c.script), "") << c.what;
}

}  // namespace
}  // namespace kv
