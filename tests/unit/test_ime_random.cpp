// Random keys in every shipped table method and every ZhuYin layout, and
// table files damaged at random, through the main loop of an editor on the
// headless machine: nothing hangs, nothing reads outside what was loaded (the
// ASan build), and the cursor, the window and the text stay sound after every
// command.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "built_dicts.h"
#include "common/table_format.h"
#include "core/editor.h"
#include "core/input_commands.h"
#include "core/startup.h"
#include "core/window.h"
#include "display/screen.h"
#include "headless_run.h"
#include "input/ime_state.h"
#include "platform/headless.h"
#include "window_invariants.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;
namespace table = kv::table;

struct ScriptEnded {};

struct Outcome {
  std::string failure;  // the first broken state, with the command after which it was seen
  int loaded_table = 0;  // the letter of the table method loaded at the end
};

// Runs the script on an editor whose dictionaries are those of program_dir
// (pinyin.dic, kavorlx.dic) and dic_dir (the table methods).
Outcome RunImeScript(const std::string& program_dir, const std::string& dic_dir, const std::string& script) {
  Outcome o;
  std::vector<kv::ScriptStep> steps;
  std::string error;
  if (!kv::ParseKeyScript(script, &steps, &error)) {
    o.failure = "unreadable script: " + error;
    return o;
  }
  kv::HeadlessMachine m(std::move(steps), "");
  m.on_script_end = [] { throw ScriptEnded{}; };
  kv::Editor ed(m);
  ed.start.ProgramDir = program_dir;
  ed.start.DicDir = dic_dir;
  kv::TakeTextBlock(ed);
  kv::TakeDeletedStore(ed);
  kv::SetVideoMode(ed.screen, 6);
  ed.Settings().AutoSaveMinutes = 0;
  ed.Settings().AutoSaveDictionaries = 0;
  ed.Settings().StartInputMode = kv::kModePinYin;
  const std::string text = "ab\xD6\xD0\n\xBF" "cd\n";
  kv::SetText(ed.text, ed.window, ed.screen.BottomRow, reinterpret_cast<const uint8_t*>(text.data()),
              static_cast<int>(text.size()));
  kv::RedrawWindow(ed, -1);
  try {
    kv::LoadDictionaries(ed);
    kv::SetInputMode(ed.ime, kv::kModePinYin);
    for (int pass = 0;; ++pass) {
      kv::MainLoopPass(ed);
      if (std::string b = kv::BrokenInvariants(ed); !b.empty()) {
        o.failure = "after command " + std::to_string(pass) + ": " + b;
        break;
      }
    }
  } catch (const ScriptEnded&) {
  }
  o.loaded_table = ed.ime.LoadedTable;
  return o;
}

// Keys a user of an input method types: code keys of every kind, selections
// from both digit rows, paging, Backspace, the Enters, capitals, the
// symbol keys of the ZhuYin layouts, the code display and a move.
const std::vector<std::string> kImeKeys = {
    "\"a\"", "\"e\"", "\"g\"", "\"h\"", "\"i\"", "\"k\"", "\"n\"", "\"o\"", "\"u\"", "\"w\"", "\"x\"", "\"z\"",
    "\"b\"", "\"q\"", "\"v\"", "\"y\"", "\"1\"", "\"2\"", "\"3\"", "\"5\"", "\"7\"", "\"0\"", "KP1", "KP2",
    "KP3", "KP4", "KP5", "KP9", "KP0", "KP1", "KP2", "KP3", "SPACE", "BS", "BS", "ENTER", "GREYENTER", "\",\"", "\".\"", "\"<\"",
    "\">\"", "\"'\"", "\"-\"", "\"=\"", "\";\"", "\"/\"", "\"[\"", "\"]\"", "\"A\"", "\"M\"", "@Z", "LEFT",
    "DEL",
};

// The ways into a mode: each shipped table method, a letter without files,
// ZhuYin in each layout, PinYin.
const std::vector<std::string> kModeKeys = {
    "@F2 \"A\"", "@F2 \"B\"", "@F2 \"C\"", "@F2 \"D\"", "@F2 \"E\"", "@F2 \"F\"", "@F2 \"I\"", "@F2 \"J\"",
    "@F2 \"W\"", "@F2 \"Y\"", "@F2 \"Q\"", "@F7 \"E\"", "@F7 \"K\"", "@F7 \"V\"", "@F5",
};

std::string RandomKeys(std::mt19937& rng, int count) {
  std::string script;
  for (int k = 0; k < count; ++k)
    script += kImeKeys[std::uniform_int_distribution<size_t>(0, kImeKeys.size() - 1)(rng)] + " ";
  return script;
}

TEST(ImeRandomKeys, EveryMethodAndLayoutKeepsTheTextSound) {
  REQUIRE_DICTIONARIES();
  TempDir dir;
  for (const char* dic : {"pinyin.dic", "kavorlx.dic"}) fs::copy_file(BuiltDictionary(dic), dir / dic);
  std::mt19937 rng(20260315);
  for (size_t mode = 0; mode < kModeKeys.size(); ++mode) {
    for (int run = 0; run < 20; ++run) {
      // Mostly the one mode; now and then another one in between, sharing the
      // dictionary buffer.
      std::string script = kModeKeys[mode] + " " + RandomKeys(rng, 50);
      if (run % 3 == 2)
        script += kModeKeys[std::uniform_int_distribution<size_t>(0, kModeKeys.size() - 1)(rng)] + " " +
                  RandomKeys(rng, 20) + kModeKeys[mode] + " " + RandomKeys(rng, 30);
      const Outcome o = RunImeScript(dir.path(), kBuiltDataDir, script);
      ASSERT_EQ(o.failure, "") << "keys: " << script;
    }
  }
}

