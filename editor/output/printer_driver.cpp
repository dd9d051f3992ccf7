/*
 * Checks a printer driver record and turns its command templates into bytes. FillTemplate cannot
 * report a mismatch: it puts 0 for a missing argument and ignores a surplus one. DriverFault
 * therefore compares the placeholders with what each command needs, and has to run before the
 * templates are used for that to help.
 */
#include "output/printer_driver.h"

#include <cstring>

namespace kv {

// A full-width character is 16/120 or 24/180 inch, which is 2/15 inch on both pin printers, and
// 24/150 = 0.16 inch on the page printer.
PaperGeometry GeometryOf(PrinterKind kind) {
  switch (kind) {
    case PrinterKind::kNinePin: return {120, 216, 16};       // ESC * 1, ESC 3 n/216
    case PrinterKind::kTwentyFourPin: return {180, 180, 24};  // ESC * 39, ESC 3 n/180
    case PrinterKind::kPagePrinter: return {150, 150, 24};    // ESC * t 150 R
  }
  return {120, 216, 16};
}

std::string_view FieldText(const char* field, size_t size) {
  const void* nul = std::memchr(field, 0, size);
  return std::string_view(field, nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : size);
}

std::string FillTemplate(std::string_view format, std::initializer_list<int> args) {
  std::string out;
  const int* next = args.begin();
  auto take = [&] { return next != args.end() ? *next++ : 0; };
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    const char conversion = format[++i];
    // Just the low byte goes out: 300 becomes 44, so a larger number needs its high byte as a
    // separate argument.
    if (conversion == 'c') out += static_cast<char>(take() & 0xFF);
    else if (conversion == 'd') out += std::to_string(take());
    else if (conversion == '%') out += '%';
    else out.append({'%', conversion});
  }
  return out;
}

namespace {

struct Placeholders {
  int C = 0, D = 0, Other = 0;
};

// Steps over the string as FillTemplate does, so "%%" counts as nothing and a '%' at the very end
// is passed over. In "%5d" the conversion is '5', which counts as Other, and the d is plain text.
Placeholders Count(std::string_view format) {
  Placeholders p;
  for (size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    const char conversion = format[++i];
    if (conversion == 'c') ++p.C;
    else if (conversion == 'd') ++p.D;
    else if (conversion != '%') ++p.Other;
  }
  return p;
}

struct Need {
  const char* Name;
  const char* Field;
  size_t Size;
  int C, D;
};

}  // namespace

const char* DriverFault(const PrinterDriver& d) {
  if (d.SetupLength > sizeof d.SetupBytes) return "SetupLength";
  if (!std::memchr(d.InitString, 0, sizeof d.InitString)) return "InitString";
  const Need nine[] = {{"LineFeedFormat", d.LineFeedFormat, sizeof d.LineFeedFormat, 1, 0},
                       {"GraphicsFormat", d.GraphicsFormat, sizeof d.GraphicsFormat, 2, 0}};
  const Need twenty_four[] = {{"LineFeedFormat", d.LineFeedFormat, sizeof d.LineFeedFormat, 1, 0},
                              {"GraphicsFormat", d.GraphicsFormat, sizeof d.GraphicsFormat, 2, 0},
                              {"ColumnFormat", d.ColumnFormat, sizeof d.ColumnFormat, 2, 0}};
  // The page printer's numbers are decimal text, so ColumnFormat needs one %d here against two %c
  // for the 24-pin printer.
  const Need page[] = {{"GraphicsFormat", d.GraphicsFormat, sizeof d.GraphicsFormat, 0, 0},
                       {"RowDataFormat", d.RowDataFormat, sizeof d.RowDataFormat, 0, 1},
                       {"GraphicsEnd", d.GraphicsEnd, sizeof d.GraphicsEnd, 0, 0},
                       {"ColumnFormat", d.ColumnFormat, sizeof d.ColumnFormat, 0, 1},
                       {"RowFormat", d.RowFormat, sizeof d.RowFormat, 0, 1},
                       {"PageEject", d.PageEject, sizeof d.PageEject, 0, 0}};
  // Fields that the table of this kind does not list are not checked, so a fault in one of them
  // goes unreported.
  const Need* first = nine;
  size_t n = std::size(nine);
  if (KindOf(d) == PrinterKind::kTwentyFourPin) first = twenty_four, n = std::size(twenty_four);
  if (KindOf(d) == PrinterKind::kPagePrinter) first = page, n = std::size(page);
  for (const Need* need = first; need != first + n; ++need) {
    if (!std::memchr(need->Field, 0, need->Size)) return need->Name;
    const Placeholders p = Count(FieldText(need->Field, need->Size));
    if (p.C != need->C || p.D != need->D || p.Other) return need->Name;
  }
  return nullptr;
}

}  // namespace kv
