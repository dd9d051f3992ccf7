// Turns a UTF-8 table of program texts into a C++ header whose strings are
// GB2312 bytes, so that the program carries its Chinese texts in the
// encoding it draws and compares them in.
//
// Input lines:  NAME<white space>text      ("#" in column 1 starts a comment)
// The text runs to the end of the line; C escapes \n \t \a \\ \" \xHH are
// understood, and a text may be wrapped in double quotes to keep blanks at
// its ends.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Unescape(const std::string& text, int line_no, bool& ok) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    char e = text[++i];
    switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'a': out += '\a'; break;
      case 'r': out += '\r'; break;
      case '0': out += '\0'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'x': {
        if (i + 2 >= text.size() + 0 || !isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !isxdigit(static_cast<unsigned char>(text[i + 2]))) {
          std::cerr << "line " << line_no << ": bad \\x escape\n";
          ok = false;
          return out;
        }
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
        break;
      }
      default:
        std::cerr << "line " << line_no << ": unknown escape \\" << e << "\n";
        ok = false;
        return out;
    }
  }
  return out;
}

bool ToGb2312(const std::string& utf8, std::string& gb) {
  iconv_t cd = iconv_open("GB2312", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::vector<char> in(utf8.begin(), utf8.end());
  std::vector<char> out(utf8.size() * 2 + 4);
  char* inp = in.data();
  size_t inleft = in.size();
  char* outp = out.data();
  size_t outleft = out.size();
  bool ok = iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (ok) gb.assign(out.data(), outp);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: gbstrings INPUT.txt OUTPUT.h NAMESPACE\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "gbstrings: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream body;
  std::string line;
  int line_no = 0;
  bool ok = true;
  while (std::getline(in, line)) {
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    size_t name_end = line.find_first_of(" \t");
    std::string name = line.substr(0, name_end);
    std::string text;
    if (name_end != std::string::npos) {
      size_t start = line.find_first_not_of(" \t", name_end);
      if (start != std::string::npos) text = line.substr(start);
    }
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    std::string raw = Unescape(text, line_no, ok);
    std::string gb;
    if (!ToGb2312(raw, gb)) {
      std::cerr << argv[1] << ":" << line_no << ": text of " << name << " is not expressible in GB2312\n";
      ok = false;
      continue;
    }
    body << "inline constexpr char " << name << "[] = \"";
    for (unsigned char c : gb) {
      if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
        body << c;
      } else {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\%03o", c);
        body << buf;
      }
    }
    body << "\";\n";
  }
  if (!ok) return 1;
  std::ofstream out(argv[2]);
  out << "// Generated from " << argv[1] << " by gbstrings; do not edit.\n#pragma once\n\nnamespace "
      << argv[3] << " {\n\n"
      << body.str() << "\n}  // namespace " << argv[3] << "\n";
  return out ? 0 : 1;
}
