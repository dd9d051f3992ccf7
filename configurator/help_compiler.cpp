#include "configurator/help_compiler.h"

#include <cstdio>

#include "configurator/text_lines.h"

namespace kv::cfg {

int CompileHelpFile(Console& con, const std::string& home, HelpArea& help) {
  con.Out("\n\nEnter help screen configuration file name [KVCGA.HLP]:");
  std::string name = con.ReadLine();
  if (name.empty()) name = home + "/KVCGA.HLP";
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) {
    con.Out("Can not open file: %s\n", name.c_str());
    return -1;
  }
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
