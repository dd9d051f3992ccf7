// Instructions the edit window spends per typed character and per redraw,
// counted by callgrind, beside a plain loop that copies 800 8x16 glyphs into
// the two-bank frame (the least a full redraw of 80x10 cells can cost).
//
//   kv_bench_edit --callgrind    runs every case under valgrind and prints
//                                instructions per operation
//   kv_bench_edit CASE N         N operations of CASE, with callgrind's
//                                collection switched on only around them:
//     valgrind --tool=callgrind --collect-atstart=no kv_bench_edit type 1000
//   then divide the "totals" of callgrind.out.* (callgrind_annotate) by N.
//   kv_bench_edit                wall-clock nanoseconds per operation
//
// Cases: type (a letter into the middle of a full 64 KB document), typed
// (the same letter as the main loop takes a value of the key loop: the text
// key step and all that goes with it), type-end (at its end, end-of-file
// mark in view), delete (Del into the text), deleted (the DelChar command as
// the main loop takes it, each one a step of the undo journal), cursor-down
// (with scrolling), redraw (full window of ASCII), redraw-hanzi (full window
// of hanzi), plain and plain-hanzi (the reference loops).

#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "callgrind_totals.h"
#include "common/commands.h"
#include "common/key_names.h"
#include "core/editing.h"
#include "core/editor.h"
#include "core/startup.h"
#include "core/text_entry.h"
#include "core/window.h"
#include "display/fonts.h"
#include "display/screen.h"
#include "platform/headless.h"

namespace {

using namespace kv;

struct Bench {
  HeadlessMachine machine{{}, ""};
  Editor ed{machine};

  Bench() {
    TakeTextBlock(ed);
    TakeDeletedStore(ed);
    ed.Settings().StartInputMode = 0;
    ed.start.FontDir = KV_DATA_DIR;
    // Without the fonts (not built yet) the glyphs are blank; the work is the same.
    if (machine.Stat(FontPath("ascii.16")).exists) LoadAsciiFont(ed.fonts);
    OpenHanziFont(ed.fonts, ed.memory, true);
    SetVideoMode(ed.screen, 6);
  }

  std::string FontPath(const char* name) const { return ed.start.FontDir + "/" + name; }

