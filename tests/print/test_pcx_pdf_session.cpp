// PCX pages and PDF output made through the editor and read back with
// netpbm's pcxtoppm and poppler's pdftotext and pdfinfo.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine_harness.h"
#include "output/pcx_pages.h"
#include "output/pdf_pages.h"
#include "platform/charset.h"
#include "print_model.h"
#include "session_support.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;
const std::string kZhong = "\xD6\xD0";

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

bool Have(const char* tool) { return Shell(std::string("command -v ") + tool).size() > 0; }

struct Picture {
  Bitmap b;
  int width = 0, height = 0;
};

// A PBM (P4) read back.
Picture ReadPbm(const std::string& bytes) {
  Picture p;
  Bitmap& b = p.b;
  int w = 0, h = 0, consumed = 0;
  if (std::sscanf(bytes.c_str(), "P4 %d %d%n", &w, &h, &consumed) != 2) return p;
  p.width = w;
  p.height = h;
  const size_t start = static_cast<size_t>(consumed) + 1;
  const int row = (w + 7) / 8;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (start + static_cast<size_t>(y * row + x / 8) < bytes.size() &&
          (static_cast<uint8_t>(bytes[start + static_cast<size_t>(y * row + x / 8)]) & (0x80 >> (x % 8))))
        b.Set(x, y);
  return p;
}

// Page k's expected picture: line i at row 18 i, the ASCII glyphs one pixel
// right of their cell.
Bitmap ExpectedPcx(const std::vector<std::string>& lines) {
  const FontFiles& f = FontFiles::Built();
  Bitmap b;
  for (size_t i = 0; i < lines.size(); ++i) {
    int col = 0;
    const std::string& l = lines[i];
    for (size_t k = 0; k < l.size(); ++k) {
      const uint8_t c = static_cast<uint8_t>(l[k]);
      for (int r = 0; r < 16; ++r) {
        const int y = static_cast<int>(18 * i) + r;
        if (c > 0xA0) {
          const size_t at = 32u * static_cast<size_t>(FontIndex(c, static_cast<uint8_t>(l[k + 1]))) + 2u * r;
          for (int x = 0; x < 16; ++x)
            if (static_cast<uint8_t>(f.cclib16[at + x / 8]) & (0x80 >> (x % 8))) b.Set(8 * col + x, y);
        } else {
          const uint8_t bits = static_cast<uint8_t>(static_cast<uint8_t>(f.ascii16[64 + 16u * c + r]) >> 1);
          for (int x = 0; x < 8; ++x)
            if (bits & (0x80 >> x)) b.Set(8 * col + x, y);
        }
      }
      if (c > 0xA0) ++k, col += 2;
      else ++col;
    }
  }
  return b;
}

// The pixel rows of a PCX file's run-length encoded data.
int EncodedRows(const std::string& pcx) {
  int rows = 0;
  for (size_t p = 128, in_row = 0; p < pcx.size();) {
    const uint8_t b = static_cast<uint8_t>(pcx[p]);
    const size_t n = (b & 0xC0) == 0xC0 ? b & 0x3F : 1;
    p += (b & 0xC0) == 0xC0 ? 2 : 1;
    in_row += n;
    if (in_row == 80) ++rows, in_row = 0;
  }
  return rows;
}

int Ymax(const std::string& pcx) { return static_cast<uint8_t>(pcx[10]) | static_cast<uint8_t>(pcx[11]) << 8; }

