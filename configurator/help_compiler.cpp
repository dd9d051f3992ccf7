/*
 * Fills the help area line by line from a text file the user names; when the file runs short, the
 * remaining lines are set from empty text.
 */
#include "configurator/help_compiler.h"

#include <cstdio>

#include "configurator/prompts.h"
#include "configurator/text_lines.h"

namespace kv::cfg {

int CompileHelpFile(Console& con, const std::string& home, HelpArea& help) {
  std::FILE* f = AskAndOpenFile(con, "\n\nEnter help screen configuration file name [KVCGA.HLP]:", home, "KVCGA.HLP");
  if (!f) return -1;
  TextLines lines(f);
  for (auto& line : help.Lines) {
    std::string piece;
    std::string text = lines.Next(piece) ? WithoutLineEnd(piece) : std::string();
    detail::SetHelpLine(line, text);
  }
  std::fclose(f);
  return 0;
}

}  // namespace kv::cfg
