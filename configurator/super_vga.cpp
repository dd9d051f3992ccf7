/*
 * Lets the user pick a chip set from a list file and stores the two register values that belong to
 * it, together with the flags that depend on the choice. The list is opened before the helper
 * program runs, so without it there is no helper output and no question. Entries are numbered in
 * reading order, and the typed number is the index of the stored pair.
 */
#include "configurator/super_vga.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "configurator/prompts.h"
#include "configurator/text_lines.h"

extern char** environ;

namespace kv::cfg {

bool RunProgram(Console& con, const std::string& program) {
  // Text the console still holds has to go out first, or the child's output could appear ahead of
  // it.
  con.Flush();
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  int status;
  // A signal can interrupt the wait with EINTR, and then it is simply repeated. The exit status is
  // not examined, so a program that ran and reported failure still counts as run.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

void IdentifySuperVga(Console& con, const std::string& home, bool extended, OptionsArea& o) {
  std::FILE* f = std::fopen((home + "/SUPER.VGA").c_str(), "rb");
  if (!f) {
    con.Out("\a??? Super VGA definition file (SUPER.VGA) not found, Use VGA anyway.\n");
    o.SuperVga = 0;
    return;
  }
  std::string whichvga = home + "/WHICHVGA";
  if (!RunProgram(con, whichvga)) con.Out("Can not run %s\n", whichvga.c_str());

  struct ChipSet {
    uint16_t ax, bx;
  };
  std::vector<ChipSet> chips;
  con.Out("List of Super VGA chip sets:\n");
  TextLines lines(f);
  std::string piece;
  while (lines.Next(piece)) {
    // Lines starting with '*' take no number. Once 30 entries are stored, the remaining lines are
    // read but neither shown nor kept.
    if (piece[0] == '*' || chips.size() >= static_cast<size_t>(kMaxChipSets)) continue;
    std::string text = piece.substr(0, piece.find('\0'));
    // A line without its two numbers keeps the registers as they are.
    ChipSet c{o.SvgaModeAx, o.SvgaModeBx};
    char* end;
    // Base 0 accepts decimal, 0x and leading-zero octal, so "0x10 16" gives 16 twice. The second
    // number is looked for where the first one stopped.
    long ax = std::strtol(text.c_str(), &end, 0);
    if (end != text.c_str()) {
      char* end2;
      long bx = std::strtol(end, &end2, 0);
      if (end2 != end) c = {static_cast<uint16_t>(ax), static_cast<uint16_t>(bx)};
    }
    chips.push_back(c);
    if (text.empty() || text.back() != '\n') text += '\n';
    con.Out("\t%2d. %s", static_cast<int>(chips.size()) - 1, text.c_str());
  }
  std::fclose(f);

  // With 5 chip sets, 0 to 4 pick one, 5 means none of them, and 6, the answer Enter gives, keeps
  // the old registers.
  int n = static_cast<int>(chips.size());
  con.Out("\t%2d. ------------------ None of above.\n", n);
  con.Out("\t%2d. 0x%04X 0x%04X ==== Keep old configuration\n", n + 1, o.SvgaModeAx, o.SvgaModeBx);
  int answer = NumberPrompt(con, "Identify your Super VGA Chip set", 0, n + 1, n + 1);
  if (answer == n) {
    o.SuperVga = 0;
    con.Out("\a!!! Just Use VGA anyway. But you can add more cards in SUPER.VGA\n");
    return;
  }
  o.MonoDisplay = 0;
  if (answer < n) {
    o.SvgaModeAx = chips[answer].ax;
    o.SvgaModeBx = chips[answer].bx;
  }
  if (extended) con.Out("AX=0x%04X BX=0x%04X\n", o.SvgaModeAx, o.SvgaModeBx);
  o.SuperVga = static_cast<uint8_t>(
      AskYesNo(con, "Do you want to start Super VGA 800x600 mode as default.[%s]? ", o.SuperVga));
  con.Out("IT HAS BEEN FOUND THAT MOUSE WILL NOT HAVE CURSOR IN SVGA 800x600 MODE\n");
  o.SvgaMouse = static_cast<uint8_t>(
      AskYesNo(con, "Is your mouse working under Super VGA 800x600 mode.....[%s]? ", o.SvgaMouse));
}

}  // namespace kv::cfg