// --- damaged table files -------------------------------------------------------------

void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
}

// One random change to a table file: bytes flipped anywhere or in the
// header, a cut, or a header field set to a value at or past its limits.
void DamageTable(std::mt19937& rng, std::string& f) {
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  switch (pick(4)) {
    case 0:
      for (int i = pick(20); i >= 0; --i) f[static_cast<size_t>(pick(static_cast<int>(f.size())))] ^= static_cast<char>(1 + pick(255));
      break;
    case 1:
      for (int i = pick(4); i >= 0; --i) f[static_cast<size_t>(pick(table::kHeaderSize))] ^= static_cast<char>(1 + pick(255));
      break;
    case 2: f.resize(static_cast<size_t>(pick(static_cast<int>(f.size()) + 1))); break;
    default: {
      static const int kFields[] = {table::kCodeTableFlagAt, table::kKeyTypeAt, table::kLengthAt, table::kAutoCommitAt,
                                    table::kLowKeyAt,        table::kHighKeyAt, table::kFirstRowAt, table::kLastRowAt};
      static const int kValues[] = {0, 1, 2, 3, 7, 8, 9, 16, 87, 94, 95, '/', '0', '9', 'A', 'Z', 'a', 'z', '{', 255};
      if (pick(3) == 0) {
        static const uint32_t kWeights[] = {0, 1, 26, 27, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
        Put32(f, static_cast<size_t>(table::kWeightsAt + 4 * pick(table::kMaxLength)), kWeights[pick(7)]);
      } else {
        f[static_cast<size_t>(kFields[pick(8)])] = static_cast<char>(kValues[pick(20)]);
      }
    }
  }
}

// One random change to a phrase file: bytes flipped in the index or the
// records, an index entry at a limit, a cut.
void DamagePhrases(std::mt19937& rng, std::string& f) {
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const int size = static_cast<int>(f.size());
  switch (pick(4)) {
    case 0:
      for (int i = pick(10); i >= 0; --i) f[static_cast<size_t>(pick(table::kIndexBytes))] ^= static_cast<char>(1 + pick(255));
      break;
    case 1:
      for (int i = pick(30); i >= 0; --i)
        f[static_cast<size_t>(table::kIndexBytes + pick(size - table::kIndexBytes))] ^= static_cast<char>(1 + pick(255));
      break;
    case 2: {
      const uint32_t limits[] = {0, table::kIndexBias, table::kIndexBias + table::kIndexBytes,
                                 table::kIndexBias + static_cast<uint32_t>(size),
                                 table::kIndexBias + static_cast<uint32_t>(size) + 1, 0xFFFFFFFF};
      Put32(f, static_cast<size_t>(4 * pick(table::kIndexEntries)), limits[pick(6)]);
      break;
    }
    default: f.resize(static_cast<size_t>(pick(size + 1)));
  }
}

TEST(ImeRandomKeys, DamagedTableFilesAreRefusedOrTypeSafely) {
  REQUIRE_DICTIONARIES();
  TempDir dir;
  for (const char* dic : {"pinyin.dic", "kavorlx.dic"}) fs::copy_file(BuiltDictionary(dic), dir / dic);
  // A letter method typed with letters and one typed on the keypad.
  struct Base {
    char letter;
    std::string table, phrases;
  } bases[] = {{'C', "", ""}, {'A', "", ""}};
  for (Base& b : bases) {
    b.table = ReadWholeFile(kBuiltDataDir + "/kvinput" + b.letter + ".dic");
    b.phrases = ReadWholeFile(kBuiltDataDir + "/kvcizu" + b.letter + ".dic");
    if (b.table.size() < table::kHeaderSize || b.phrases.size() <= table::kIndexBytes)
      GTEST_SKIP() << "no table " << b.letter << " built";
  }
  std::mt19937 rng(20260316);
  int loaded = 0, refused = 0;
  for (int run = 0; run < 600; ++run) {
    const Base& b = bases[run % 2];
    std::string t = b.table, p = b.phrases;
    const int what = std::uniform_int_distribution<int>(0, 2)(rng);
    if (what != 1) DamageTable(rng, t);
    if (what != 0) DamagePhrases(rng, p);
    WriteWholeFile(dir / "kvinputT.dic", t);
    WriteWholeFile(dir / "kvcizuT.dic", p);
    // SPACE answers the message about a damaged file; otherwise it is typed.
    const std::string script = "@F2 \"T\" SPACE " + RandomKeys(rng, 40);
    const Outcome o = RunImeScript(dir.path(), dir.path(), script);
    ASSERT_EQ(o.failure, "") << "run " << run << ", keys: " << script;
    (o.loaded_table == 'T' ? loaded : refused) += 1;
  }
  // Both ways were taken: damage that the checks refuse, and damage they let through.
  EXPECT_GT(loaded, 60);
  EXPECT_GT(refused, 60);
}

}  // namespace
}  // namespace kvtest
