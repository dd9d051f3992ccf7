/*
 * Runs one configuration session from the banner to the exit status. The editor file is opened and
 * checked first, then a menu loop sends each key to a step that works on the Session's in-memory
 * copies. An area is read from the file just before its first edit, and the flags in Session
 * record which copies hold finished work. Save passes on the flagged copies alone, so quitting or
 * a failed area read leaves the file as it was.
 */
#include "configurator/configurator.h"

#include <unistd.h>

#include <climits>
#include <cstring>

#include "common/ascii_case.h"
#include "configurator/help_compiler.h"
#include "configurator/key_compiler.h"
#include "configurator/option_groups.h"
#include "configurator/printer_install.h"

namespace kv::cfg {

namespace {

// The banner lines are kept with bit 7 set on every byte and cleared for printing.
template <size_t N>
struct HiddenText {
  char bytes[N];
  constexpr explicit HiddenText(const char (&text)[N]) : bytes{} {
    // The loop stops before the literal's NUL, which stays 0 in bytes. 'K' (0x4B) is stored as
    // 0xCB, and Show masks it back to 0x4B.
    for (size_t i = 0; i + 1 < N; ++i) bytes[i] = static_cast<char>(text[i] | 0x80);
  }
  std::string Show() const {
    std::string s;
    for (size_t i = 0; i + 1 < N; ++i) s += static_cast<char>(bytes[i] & 0x7F);
    return s;
  }
};

constexpr HiddenText kBanner1("KVCGACFG V2.11  Configuration program of the KVCGA Chinese word processor");
constexpr HiddenText kBanner2("Options, colours, keys, help screen and printer of one copy of KVCGA");
constexpr const char* kBuildDate = "Jul 21 1992";

void PrintMenu(Console& con) {
  con.Out("\n\nOptions:\n");
  con.Out("\n");
  con.Out("             C - Color settings\n");
  con.Out("             G - General options\n");
  con.Out("             V - Video and keyboard\n");
  con.Out("             H - Help screen\n");
  con.Out("             K - Keys configuration\n");
  con.Out("             I - Install printer driver\n");
  con.Out("             P - Printer settings\n");
  con.Out("             S - Save and quit\n");
  con.Out("             Q - Quit without save\n");
  con.Out("\n");
  con.Out("Enter your option: ");
}

char MenuChoice(Console& con) {
  for (;;) {
    int k = con.ReadKey();
    // Ended input counts as Q; otherwise the loop would spin forever on kKeyEnd.
    if (k == kKeyEnd) return 'Q';
    char c = ToUpperAscii(static_cast<char>(k));
    // strchr also matches the string's own terminator, so a NUL key has to be ruled out
    // separately.
    if (std::strchr("CGVHKIPSQR", c) && c != '\0') return c;
  }
}

// Runs an options group on the options copy, reading it from the file first
// while no group has finished yet. Returns false on an area error (fatal).
bool OptionsGroup(Console& con, Session& s, char choice) {
  // Once a group has finished, the copy holds unsaved edits that another read would overwrite.
  if (!s.options_changed && !s.file.Read(con, Area::Options, &s.options)) return false;
  switch (choice) {
    case 'C': ColourGroup(con, s.options); break;
    case 'G': GeneralGroup(con, s.options); break;
    case 'V': VideoGroup(con, s.home, s.extended, s.options); break;
    case 'P': PrinterGroup(con, s.options); break;
    case 'I':
      // A failed install leaves options_changed as it was: if still false, the next group rereads
      // the area.
      if (InstallPrinterDriver(con, s.home, s.options.Printer) != 0) return true;
      break;
  }
  s.options_changed = true;
  return true;
}

int Save(Console& con, Session& s) {
  // A null pointer tells EditorFile::Save to leave that area alone.
  const KeysArea* keys = s.keys_source == KeysSource::Compiled  ? &s.keys
                         : s.keys_source == KeysSource::Builtin ? &s.builtin_keys
                                                                : nullptr;
  s.file.Save(con, keys, s.help_compiled ? &s.help : nullptr, s.options_changed ? &s.options : nullptr);
  return kExitDone;
}

}  // namespace

std::string ProgramDirectory(const char* argv0) {
  char buf[PATH_MAX];
  // readlink adds no terminator, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argv0 ? argv0 : "");
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/opt/kv/KVCGACFG" gives "/opt/kv"; a program directly under the root gives "/" rather than an
  // empty string.
  return slash == 0 ? "/" : path.substr(0, slash);
}

int RunConfigurator(Console& con, const std::vector<std::string>& args, const std::string& home) {
  auto session = std::make_unique<Session>();
  Session& s = *session;
  s.home = home;
  s.extended = !args.empty() && args[0] == "-X";
  s.builtin_keys = BuiltinKeysArea();
  con.Out("%s  %s\n", kBanner1.Show().c_str(), kBuildDate);
  con.Out("%s\n\n", kBanner2.Show().c_str());

  s.editor_path = home + "/KVCGA";
  // The path is the second argument, after the slot for "-X"; an empty answer to the prompt keeps
  // the default.
  if (args.size() >= 2) {
    s.editor_path = args[1];
  } else {
    con.Out("Enter the program name to configure [%s]: ", s.editor_path.c_str());
    std::string name = con.ReadLine();
    if (!name.empty()) s.editor_path = name;
  }
  if (int status = s.file.Open(con, s.editor_path)) return status;

  for (;;) {
    PrintMenu(con);
    char choice = MenuChoice(con);
    switch (choice) {
      case 'S':
        return Save(con, s);
      case 'Q':
        return kExitDone;
      case 'R':
        // R is accepted though the menu doesn't list it. It only switches the source, so a later
        // successful K takes over again.
        s.keys_source = KeysSource::Builtin;
        break;
      case 'K':
        // After a successful K, the next one starts from the compiled copy instead of the file's
        // area.
        if (!s.keys_compiled && !s.file.Read(con, Area::Keys, &s.keys)) return kExitDone;
        if (CompileKeyFile(con, s.home, s.extended, s.keys) == 0) {
          s.keys_compiled = true;
          s.keys_source = KeysSource::Compiled;
        }
        break;
      case 'H':
        if (!s.help_compiled && !s.file.Read(con, Area::Help, &s.help)) return kExitDone;
        if (CompileHelpFile(con, s.home, s.help) == 0) s.help_compiled = true;
        break;
      default:
        if (!OptionsGroup(con, s, choice)) return kExitDone;
        break;
    }
  }
}

}  // namespace kv::cfg
