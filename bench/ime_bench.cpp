// Instructions an input-method keystroke costs, BottomLine redraw and any
// commit into the text included, counted by callgrind: the same sentence
// typed in 五笔 (each character's code; a space where the code does not
// commit itself), in PinYin (each character's first reading with its tone,
// then a space), and in 五划 (strokes on the keypad, then a space), and the
// keys that begin a code (the longest prefix lists).
//
//   kv_ime_bench --callgrind    runs every case under valgrind and prints
//                               instructions per key (mean and largest)
//   kv_ime_bench CASE           one pass of CASE, callgrind collecting only
//                               around each key
//   kv_ime_bench                wall-clock nanoseconds per key
//
// Needs the dictionaries and table methods the build makes (KV_DATA_DIR).

#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_support.h"
#include "callgrind_totals.h"
#include "common/commands.h"
#include "core/editor.h"
#include "core/startup.h"
#include "core/text_entry.h"
#include "core/window.h"
#include "display/fonts.h"
#include "display/screen.h"
#include "input/code_input.h"
#include "input/ime_state.h"
#include "input/pinyin.h"
#include "input/table_method.h"
#include "platform/charset.h"
#include "platform/headless.h"

namespace {

using namespace kv;

const char* const kSentence = "中华人民共和国成立了我们的国家是一个伟大的国家，经济发展很快，人民生活水平不断提高";

struct Key {
  int code;
  bool keypad;
};

struct Bench {
  HeadlessMachine machine{{}, ""};
  Editor ed{machine};
  bool ok = true;

  Bench() {
    TakeTextBlock(ed);
    TakeDeletedStore(ed);
    ed.start.FontDir = ed.start.DicDir = KV_DATA_DIR;
    ed.start.ProgramDir = kvbench::BuiltDictionaryDir();
    if (machine.Stat(ed.start.FontDir + "/ascii.16").exists) LoadAsciiFont(ed.fonts);
    OpenHanziFont(ed.fonts, ed.memory, true);
    SetVideoMode(ed.screen, 6);
    ed.ime.DictBuffer = static_cast<uint8_t*>(AllocParagraphs(ed.memory, kDictBufferSize / 16));
    std::string reason;
    ok = LoadPinYin(ed.ime, &reason) == 0;
    ed.ime.NoAssociation = true;
    ed.Settings().DynamicPinYinOrder = 0;
    ed.Settings().StartInputMode = kModePinYin;
    ed.Settings().StartInputMode = kModePinYin;
    RedrawInputStatus(ed.ime);
  }

  bool UseTable(int letter) {
    if (LoadTableMethod(ed, letter) != 0) return false;
    ed.ime.LoadedTable = letter;
    ed.Settings().StartInputMode = kModeTable;
    ed.Settings().StartInputMode = kModeTable;
    RedrawInputStatus(ed.ime);
    return true;
  }

  void Press(const Key& k) {
    ed.loop.KeypadKey = k.keypad;
    HandleTextKey(ed, k.code);
    ed.loop.KeypadKey = false;
  }