  // Chinese prose with some ASCII, lines of 30 to 70 columns, to about size bytes.
  void Document(size_t size) {
    std::string text;
    unsigned seed = 1;
    while (text.size() < size) {
      const int cols = 30 + static_cast<int>(seed % 41);
      for (int c = 0; c < cols; c += 2) {
        seed = seed * 1103515245 + 12345;
        if (seed % 7 == 0) {
          text += "ab";
        } else {
          text += static_cast<char>(0xB0 + (seed >> 8) % 0x40);
          text += static_cast<char>(0xA1 + (seed >> 16) % 0x5E);
        }
      }
      text += '\n';
    }
    text.resize(size);
    SetText(ed.text, ed.window, ed.screen.BottomRow, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
  }

  void Window(const std::string& row) {
    std::string text;
    for (int r = 0; r < 12; ++r) text += row;
    SetText(ed.text, ed.window, ed.screen.BottomRow, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    RedrawWindow(ed, -1);
  }

  void At(int position) {
    ed.text.Cursor = position;
    RefreshWindow(ed, 0);
  }
};

// What a plain copy of 800 glyphs into the frame costs: 16 byte stores per
// glyph at fixed offsets, lines alternating between the two banks.
void PlainLoop(Bench& b) {
  uint8_t* mem = b.machine.Video().memory;
  const uint8_t* font = b.ed.fonts.AsciiFont;
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 80; ++col) {
      const uint8_t* glyph = font + ('a' + col % 26) * 16;
      uint8_t* cell = mem + row * 18 * 40 + col;
#pragma GCC unroll 16
      for (int i = 0; i < 16; ++i) cell[(i & 1) * 0x2000 + (i / 2) * 80] = glyph[i];
    }
}

// The same for 400 16x16 glyphs of the RAM font copy, two bytes a line.
void PlainHanziLoop(Bench& b) {
  uint8_t* mem = b.machine.Video().memory;
  const uint8_t* font = b.ed.fonts.RamCopy[0];
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 80; col += 2) {
      const uint8_t* glyph = font + (col % 52) * 32;
      uint8_t* cell = mem + row * 18 * 40 + col;
#pragma GCC unroll 16
      for (int i = 0; i < 16; ++i) {
        cell[(i & 1) * 0x2000 + (i / 2) * 80] = glyph[2 * i];
        cell[(i & 1) * 0x2000 + (i / 2) * 80 + 1] = glyph[2 * i + 1];
      }
    }
}

struct Case {
  const char* name;
  const char* unit;
  void (*setup)(Bench&);
  void (*step)(Bench&, int i);
};

const std::string kAsciiRow(80, 'x');

const Case kCases[] = {
    {"type", "typed letter",
     [](Bench& b) {
       b.Document(62000);
       b.At(32000);
     },
     [](Bench& b, int) { EditAtCursor(b.ed, nullptr, 'a'); }},
    {"typed", "typed letter",
     [](Bench& b) {
       b.Document(62000);
       b.At(32000);
     },
     [](Bench& b, int) { MainLoopValue(b.ed, 'a'); }},
    {"type-end", "typed letter",
     [](Bench& b) {
       b.Document(60000);
       EndFile(b.ed);
     },
     [](Bench& b, int i) { EditAtCursor(b.ed, nullptr, i % 50 == 49 ? '\n' : 'a'); }},
    {"delete", "Del",
     [](Bench& b) {
       b.Document(64000);
       b.At(40000);
     },
     [](Bench& b, int) { EditAtCursor(b.ed, nullptr, key::Del); }},
    {"deleted", "Del",
     [](Bench& b) {
       b.Document(64000);
       b.At(40000);
     },
     [](Bench& b, int) { MainLoopValue(b.ed, cmd::DelChar); }},
    {"cursor-down", "CursorDown",
     [](Bench& b) {
       b.Document(64000);
       b.At(0);
     },
     [](Bench& b, int) { CursorDown(b.ed); }},
    {"redraw", "full redraw (800 ASCII cells)", [](Bench& b) { b.Window(kAsciiRow); },
     [](Bench& b, int) { RedrawWindow(b.ed, -1); }},
    {"redraw-hanzi", "full redraw (400 hanzi)",
     [](Bench& b) {
       std::string row;
       for (int c = 0; c < 40; ++c) row += "\xD6\xD0";
       b.Window(row);
     },
     [](Bench& b, int) { RedrawWindow(b.ed, -1); }},
    {"plain", "plain copy of 800 glyphs", [](Bench& b) { b.Window(kAsciiRow); },
     [](Bench& b, int) { PlainLoop(b); }},
    {"plain-hanzi", "plain copy of 400 hanzi glyphs", [](Bench& b) { b.Window(kAsciiRow); },
     [](Bench& b, int) { PlainHanziLoop(b); }},
};

const Case* Find(const std::string& name) {
  for (const Case& c : kCases)
    if (name == c.name) return &c;
  return nullptr;
}

// Runs n operations; the collection is switched on only around them.
double Run(const Case& c, int n) {
  Bench b;
  c.setup(b);
  const auto t0 = std::chrono::steady_clock::now();
  CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < n; ++i) c.step(b, i);
  CALLGRIND_TOGGLE_COLLECT;
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / n;
}

int UnderCallgrind(const char* self) {
  const int n = 200;  // every case stays inside the text's capacity and its ends
  std::printf("%-13s %14s  %s\n", "case", "instructions", "per");
  for (const Case& c : kCases) {
    const std::string out = "/tmp/kv_bench_edit." + std::to_string(getpid()) + "." + c.name;
    if (!kvbench::RunUnderCallgrind(self, std::string(c.name) + " " + std::to_string(n), out)) return 1;
    const long long total = kvbench::CallgrindTotals(out);
    std::remove(out.c_str());
    std::printf("%-13s %14lld  %s\n", c.name, total / n, c.unit);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--callgrind") return UnderCallgrind(argv[0]);
  if (argc == 3) {
    const Case* c = Find(argv[1]);
    if (!c) {
      std::fprintf(stderr, "unknown case %s\n", argv[1]);
      return 2;
    }
    std::printf("%.0f ns per %s\n", Run(*c, std::atoi(argv[2])), c->unit);
    return 0;
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: %s [--callgrind | CASE N]\n", argv[0]);
    return 2;
  }
  for (const Case& c : kCases) std::printf("%-13s %10.0f ns per %s\n", c.name, Run(c, 1000), c.unit);
  return 0;
}
