// Menu choice I: installing a printer driver file (*.drv in the home
// directory) into the options area's PrinterDriver record.
#pragma once

#include <string>
#include <vector>

#include "common/config_areas.h"
#include "configurator/console.h"

namespace kv::cfg {

inline constexpr int kMaxDrivers = 20;
inline constexpr char kDriverSignature[4] = {'K', 'V', 'S', '\0'};

// Names of the driver files in dir whose extension is .drv in any letter
// case, sorted, at most 20.
std::vector<std::string> FindDriverFiles(const std::string& dir);

// 0 when a driver was installed into printer, -1 (printer unchanged) otherwise.
int InstallPrinterDriver(Console& con, const std::string& home, PrinterDriver& printer);

}  // namespace kv::cfg
