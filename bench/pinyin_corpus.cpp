// Makes the PinYin benchmark's corpus at build time: running prose from the
// simplified-Chinese manual pages, converted to GB2312 with iconv, hanzi only.
//
//   kv_bench_pinyin_corpus MAN-DIR OUT-FILE
//
// A prose line is a text line (not a troff request) with at least kMinHanzi
// hanzi once its font and character escapes are gone; every kEveryNth one of
// them, over the pages in path order, goes into the corpus, so the sample
// spreads over all the pages. OUT-FILE gets one prose line per line, its runs
// of GB2312 hanzi separated by a space (whatever stood between two runs,
// punctuation or Latin text, ends a run).
#include <iconv.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kMinHanzi = 6;
constexpr int kEveryNth = 40;

std::string ReadGzip(const fs::path& path) {
  std::string out;
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return out;
  char buf[65536];
  int n = 0;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  gzclose(f);
  return out;
}

// The text of a troff line without its escapes (\fB, \(em, \*(Tm, \s-1, \-, \&, ...).
std::string WithoutEscapes(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 >= line.size()) {
      out += line[i];
      continue;
    }
    const char c = line[++i];
    auto skip_name = [&] {  // a one-letter name, (xx or [name]
      if (i + 1 >= line.size()) return;
      if (line[i + 1] == '(') i = std::min(line.size() - 1, i + 3);
      else if (line[i + 1] == '[') i = std::min(line.size() - 1, line.find(']', i + 1));
      else ++i;
    };
    switch (c) {
      case 'f': case '*': case 'n': skip_name(); break;
      case '(': i = std::min(line.size() - 1, i + 2); break;
      case 's':
        if (i + 1 < line.size() && (line[i + 1] == '+' || line[i + 1] == '-')) ++i;
        while (i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9') ++i;
        break;
      case '-': out += '-'; break;
      case 'e': case '\\': out += '\\'; break;
      case ' ': out += ' '; break;
      default: break;  // \& \, \/ \| \^ and the rest draw nothing here
    }
  }
  return out;
}

size_t Utf8Length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

bool IsGbHanzi(const std::string& gb) {
  return gb.size() == 2 && static_cast<unsigned char>(gb[0]) >= 0xB0 && static_cast<unsigned char>(gb[0]) <= 0xF7 &&
         static_cast<unsigned char>(gb[1]) >= 0xA1;
}

// The line's runs of GB2312 hanzi, each character converted by iconv on its own.
std::vector<std::string> HanziRuns(iconv_t cd, const std::string& utf8) {
  std::vector<std::string> runs(1);
  for (size_t i = 0; i < utf8.size();) {
    const size_t n = std::min(Utf8Length(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    std::string in = utf8.substr(i, n);
    i += n;
    char out[8];
    char* inp = in.data();
    char* outp = out;
    size_t in_left = in.size(), out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string gb;
    if (iconv(cd, &inp, &in_left, &outp, &out_left) != static_cast<size_t>(-1)) gb.assign(out, outp);
    if (IsGbHanzi(gb)) runs.back() += gb;
    else if (!runs.back().empty()) runs.emplace_back();
  }
  if (runs.back().empty()) runs.pop_back();
  return runs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kv_bench_pinyin_corpus MAN-DIR OUT-FILE\n";
    return 2;
  }
  std::vector<fs::path> pages;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(argv[1], ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file() && it->path().extension() == ".gz") pages.push_back(it->path());
  }
  if (pages.empty()) {
    std::cerr << "kv_bench_pinyin_corpus: no manual pages under " << argv[1]
              << " (install the Debian package manpages-zh)\n";
    return 1;
  }
  std::sort(pages.begin(), pages.end());
  iconv_t cd = iconv_open("GB2312", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::cerr << "kv_bench_pinyin_corpus: iconv has no GB2312\n";
    return 1;
  }
  std::string corpus;
  long prose_lines = 0, hanzi = 0, taken = 0;
  for (const fs::path& page : pages) {
    const std::string text = ReadGzip(page);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      start = end + 1;
      if (line.empty() || line[0] == '.' || line[0] == '\'') continue;
      const std::vector<std::string> runs = HanziRuns(cd, WithoutEscapes(line));
      size_t bytes = 0;
      for (const std::string& r : runs) bytes += r.size();
      if (bytes / 2 < kMinHanzi) continue;
      if (prose_lines++ % kEveryNth != 0) continue;
      for (size_t r = 0; r < runs.size(); ++r) corpus += (r ? " " : "") + runs[r];
      corpus += '\n';
      hanzi += static_cast<long>(bytes / 2);
      ++taken;
    }
  }
  iconv_close(cd);
  const std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << corpus;
    if (!out) {
      std::cerr << "kv_bench_pinyin_corpus: cannot write " << tmp << "\n";
      return 1;
    }
  }
  fs::rename(tmp, argv[2], ec);
  if (ec) {
    std::cerr << "kv_bench_pinyin_corpus: cannot rename " << tmp << ": " << ec.message() << "\n";
    return 1;
  }
  std::cout << "PinYin corpus: " << hanzi << " hanzi in " << taken << " of " << prose_lines << " prose lines of "
            << pages.size() << " manual pages\n";
  return 0;
}
