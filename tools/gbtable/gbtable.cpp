// Writes the tables between GB2312's cells and Unicode (platform/gb_tables.h)
// as C++ source, from iconv's GB2312 and GB18030, so that the editor carries
// them ready made instead of asking iconv for every cell at run time.
//
//   gbtable OUTPUT.cpp
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kCells = 94 * 94;

// The character iconv's charset gives every cell, 0 where it reads the two
// bytes as no one character.
bool CellTable(const char* charset, std::vector<char32_t>& table) {
  iconv_t cd = iconv_open("UTF-32LE", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "gbtable: iconv_open %s: ", charset);
    std::perror(nullptr);
    return false;
  }
  table.assign(kCells, 0);
  int mapped = 0;
  for (int i = 0; i < kCells; ++i) {
    char in[2] = {static_cast<char>(0xA1 + i / 94), static_cast<char>(0xA1 + i % 94)};
    unsigned char out[8];
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = sizeof in, ol = sizeof out;
    // All of both bytes, one character: a code read as something shorter, or
    // as more than one character, has none.
    if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0 && ol == sizeof out - 4) {
      table[i] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24);
      mapped += table[i] != 0;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state after a failure
  }
  iconv_close(cd);
  if (mapped < 7000) {
    std::fprintf(stderr, "gbtable: iconv maps only %d cells of %s\n", mapped, charset);
    return false;
  }
  return true;
}

template <typename T>
void Array(std::string& text, const char* definition, const std::vector<T>& values) {
  text += definition;
  text += " = {";
  for (size_t i = 0; i < values.size(); ++i)
    text += (i % 16 ? " " : "\n    ") + std::to_string(static_cast<unsigned long>(values[i])) + ",";
  text += "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gbtable OUTPUT.cpp\n");
    return 2;
  }
  std::vector<char32_t> gb2312, gb18030;
  if (!CellTable("GB2312", gb2312) || !CellTable("GB18030", gb18030)) return 1;

  // Back from GB18030's characters to the GB2312 cells, and GB2312's own
  // character where the two sets differ (the first cell that has it).
  std::vector<char16_t> screen(kCells);
  std::vector<uint16_t> code_of(0x10000, 0);
  std::vector<std::pair<char32_t, uint16_t>> gb2312_only;
  for (int i = 0; i < kCells; ++i) {
    screen[i] = gb2312[i] > 0xFFFF ? 0 : static_cast<char16_t>(gb2312[i]);  // GB2312 lies in the BMP
    if (!gb2312[i] || gb18030[i] >= 0x10000) continue;
    const auto code = static_cast<uint16_t>((0xA1 + i / 94) << 8 | (0xA1 + i % 94));
    code_of[gb18030[i]] = code;
    const auto known = [&](const auto& entry) { return entry.first == gb2312[i]; };
    if (gb2312[i] != gb18030[i] && std::none_of(gb2312_only.begin(), gb2312_only.end(), known))
      gb2312_only.emplace_back(gb2312[i], code);
  }

  std::string text =
      "// Made by tools/gbtable from iconv's GB2312 and GB18030 tables.\n"
      "#include \"platform/gb_tables.h\"\n"
      "\n"
      "namespace kv {\n";
  Array(text, "const char16_t kGb2312Unicode[kGbCells]", screen);
  Array(text, "const char32_t kGb18030CellUnicode[kGbCells]", gb18030);
  Array(text, "const uint16_t kGb2312CodeOf[0x10000]", code_of);
  text += "const GbCharCode kGb2312OnlyChars[] = {\n";
  for (const auto& [c, code] : gb2312_only) text += "    {" + std::to_string(c) + ", " + std::to_string(code) + "},\n";
  text += "    {0, 0},\n};\n}  // namespace kv\n";

  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
