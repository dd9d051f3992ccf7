// Writes the GB2312 to Unicode table as C++ source, so that the editor
// carries it ready made instead of asking iconv for every character when it
// first shows text as characters.
//
//   gbtable OUTPUT.cpp
#include <iconv.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gbtable OUTPUT.cpp\n");
    return 2;
  }
  iconv_t cd = iconv_open("UTF-32LE", "GB2312");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::perror("gbtable: iconv_open GB2312");
    return 1;
  }
  std::string text =
      "// Made by tools/gbtable from iconv's GB2312 table.\n"
      "namespace kv {\n"
      "extern const char16_t kGb2312Unicode[94 * 94];\n"
      "const char16_t kGb2312Unicode[94 * 94] = {";
  int mapped = 0;
  for (int i = 0; i < 94 * 94; ++i) {
    char in[2] = {static_cast<char>(0xA1 + i / 94), static_cast<char>(0xA1 + i % 94)};
    unsigned char out[8] = {};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = sizeof in, ol = sizeof out;
    unsigned code = 0;
    if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0 && ol == sizeof out - 4) {
      code = out[0] | out[1] << 8 | out[2] << 16 | static_cast<unsigned>(out[3]) << 24;
      if (code > 0xFFFF) code = 0;  // GB2312 lies in the Basic Multilingual Plane
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (code) ++mapped;
    text += (i % 12 ? " " : "\n    ") + std::to_string(code) + ",";
  }
  iconv_close(cd);
  text += "\n};\n}  // namespace kv\n";
  if (mapped < 7000) {
    std::fprintf(stderr, "gbtable: iconv maps only %d GB2312 characters\n", mapped);
    return 1;
  }
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
