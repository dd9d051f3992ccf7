// The configurator's flow: command line, banner, the menu and its choices, and
// writing the changed areas back on "save and quit".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/config_areas.h"
#include "configurator/console.h"
#include "configurator/editor_file.h"

namespace kv::cfg {

enum class KeysSource { None, Compiled, Builtin };

// Everything one run works on; nothing reaches the file before S.
struct Session {
  std::string home;         // the configurator's own directory
  std::string editor_path;
  bool extended = false;    // "-X"
  EditorFile file;
  OptionsArea options{};
  KeysArea keys{};
  KeysArea builtin_keys{};
  HelpArea help{};
  bool options_changed = false;
  KeysSource keys_source = KeysSource::None;
  bool keys_compiled = false;  // a K succeeded in this run: the keys copy is not read again
  bool help_compiled = false;
};

// Runs the configurator with its arguments (without the program name) and
// returns the exit status.
int RunConfigurator(Console& con, const std::vector<std::string>& args, const std::string& home);

// The directory that holds the running executable.
std::string ProgramDirectory(const char* argv0);

}  // namespace kv::cfg
