/*
 * Lists the driver files of a directory, lets the user pick one by number and copies its record
 * over the one in the options. The list shows a name from each readable file without looking at
 * its signature; that check and the full read follow the choice. The record is read into a local
 * copy first, so a failure at any step leaves printer as it was.
 */
#include "configurator/printer_install.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/ascii_case.h"
#include "configurator/prompts.h"

namespace kv::cfg {

namespace {

// A driver name field as a string: up to its NUL, never beyond its 20 bytes.
std::string NameField(const char* field, size_t size) {
  return std::string(field, strnlen(field, size));
}

}  // namespace

std::vector<std::string> FindDriverFiles(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    // The length is tested first because size() - 4 is unsigned and would wrap around for a
    // shorter name.
    if (name.size() < 4 || !EqualsIgnoreAsciiCase(std::string_view(name).substr(name.size() - 4), ".drv")) continue;
    struct stat st;
    if (stat((dir + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.push_back(name);
  }
  closedir(d);
  // Directory order means nothing on Linux; a sorted list is the same each time.
  std::sort(names.begin(), names.end());
  // Cut after sorting, so that the first names in order are kept and not whichever the directory
  // gave first.
  if (names.size() > static_cast<size_t>(kMaxDrivers)) names.resize(kMaxDrivers);
  return names;
}

int InstallPrinterDriver(Console& con, const std::string& home, PrinterDriver& printer) {
  std::string installed = NameField(printer.DriverName, sizeof printer.DriverName);
  con.Out("\n\nPrinter driver currently installed: %s\n", installed.c_str());
  std::vector<std::string> files = FindDriverFiles(home);
  if (files.empty()) {
    con.Out("\nNo printer driver available (Copy *.DRV to directory: %s.)!\n\n", home.c_str());
    return -1;
  }
  con.Out("\nPrinter Drivers Available:\n\n");
  // -1 lies outside the range, so without a matching driver NumberPrompt refuses a bare Enter; if
  // input ends it returns 0, the first file.
  int choice = -1;
  for (size_t i = 0; i < files.size(); ++i) {
    char head[30] = {};
    std::string shown = "(can not read)";
    if (std::FILE* f = std::fopen((home + "/" + files[i]).c_str(), "rb")) {
      size_t n = std::fread(head, 1, sizeof head, f);
      std::fclose(f);
      // Relies on DriverName being first in the record, right after the 4 signature bytes. A file
      // of 10 bytes yields at most 6 characters.
      shown = n > 4 ? NameField(head + 4, std::min<size_t>(n - 4, sizeof printer.DriverName)) : std::string();
      if (EqualsIgnoreAsciiCase(shown, installed)) choice = static_cast<int>(i);
    }
    con.Out("\t%2d. %-15s - %-20s\n", static_cast<int>(i), files[i].c_str(), shown.c_str());
  }
  con.Out("\n");
  int number = NumberPrompt(con, "Enter printer driver number ", 0, static_cast<int>(files.size()) - 1, choice);
  std::string path = home + "/" + files[number];
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    con.Out("Can not open file: %s\n", path.c_str());
    return -1;
  }
  char signature[4];
  PrinterDriver record;
  bool ok = std::fread(signature, 1, 4, f) == 4 && std::memcmp(signature, kDriverSignature, 4) == 0 &&
            std::fread(&record, 1, sizeof record, f) == sizeof record;
  std::fclose(f);
  if (!ok) {
    con.Out("Printer driver error in file: %s\n", path.c_str());
    return -1;
  }
  printer = record;
  con.Out("Now installing printer driver: %s - %s\n", files[number].c_str(),
          NameField(printer.DriverName, sizeof printer.DriverName).c_str());
  return 0;
}

}  // namespace kv::cfg