  // The code GetCode shows for each character of the sentence (the first
  // reading in PinYin), as keys; a space behind each unless the code
  // commits itself.
  std::vector<Key> SentenceKeys(bool keypad_digits, bool space_always) {
    std::string gb;
    Utf8ToGb(kSentence, gb);
    std::vector<Key> keys;
    for (size_t i = 0; i + 1 < gb.size(); i += 2) {
      const auto b1 = static_cast<uint8_t>(gb[i]), b2 = static_cast<uint8_t>(gb[i + 1]);
      if (b1 < 0xB0) continue;
      std::string code = CodeText(ed.ime, b1, b2);
      code = code.substr(0, code.find(" --> "));
      code = code.substr(0, code.find(' '));
      for (char c : code) keys.push_back({static_cast<unsigned char>(c), keypad_digits && c >= '0' && c <= '9'});
      const bool commits = ed.InputMode() == kModeTable && ed.ime.Table.Head.AutoCommit &&
                           static_cast<int>(code.size()) == ed.ime.Table.Head.Length;
      if (space_always || !commits) keys.push_back({' ', false});
    }
    ed.handlers.At[cmd::Escape](ed);
    return keys;
  }
};

struct Case {
  const char* name;
  const char* unit;
  // Prepares the editor and gives the keys; an empty list when it cannot run.
  std::vector<Key> (*setup)(Bench&);
  int escape_every = 0;  // Escape (not counted) after every so many keys
};

std::vector<Key> FirstKeys(Bench& b, int letter, const char* keys, bool keypad) {
  if (!b.UseTable(letter)) return {};
  std::vector<Key> out;
  for (const char* k = keys; *k; ++k) out.push_back({static_cast<unsigned char>(*k), keypad});
  return out;
}

const Case kCases[] = {
    {"pinyin", "key of PinYin syllable, tone or space", [](Bench& b) { return b.SentenceKeys(false, true); }},
    {"wubi", "key of a 五笔 code or space",
     [](Bench& b) { return b.UseTable('B') ? b.SentenceKeys(false, false) : std::vector<Key>{}; }},
    {"stroke", "keypad stroke or space",
     [](Bench& b) { return b.UseTable('A') ? b.SentenceKeys(true, true) : std::vector<Key>{}; }},
    {"wubi-first", "first 五笔 key alone", [](Bench& b) { return FirstKeys(b, 'B', "abcdefghijklmnopqrstuvwxy", false); },
     1},
    // One stroke is the whole code of a character; two begin the longest lists.
    {"stroke-two", "one of the first two strokes",
     [](Bench& b) { return FirstKeys(b, 'A', "11121314152122232425313233343541424344455152535455", true); }, 2},
};

const Case* Find(const std::string& name) {
  for (const Case& c : kCases)
    if (name == c.name) return &c;
  return nullptr;
}

// One pass; collection is on only around each key. The nanoseconds per key.
double Run(const Case& c, size_t* keys) {
  Bench b;
  if (!b.ok) return -1;
  const std::vector<Key> list = c.setup(b);
  *keys = list.size();
  if (list.empty()) return -1;
  double ns = 0;
  int pressed = 0;
  for (const Key& k : list) {
    const auto t0 = std::chrono::steady_clock::now();
    CALLGRIND_TOGGLE_COLLECT;
    b.Press(k);
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS;  // one part per key: the largest key is seen
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    if (c.escape_every && ++pressed % c.escape_every == 0) b.ed.handlers.At[cmd::Escape](b.ed);
  }
  return ns / static_cast<double>(list.size());
}

int UnderCallgrind(const char* self) {
  std::printf("%-13s %6s %14s %10s  %s\n", "case", "keys", "mean", "largest", "instructions per");
  for (const Case& c : kCases) {
    size_t keys = 0;
    Run(c, &keys);  // only to count the keys
    if (keys == 0) {
      std::printf("%-13s  (no dictionaries built)\n", c.name);
      continue;
    }
    const std::string out = "/tmp/kv_ime_bench." + std::to_string(getpid()) + "." + c.name;
    if (!kvbench::RunUnderCallgrind(self, c.name, out)) return 1;
    long long total = 0, largest = 0;
    for (size_t part = 1; part <= keys + 1; ++part) {
      const std::string file = out + "." + std::to_string(part);
      const long long t = kvbench::CallgrindTotals(file);
      std::remove(file.c_str());
      if (t < 0) continue;
      total += t;
      largest = std::max(largest, t);
    }
    std::remove(out.c_str());
    std::printf("%-13s %6zu %14lld %10lld  %s\n", c.name, keys, total / static_cast<long long>(keys), largest, c.unit);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--callgrind") return UnderCallgrind(argv[0]);
  if (argc == 2) {
    const Case* c = Find(argv[1]);
    if (!c) {
      std::fprintf(stderr, "unknown case %s\n", argv[1]);
      return 2;
    }
    size_t keys = 0;
    std::printf("%.0f ns per %s\n", Run(*c, &keys), c->unit);
    return 0;
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: %s [--callgrind | CASE]\n", argv[0]);
    return 2;
  }
  for (const Case& c : kCases) {
    size_t keys = 0;
    std::printf("%-13s %10.0f ns per %s\n", c.name, Run(c, &keys), c.unit);
  }
  return 0;
}
