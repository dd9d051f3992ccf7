// KVCGACFG: configures one copy of the editor KVCGA by rewriting the
// configuration areas inside its executable.
#include <cstdio>
#include <string>
#include <vector>

#include "configurator/configurator.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  kv::cfg::Console con(stdin, stdout, stderr);
  return kv::cfg::RunConfigurator(con, args, kv::cfg::ProgramDirectory(argv[0]));
}
