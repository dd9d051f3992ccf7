// Replace-all (the Replace command, no confirmation) of N matches in a text
// of 55 KB, beside the two moves of the text's tail that each
// replacement makes (deleting the match, inserting the replacement). The
// time per match should follow the moves, not grow with N on its own. Then
// Undo and Redo of that replace-all, each of which should take no longer
// than the replace did. Each command is a value of the main loop.
//
//   kv_bench_replace            prints a table for N = 625 .. 5000
//
// Texts: "lines" (the pattern starts short ASCII lines), "hanzi" (one long
// line of hanzi, the pattern a hanzi, so every match gets the GbChar
// alignment check).

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/commands.h"
#include "core/editor.h"
#include "core/key_loop.h"
#include "core/search.h"
#include "core/startup.h"
#include "core/text_entry.h"
#include "core/window.h"
#include "display/screen.h"
#include "platform/headless.h"

namespace {

using namespace kv;
using Clock = std::chrono::steady_clock;

constexpr size_t kTextBytes = 55000;  // room for what the replacements add

struct Text {
  std::string text, pattern, with;
};

Text Lines(int matches) {
  const size_t line = kTextBytes / static_cast<size_t>(matches);
  std::string t;
  for (int i = 0; i < matches; ++i) t += "ab" + std::string(line - 3, 'x') + "\n";
  return {t, "ab", "cde"};
}

Text Hanzi(int matches) {
  // 中 (D6D0) every k characters among 文 (CEC4).
  const size_t chars = kTextBytes / 2, every = chars / static_cast<size_t>(matches);
  std::string t;
  for (size_t i = 0; i < chars; ++i) t += i % every == 0 && i / every < static_cast<size_t>(matches) ? "\xD6\xD0" : "\xCE\xC4";
  return {t, "\xD6\xD0", "\xB9\xFA\xBC\xD2"};
}

struct Times {
  double Replace = 0, Undo = 0, Redo = 0;
};

// Seconds for one Replace over the text, and for Undo and Redo of it; the
// prompts are answered by typed keys (the strings are typed through GB code
// input where needed).
Times TimeReplace(const Text& c, int* replaced) {
  auto keys = [](const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      const auto b = static_cast<uint8_t>(s[i]);
      if (b > 0xA0) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02x%02x", b, static_cast<uint8_t>(s[i + 1]));
        out += std::string("@F4 \"") + hex + "\" @F6 ";
        ++i;
      } else {
        out += std::string("\"") + static_cast<char>(b) + "\" ";
      }
    }
    return out;
  };
  std::vector<ScriptStep> steps;
  std::string error;
  ParseKeyScript(keys(c.pattern) + "ENTER " + keys(c.with) + "ENTER", &steps, &error);
  HeadlessMachine machine(steps, "");
  Editor ed(machine);
  ed.Settings().StartInputMode = 0;
  TakeTextBlock(ed);
  TakeDeletedStore(ed);
  SetVideoMode(ed.screen, 6);
  SetText(ed.text, ed.window, ed.screen.BottomRow, reinterpret_cast<const uint8_t*>(c.text.data()), static_cast<int>(c.text.size()));
  const size_t before = c.text.size();
  auto timed = [&](int command) {
    const auto start = Clock::now();
    MainLoopValue(ed, command);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  Times t;
  t.Replace = timed(cmd::Replace);
  const long grown = static_cast<long>(ed.text.TextEnd) - static_cast<long>(before);
  *replaced = static_cast<int>(grown / static_cast<long>(c.with.size() - c.pattern.size()));
  const std::string after(reinterpret_cast<const char*>(ed.text.Text), static_cast<size_t>(ed.text.TextEnd));
  t.Undo = timed(cmd::Undo);
  if (std::string(reinterpret_cast<const char*>(ed.text.Text), static_cast<size_t>(ed.text.TextEnd)) != c.text)
    std::fprintf(stderr, "Undo did not give back the text\n");
  t.Redo = timed(cmd::Redo);
  if (std::string(reinterpret_cast<const char*>(ed.text.Text), static_cast<size_t>(ed.text.TextEnd)) != after)
    std::fprintf(stderr, "Redo did not give the replaced text\n");
  return t;
}

// The moves alone: for each match, the tail shifted left by the pattern and
// right by the replacement.
double TimeMoves(const Text& c, int matches) {
  std::vector<uint8_t> block(65536);
  std::memcpy(block.data(), c.text.data(), c.text.size());
  size_t end = c.text.size();
  const size_t step = c.text.size() / static_cast<size_t>(matches);
  const size_t n = c.pattern.size(), r = c.with.size();
  const auto start = Clock::now();
  for (int i = 0; i < matches; ++i) {
    const size_t at = static_cast<size_t>(i) * (step + r - n);
    std::memmove(block.data() + at, block.data() + at + n, end - at - n);
    end -= n;
    std::memmove(block.data() + at + r, block.data() + at, end - at);
    std::memcpy(block.data() + at, c.with.data(), r);
    end += r;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (block[0] == 0x01) std::puts("");  // keeps the moves
  return seconds;
}

}  // namespace

int main() {
  std::printf("%-6s %6s %9s %12s %12s %12s %12s %12s\n", "text", "N", "replaced", "replace ms", "undo ms", "redo ms",
              "moves ms", "us/match");
  for (const char* kind : {"lines", "hanzi"}) {
    for (int n : {625, 1250, 2500, 5000}) {
      const Text c = std::strcmp(kind, "lines") == 0 ? Lines(n) : Hanzi(n);
      int replaced = 0;
      Times best{1e9, 1e9, 1e9};
      double moves = 1e9;
      for (int run = 0; run < 5; ++run) {
        const Times t = TimeReplace(c, &replaced);
        best.Replace = std::min(best.Replace, t.Replace);
        best.Undo = std::min(best.Undo, t.Undo);
        best.Redo = std::min(best.Redo, t.Redo);
        moves = std::min(moves, TimeMoves(c, n));
      }
      std::printf("%-6s %6d %9d %12.3f %12.3f %12.3f %12.3f %12.3f\n", kind, n, replaced, best.Replace * 1e3,
                  best.Undo * 1e3, best.Redo * 1e3, moves * 1e3, best.Replace * 1e6 / n);
    }
  }
  return 0;
}
