// Printing and PCX pages of a 64 KB text through the editor as a user runs
// them (the built KVCGA, headless, on a key script), against netpbm's
// ppmtopcx on the same page bitmaps in the same run.
//
//   kv_bench_print [RUNS]
//
// Each editor run is timed whole and the time of a run that only starts and
// quits is taken off. The peer: every page the job made, as a PBM file (the
// PCX pages read back with pcxtoppm, the printed pages decoded from the
// printer data), converted by one ppmtopcx run each; its time per page is set
// beside ours. Medians of RUNS (5) runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "printer_oracle.h"
#include "session_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kvbench::Document;
using kvbench::Median;
using kvbench::RunProgram;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void WritePbm(const kvtest::Bitmap& b, int width, int height, const std::string& path) {
  std::string out = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  const int row = (width + 7) / 8;
  std::string bits(static_cast<size_t>(row) * height, '\0');
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (b.Get(x, y)) bits[static_cast<size_t>(y * row + x / 8)] |= static_cast<char>(0x80 >> (x % 8));
  kvtest::WriteWholeFile(path, out + bits);
}

// ppmtopcx on every PBM file: seconds per page.
double PeerPerPage(const std::vector<std::string>& pbms, const std::string& dir) {
  const auto start = Clock::now();
  for (const std::string& p : pbms) RunProgram({"ppmtopcx", "-quiet", p}, "", dir + "/peer.pcx");
  return Seconds(start) / static_cast<double>(pbms.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  kvtest::TempDir dir;
  const std::string driver = kvtest::ReadWholeFile(std::string(KV_DATA_DIR) + "/EPSON24.drv");
  if (driver.size() != 100) {
    std::fprintf(stderr, "EPSON24.drv is not built\n");
    return 1;
  }
  const std::string exe = kvtest::InstallEditor(dir, [&](kv::OptionsArea& o) {
    std::memcpy(&o.Printer, driver.data() + 4, sizeof o.Printer);
  });
  const std::string text = Document(65530);
  kvtest::WriteWholeFile(dir / "doc.txt", text);
  auto session = [&](const std::string& script) {
    kvtest::HeadlessOptions opt;
    opt.editor = exe;
    opt.args = {"doc.txt"};
    const auto start = Clock::now();
    kvtest::RunHeadless(dir.path(), script, opt);
    return Seconds(start);
  };
  std::vector<double> base, print, pcx;
  for (int i = 0; i < runs; ++i) {
    base.push_back(session("^F3"));
    fs::remove(dir / "out.prn");
    print.push_back(session("^P \"F\" \"out.prn\" ENTER ENTER ^F3"));
    for (auto& e : fs::directory_iterator(dir.path()))
      if (e.path().extension() == ".PCX") fs::remove(e.path());
    pcx.push_back(session("#F5 ENTER ENTER ENTER ENTER ^F3"));
  }
  const double start_quit = Median(base);

  // The printed pages: the printer data decoded into page bitmaps.
  const kvtest::Decoded printed = kvtest::DecodeEscP(kvtest::ReadWholeFile(dir / "out.prn"), false, 60);
  const int page_units = driver[4 + 92] * 30;
  const int page_dots = static_cast<uint8_t>(driver[4 + 21]) * 24;
  const int printed_pages = printed.final_y / page_units;
  std::vector<std::string> printed_pbms;
  for (int p = 0; p < printed_pages; ++p) {
    const std::string path = dir / ("printed" + std::to_string(p) + ".pbm");
    WritePbm(printed.pages[0].Slice(p * page_units, page_units), page_dots, page_units, path);
    printed_pbms.push_back(path);
  }
  // The PCX pages read back.
  std::vector<std::string> pcx_pbms;
  for (int p = 1;; ++p) {
    char name[32];
    std::snprintf(name, sizeof name, "KVX%05d.PCX", p);
    if (!fs::exists(dir / name)) break;
    const std::string ppm = dir / (std::string(name) + ".ppm");
    RunProgram({"pcxtoppm", dir / name}, "", ppm);
    const std::string pgm = ppm + ".pgm", pbm = ppm + ".pbm";
    RunProgram({"ppmtopgm"}, ppm, pgm);
    RunProgram({"pgmtopbm", "-threshold"}, pgm, pbm);
    pcx_pbms.push_back(pbm);
  }
  if (printed_pbms.empty() || pcx_pbms.empty()) {
    std::fprintf(stderr, "no pages were made\n");
    return 1;
  }
  std::vector<double> peer_printed, peer_pcx;
  for (int i = 0; i < runs; ++i) {
    peer_printed.push_back(PeerPerPage(printed_pbms, dir.path()));
    peer_pcx.push_back(PeerPerPage(pcx_pbms, dir.path()));
  }
  const double print_page = (Median(print) - start_quit) / printed_pages;
  const double pcx_page = (Median(pcx) - start_quit) / static_cast<double>(pcx_pbms.size());
  std::printf("text %zu bytes; editor start and quit %.1f ms (taken off)\n", text.size(), start_quit * 1e3);
  std::printf("24-pin print to a file: %d pages, %.2f ms a page; ppmtopcx on the same pages %.2f ms a page; ratio %.2f\n",
              printed_pages, print_page * 1e3, Median(peer_printed) * 1e3, print_page / Median(peer_printed));
  std::printf("PCX pages: %zu pages, %.2f ms a page; ppmtopcx on the same pages %.2f ms a page; ratio %.2f\n",
              pcx_pbms.size(), pcx_page * 1e3, Median(peer_pcx) * 1e3, pcx_page / Median(peer_pcx));
  return 0;
}
