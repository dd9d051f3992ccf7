// KVCGACFG: configures one copy of the editor KVCGA by rewriting the
// configuration areas inside its executable.
#include <cstdio>
#include <string>
#include <vector>

#include "configurator/configurator.h"

namespace {

void Usage(const std::string& home) {
  std::printf(
      "Usage: KVCGACFG [-X] [EDITOR]\n"
      "Configures one copy of the KVCGA editor: its options, colours, keys, help screen and\n"
      "printer, which live inside the editor's executable.\n"
      "\n"
      "  -X       extended mode: the Super VGA register values are shown and the key\n"
      "           compiler asks two more questions (any other first argument does nothing)\n"
      "  EDITOR   the second argument: the editor to configure; without it the name is\n"
      "           asked, offering %s/KVCGA\n"
      "\n"
      "An installed editor is changed by a user who may write it and its directory. To\n"
      "configure a copy of your own:\n"
      "    cp -r %s ~/kvcga && ~/kvcga/KVCGACFG\n"
      "The manual page KVCGACFG(1) tells more.\n",
      home.c_str(), home.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Alone, these two ask for the usage and the version; the first argument
  // otherwise keeps its meaning.
  if (args.size() == 1 && args[0] == "--help") {
    Usage(kv::cfg::ProgramDirectory(argv[0]));
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("KVCGACFG %s\n", KV_VERSION);
    return 0;
  }
  kv::cfg::Console con(stdin, stdout, stderr);
  return kv::cfg::RunConfigurator(con, args, kv::cfg::ProgramDirectory(argv[0]));
}
