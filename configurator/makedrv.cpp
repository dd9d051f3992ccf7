// makedrv: builds a printer driver file (the signature "KVS", a NUL and the
// 96-byte PrinterDriver record) from a readable description.
//
// Input lines:  Field<white space>value      ("#" in column 1 starts a comment)
// Text fields understand \xHH (two hex digits), \r, \n, \\ and \s (a space).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "common/config_areas.h"

namespace {

// Walks the text once, with i stepping past each escape. It fails on a trailing backslash, an
// unknown letter or \x without two hex digits, and out then holds just the part before the bad
// escape, so the result must be tested before out is used.
bool Unescape(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 's': out += ' '; break;
      case '\\': out += '\\'; break;
      case 'x':
        if (i + 2 >= text.size() || !isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !isxdigit(static_cast<unsigned char>(text[i + 2])))
          return false;
        // For \x1B@ stoi turns 1B into 27 and i moves on to the B; the loop's own ++i then reaches
        // the @, which makes two bytes in all.
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
        break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: makedrv DESCRIPTION.txt OUTPUT.drv\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "makedrv: cannot read " << argv[1] << "\n";
    return 1;
  }
  // Zero filled because the memcpy below copies no NUL: shorter texts get their ending from here,
  // and fields the description leaves out are written as 0.
  kv::PrinterDriver p{};
  struct TextField {
    const char* name;
    char* field;
    size_t size;
    bool terminated;  // keeps room for its NUL
  } texts[] = {
      {"DriverName", p.DriverName, sizeof p.DriverName, true},
      {"InitString", p.InitString, sizeof p.InitString, true},
      {"SetupBytes", reinterpret_cast<char*>(p.SetupBytes), sizeof p.SetupBytes, false},
      {"LineFeedFormat", p.LineFeedFormat, sizeof p.LineFeedFormat, true},
      {"GraphicsFormat", p.GraphicsFormat, sizeof p.GraphicsFormat, true},
      {"RowDataFormat", p.RowDataFormat, sizeof p.RowDataFormat, true},
      {"GraphicsEnd", p.GraphicsEnd, sizeof p.GraphicsEnd, true},
      {"ColumnFormat", p.ColumnFormat, sizeof p.ColumnFormat, true},
      {"RowFormat", p.RowFormat, sizeof p.RowFormat, true},
      {"PageEject", p.PageEject, sizeof p.PageEject, true},
  };
  struct NumberField {
    const char* name;
    uint8_t* field;
  } numbers[] = {
      {"PrinterKind", &p.PrinterKind}, {"PaperWidth", &p.PaperWidth},   {"LeftMargin", &p.LeftMargin},
      {"RightMargin", &p.RightMargin}, {"PaperLength", &p.PaperLength}, {"TopMargin", &p.TopMargin},
      {"BottomMargin", &p.BottomMargin}, {"DriverVariant", &p.DriverVariant},
  };
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    size_t name_end = line.find_first_of(" \t");
    std::string name = line.substr(0, name_end), value;
    if (name_end != std::string::npos) {
      // Blanks before the value are dropped, so a value that begins with a space must write it as
      // \s; trailing blanks are kept.
      size_t start = line.find_first_not_of(" \t", name_end);
      if (start != std::string::npos) value = line.substr(start);
    }
    bool known = false;
    for (TextField& t : texts) {
      if (name != t.name) continue;
      std::string bytes;
      // A terminated field of 20 bytes takes 19, since 19 + 1 still fits; SetupBytes may be filled
      // to its last byte.
      if (!Unescape(value, bytes) || bytes.size() + (t.terminated ? 1 : 0) > t.size) {
        std::cerr << argv[1] << ":" << line_no << ": bad or too long value of " << name << "\n";
        return 1;
      }
      std::memcpy(t.field, bytes.data(), bytes.size());
      // SetupBytes has no NUL to mark its end and may contain some through \x00, so its length is
      // stored as well.
      if (t.field == reinterpret_cast<char*>(p.SetupBytes)) p.SetupLength = static_cast<uint8_t>(bytes.size());
      known = true;
    }
    for (NumberField& n : numbers) {
      if (name != n.name) continue;
      *n.field = static_cast<uint8_t>(std::stoi(value));
      known = true;
    }
    if (!known) {
      std::cerr << argv[1] << ":" << line_no << ": unknown field " << name << "\n";
      return 1;
    }
  }
  // Opened once the whole description has been accepted, so a rejected line leaves an existing
  // driver file as it was.
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::cerr << "makedrv: cannot write " << argv[2] << "\n";
    return 1;
  }
  // The fourth byte is the literal's own NUL. The record is written as it lies in memory and
  // InstallPrinterDriver reads it back the same way, so the layout of PrinterDriver is the file
  // format.
  bool ok = std::fwrite("KVS", 1, 4, out) == 4 && std::fwrite(&p, 1, sizeof p, out) == sizeof p;
  // fclose stands first so that it runs even after a failed write; it also reports errors in bytes
  // still buffered.
  ok = std::fclose(out) == 0 && ok;
  return ok ? 0 : 1;
}