TEST(PcxSession, PagesReadBackWithPcxtoppmAsTheirGlyphs) {
  if (!Have("pcxtoppm")) GTEST_SKIP() << "netpbm is not installed";
  TempDir dir;
  const std::string exe = InstallEditor(dir, {});
  // 41 hanzi: 40 fill a line, the 41st starts the next.
  std::string text;
  for (int i = 1; i <= 110; ++i) text += "p" + std::to_string(i) + "\n";
  std::string first = "";
  for (int i = 0; i < 41; ++i) first += kZhong;
  text = first + "\n" + text;
  WriteWholeFile(dir / "doc.txt", text);
  // Start page 3, two pages, 10 lines asked (18 given), base name cut to five letters.
  HeadlessResult r = RunPrinting(dir, exe, "#F5 \"3\" ENTER \"2\" ENTER \"10\" ENTER \"abcdefg.x\" ENTER screen=done ^F3",
                                 {"doc.txt"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(fs::exists(dir / "abcde003.PCX"));
  EXPECT_TRUE(fs::exists(dir / "abcde004.PCX"));
  EXPECT_FALSE(fs::exists(dir / "abcde002.PCX"));
  EXPECT_FALSE(fs::exists(dir / "abcde005.PCX"));
  // Lines: the 40 hanzi, the 41st, then p1, p2, ...: page 3 starts at text line 36.
  for (int page : {3, 4}) {
    const std::string pcx = dir / ("abcde00" + std::to_string(page) + ".PCX");
    const Picture got = ReadPbm(Shell("pcxtoppm " + pcx + " 2>/dev/null | ppmtopgm | pgmtopbm -threshold"));
    std::vector<std::string> lines;
    for (int i = 0; i < 18; ++i) lines.push_back("p" + std::to_string((page - 1) * 18 + i - 1));
    EXPECT_EQ(got.width, 640);
    EXPECT_EQ(got.height, 8 * ((18 * 17 + 23) / 8));
    EXPECT_EQ(FirstDifference(ExpectedPcx(lines), got.b), "") << "page " << page;
  }
  // The first page as the header and the rows say: Ymax 903 for 50 lines
  // and 905 rows encoded.
  HeadlessResult full = RunPrinting(dir, exe, "#F5 ENTER ENTER ENTER ENTER ^F3", {"doc.txt"});
  const std::string kvx = ReadWholeFile(dir / "KVX00001.PCX");
  ASSERT_GT(kvx.size(), 128u);
  EXPECT_EQ(Ymax(kvx), 903);
  EXPECT_EQ(EncodedRows(kvx), 905);
  const Picture first_page = ReadPbm(Shell("pcxtoppm " + (dir / "KVX00001.PCX") + " 2>/dev/null | ppmtopgm | pgmtopbm -threshold"));
  std::vector<std::string> lines = {first.substr(0, 80), kZhong};
  for (int i = 1; i <= 48; ++i) lines.push_back("p" + std::to_string(i));
  EXPECT_EQ(FirstDifference(ExpectedPcx(lines), first_page.b), "");
}

TEST(PcxPages, RunLengthEncodingAndNames) {
  uint8_t row[80] = {}, out[160];
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), kv::PcxEncodeRow(row, out)), "\xFF\xFF\xD1\xFF");
  row[0] = 0x3F;  // written complemented as 0xC0: a single byte with both top bits set
  row[1] = 0x01;  // 0xFE
  row[2] = 0x80;  // 0x7F, alone
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), kv::PcxEncodeRow(row, out)),
            std::string("\xC1\xC0\xC1\xFE\x7F\xFF\xFF\xCE\xFF", 9));
  EXPECT_EQ(kv::PcxBaseName("report.txt"), "repor");
  EXPECT_EQ(kv::PcxFileName("KVX", 1), "KVX00001.PCX");
  EXPECT_EQ(kv::PcxFileName("abcde", 12), "abcde012.PCX");
  EXPECT_EQ(kv::PcxFileName("", 7), "00000007.PCX");
}

// Page files kept in memory.
struct MemoryPages : kv::PcxPageSink {
  class Page final : public kv::File {
   public:
    explicit Page(std::string& bytes) : bytes_(bytes) {}
    long Read(void*, size_t) override { return -1; }
    long Write(const void* b, size_t n) override {
      if (bytes_.size() < at_ + n) bytes_.resize(at_ + n);
      bytes_.replace(at_, n, static_cast<const char*>(b), n);
      at_ += n;
      return static_cast<long>(n);
    }
    bool Seek(int64_t position) override {
      at_ = static_cast<size_t>(position);
      return true;
    }
    int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
    bool Flush() override { return true; }

   private:
    std::string& bytes_;
    size_t at_ = 0;
  };
  std::map<std::string, std::string> files;
  std::unique_ptr<kv::File> Create(const std::string& name) override { return std::make_unique<Page>(files[name]); }
  void PageStarted(int, const std::string&) override {}
  bool BreakPending() override { return false; }
};

// A page of more lines than the 16-bit height of a PCX header can describe
// holds as many as it can, and its header tells the rows it holds.
TEST(PcxPages, APageHoldsNoMoreLinesThanItsHeaderDescribes) {
  std::string text;
  for (int i = 0; i < 3700; ++i) text += "x\n";
  MemoryPages pages;
  FileScreenGlyphs glyphs;
  kv::PcxJob job;
  job.LinesPerPage = 5000;
  kv::WritePcxPages({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, job, glyphs, pages);
  ASSERT_EQ(pages.files.size(), 2u);
  for (const auto& [name, pcx] : pages.files) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Ymax(pcx) + 1, EncodedRows(pcx) / 8 * 8);
  }
  EXPECT_EQ(EncodedRows(pages.files["KVX00001.PCX"]), 18 * 3640 + 23);
}

