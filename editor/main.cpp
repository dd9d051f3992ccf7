// KVCGA: picks the front end from the "--" options, then runs the editor.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/editor.h"
#include "core/files.h"
#include "core/startup.h"
#include "platform/front_ends.h"
#include "platform/headless.h"

namespace {

// Holds what the "--" arguments set. An empty ui asks for the default front end, and MakeFrontEnd
// gets a scale of 0 when --scale is not given.
struct LongOptions {
  std::string ui, keys, dump = ".";
  int scale = 0;
  // Starts at -1 so that a limit of 0 can be told from no limit at all.
  long memory_kb = -1;
};

// The caller picks the stream: --help prints to standard output and exits with 0, an unknown
// option prints the same text to standard error and exits with 2.
void Usage(std::ostream& out) {
  out << "Usage: KVCGA [--ui=sdl|term|headless] [--scale=N] [--keys=SCRIPT] [--dump=DIR]\n"
         "             [-?|-h] [-hz|-zw] [-d] [-v] [-lMACRO] [-xMACRO] [FILE [+LINE|+$]]...\n"
         "Edits text that mixes ASCII with GB2312 Chinese, typed through its own input methods.\n"
         "\n"
         "  --ui=sdl        a desktop window (chosen when a display is there)\n"
         "  --ui=term       a UTF-8 terminal of at least 80x11\n"
         "  --ui=headless   no screen: keys from --keys=SCRIPT, screens into --dump=DIR\n"
         "  --scale=N       the window's scale\n"
         "  --default-ui    print the front end chosen without --ui\n"
         "  -? or -h        start with the quick help\n"
         "  -hz, -zw        open the files as HZ, zW\n"
         "  -d              play the demo\n"
         "  -v              no association\n"
         "  -lNAME, -xNAME  load the macro file NAME (-x also plays it)\n"
         "  --help          this text\n"
         "  --version       the version\n"
         "\n"
         "The manual page KVCGA(1) tells more.\n";
}

}  // namespace

int main(int argc, char** argv) {
  LongOptions opt;
  std::vector<std::string> args;
  // Arguments are taken strictly in order, so --help, --version or --default-ui ends the program
  // before anything after it is looked at, and a repeated option keeps its last value.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Returns the rest of the argument after the prefix name, or null when the prefix differs: for
    // "--ui=term" five characters match and the result points at "term" in argv. A bare "--ui="
    // gives an empty string, not null, so it still counts as the option and leads to the default
    // front end.
    auto value = [&](const char* name) -> const char* {
      size_t n = std::strlen(name);
      return a.compare(0, n, name) == 0 ? argv[i] + n : nullptr;
    };
    // Single-dash options, +LINE and file names go on to RunEditor in their order.
    if (a.rfind("--", 0) != 0) {
      args.push_back(a);
    } else if (const char* ui = value("--ui=")) {
      opt.ui = ui;
    } else if (const char* keys = value("--keys=")) {
      opt.keys = keys;
    } else if (const char* dump = value("--dump=")) {
      opt.dump = dump;
    } else if (const char* scale = value("--scale=")) {
      // Text that is no number counts as 0, the same as no --scale.
      opt.scale = std::atoi(scale);
    } else if (const char* kb = value("--memory-kb=")) {
      opt.memory_kb = std::atol(kb);
    } else if (a == "--default-ui") {
      std::cout << kv::DefaultFrontEnd() << "\n";
      return 0;
    } else if (a == "--help") {
      Usage(std::cout);
      return 0;
    } else if (a == "--version") {
      std::cout << "KVCGA " << KV_VERSION << "\n";
      return 0;
    } else {
      std::cerr << "KVCGA: unknown option " << a << "\n";
      Usage(std::cerr);
      return 2;
    }
  }

  std::unique_ptr<kv::HostMachine> machine;
  if (opt.ui.empty()) opt.ui = kv::DefaultFrontEnd();
  if (opt.ui == "headless") {
    std::string script;
    if (!opt.keys.empty()) {
      std::ifstream in(opt.keys, std::ios::binary);
      if (!in) {
        std::cerr << "KVCGA: cannot read key script " << opt.keys << "\n";
        return 2;
      }
      std::stringstream ss;
      ss << in.rdbuf();
      script = ss.str();
    }
    std::vector<kv::ScriptStep> steps;
    std::string bad;
    if (!kv::ParseKeyScript(script, &steps, &bad)) {
      std::cerr << "KVCGA: cannot read key script token: " << bad << "\n";
      return 2;
    }
    machine = std::make_unique<kv::HeadlessMachine>(std::move(steps), opt.dump);
  } else {
    machine = kv::MakeFrontEnd(opt.ui, opt.scale);
    if (!machine) {
      // Still empty only when DefaultFrontEnd named none, since an empty choice was replaced
      // above.
      if (opt.ui.empty())
        std::cerr << "KVCGA: there is neither a display for the window nor a terminal here; "
                     "choose --ui=term in a terminal, --ui=sdl on a desktop, or --ui=headless --keys=SCRIPT\n";
      else
        std::cerr << "KVCGA: the front end \"" << opt.ui << "\" cannot start here; "
                     "choose one with --ui=headless, --ui=term or --ui=sdl\n";
      return 2;
    }
  }
  // Set before the Editor is built, so the limit already holds during its construction; 640
  // becomes 655360 bytes.
  if (opt.memory_kb >= 0) machine->SetMemoryLimit(static_cast<size_t>(opt.memory_kb) * 1024);

  // Declared after machine, so it is destroyed first and the machine it works on outlives it.
  kv::Editor editor(*machine);
  // Changes must survive a hang-up: the autosave file holds them and the
  // next start warns about it.
  machine->on_terminate = [&editor] {
    if (editor.text.Text && editor.text.Modified) kv::SaveText(editor, kv::SaveKind::kAutoSave, kv::kAutoSaveName);
    else editor.machine.Remove(kv::kAutoSaveName);  // nothing to recover: no false alarm next time
  };
  return kv::RunEditor(editor, args);
}
