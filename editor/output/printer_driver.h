// Reading the installed PrinterDriver record: its printer kind, what one dot
// and one vertical unit measure on paper, and filling its command templates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/config_areas.h"

namespace kv {

enum class PrinterKind : uint8_t { kNinePin = 0, kTwentyFourPin = 1, kPagePrinter = 2 };

inline PrinterKind KindOf(const PrinterDriver& d) {
  return d.PrinterKind == 1 ? PrinterKind::kTwentyFourPin
         : d.PrinterKind == 2 ? PrinterKind::kPagePrinter
                              : PrinterKind::kNinePin;
}

// What the shipped drivers' commands measure: dots per inch across (the
// graphics density) and vertical units per inch (the paper advance unit of
// the 9-pin and 24-pin printers, the raster row of the page printer).
struct PaperGeometry {
  int DotsPerInch;
  int UnitsPerInch;
  int FullWidth;  // dots of one full-width character
};
PaperGeometry GeometryOf(PrinterKind kind);

// The bytes of a template field: up to its NUL, never past the field.
std::string_view FieldText(const char* field, size_t size);
#define KV_DRIVER_FIELD(driver, name) ::kv::FieldText((driver).name, sizeof (driver).name)

// Fills a template: each "%c" takes the next argument as one byte, each "%d"
// the next one in decimal, "%%" is one '%'; other bytes are copied. Missing
// arguments count as 0.
std::string FillTemplate(std::string_view format, std::initializer_list<int> args);

// The first field of the record that the printing of its kind cannot use
// (not NUL-terminated, or without exactly the placeholders its command
// needs, or SetupLength beyond SetupBytes), as the field's name; nullptr when
// the record is sound.
const char* DriverFault(const PrinterDriver& driver);

}  // namespace kv