TEST(PdfSession, PdfGivesBackThePrintedLinesOnTheDriversPaper) {
  if (!Have("pdftotext") || !Have("pdfinfo")) GTEST_SKIP() << "poppler-utils is not installed";
  if (!fs::exists(kv::kSimplifiedOutlineFont)) GTEST_SKIP() << "fonts-arphic-gbsn00lp is not installed";
  TempDir dir;
  const std::string exe = InstallEditor(dir, [](kv::OptionsArea& o) { o.Printer = Driver24(); });
  std::string text = "The quick brown fox jumps over the lazy dog again\n" + kZhong + "\xCE\xC4\xA3\xAC\n";
  for (int i = 1; i <= 12; ++i) text += "line " + std::to_string(i) + "\n";
  WriteWholeFile(dir / "doc.txt", text);
  HeadlessResult r = RunPrinting(dir, exe, "^P \"F\" \"out.pdf\" ENTER ENTER screen=done ^F3", {"doc.txt"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(BottomLine(r, "done"), "打印结束。");
  const std::string info = Shell("pdfinfo " + (dir / "out.pdf"));
  EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
  // 20 full widths of 2/15 inch by 20 lines of 1/6 inch.
  EXPECT_NE(info.find("Page size:       192 x 240 pts"), std::string::npos) << info;
  const std::string lines = Shell("pdftotext -layout " + (dir / "out.pdf") + " -");
  for (const char* want : {"The quick brown fox jumps over", "the lazy dog again", "中文，", "line 10", "- 1 -",
                           "- 2 -", "line 11"})
    EXPECT_NE(lines.find(want), std::string::npos) << want << " in\n" << lines;
  // Twelve lines on the first page, then its number, then the second page.
  EXPECT_LT(lines.find("line 9"), lines.find("- 1 -"));
  EXPECT_LT(lines.find("- 1 -"), lines.find("line 10"));
}

// A second PDF in one session draws with fonts opened afresh, while cairo
// may still hold the first one's in its caches.
TEST(PdfSession, TwoPdfsInOneSessionBothGiveBackTheirText) {
  if (!Have("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  if (!fs::exists(kv::kSimplifiedOutlineFont)) GTEST_SKIP() << "fonts-arphic-gbsn00lp is not installed";
  TempDir dir;
  const std::string exe = InstallEditor(dir, [](kv::OptionsArea& o) { o.Printer = Driver24(); });
  WriteWholeFile(dir / "doc.txt", "first and second\n" + kZhong + "\xCE\xC4\n");
  HeadlessResult r = RunPrinting(
      dir, exe, "^P \"F\" \"one.pdf\" ENTER ENTER ^P \"F\" \"two.pdf\" ENTER ENTER screen=done ^F3", {"doc.txt"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(BottomLine(r, "done"), "打印结束。");
  for (const char* name : {"one.pdf", "two.pdf"}) {
    const std::string lines = Shell("pdftotext -layout " + (dir / name) + " -");
    for (const char* want : {"first and second", "中文"})
      EXPECT_NE(lines.find(want), std::string::npos) << want << " in " << name << ":\n" << lines;
  }
}

TEST(PdfSession, TraditionalTextGivesBackTheCharactersItsGlyphsShow) {
  if (!Have("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  if (!fs::exists(kv::kSimplifiedOutlineFont) || !fs::exists(kv::kTraditionalOutlineFont))
    GTEST_SKIP() << "fonts-arphic-gbsn00lp or fonts-arphic-bsmi00lp is not installed";
  // The first extra form of row 0xAF, as the font builder placed it.
  unsigned slot = 0, cp = 0;
  const std::string extra = ReadWholeFile(std::string(KV_DATA_DIR) + "/fanti-extra.txt");
  ASSERT_EQ(std::sscanf(extra.c_str(), "%4X U+%X", &slot, &cp), 2) << "no fanti-extra.txt built";
  const std::string extra_gb = {static_cast<char>(slot >> 8), static_cast<char>(slot & 0xFF)};
  std::string extra_utf8;
  kv::AppendUtf8(extra_utf8, cp);
  TempDir dir;
  const std::string exe = InstallEditor(dir, [](kv::OptionsArea& o) { o.Printer = Driver24(); });
  // 国发后 and the extra form in the traditional fonts, then 国发 in the simplified ones.
  const std::string gb = "\xB9\xFA\xB7\xA2\xBA\xF3";
  WriteWholeFile(dir / "doc.txt", "\\FANT\n" + gb + extra_gb + "\n\\JIAN\n" + gb.substr(0, 4) + "\n");
  HeadlessResult r = RunPrinting(dir, exe, "^P \"F\" \"out.pdf\" ENTER ENTER screen=done ^F3", {"doc.txt"});
  EXPECT_EQ(r.status, 0) << r.errors;
  const std::string lines = Shell("pdftotext -layout " + (dir / "out.pdf") + " -");
  EXPECT_NE(lines.find("國發後" + extra_utf8), std::string::npos) << lines;
  EXPECT_NE(lines.find("国发"), std::string::npos) << lines;
}

}  // namespace
}  // namespace kvtest
