// Loading and saving the largest UTF-8 file whose text fits (65,530 bytes of
// text: Chinese prose with ASCII words and line ends) through the editor as a
// user does it (the built KVCGA, headless, on a key script), against iconv
// converting the same file in the same run; and a paste of 10,000 characters
// against the same characters typed key by key.
//
//   kv_bench_charsets [RUNS]
//
// Load: a session that switches between two copies of the file 400 times
// (each switch reads one), less the same session on two files of one line.
// Save: a session that saves the file 200 times (SaveFile writes the text
// also when it has not changed, then without a backup), less one that only
// quits; the GB2312 file of the same text beside it shows what a save costs
// without the conversion (the new file, its flush to the disk, the rename). The peer: `iconv -f UTF-8 -t
// GB2312` and back, run on 200 copies of the file in one input, less a run
// on an empty one, per copy. Paste: 50 pastes of 10,000 characters (five
// into a file, whose changes are discarded as the next is opened), and the
// same characters typed, less the same session typing one key instead. Runs in /dev/shm where there is one, so that the
// flush costs little. Medians of RUNS (5) runs.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "headless_run.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kvbench::Document;
using kvbench::Median;

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Seconds the command took, with standard input and output as given; a
// failed run ends the benchmark.
double Run(const std::vector<std::string>& args, const std::string& in, const std::string& out, const fs::path& dir) {
  const auto start = Clock::now();
  const int status = kvbench::RunProgram(args, in, out, (dir / "stderr.log").string(), dir.string());
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d): %s\n", args[0].c_str(), status, Read(dir / "stderr.log").c_str());
    std::exit(1);
  }
  return seconds;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path dir = base / ("kv_bench_charsets." + std::to_string(getpid()));
  fs::create_directories(dir);
  // The editor in a program directory of its own, with the dictionaries as
  // built, as the tests run it.
  const kvtest::ProgramDir program;
  setenv("KVZK", program.path().c_str(), 1);
  setenv("NOLOGO", "1", 1);

  constexpr int kLoads = 400, kSaves = 200, kCopies = 200, kPastes = 5, kRounds = 10;
  const std::string short_file = "a\n";
  auto editor = [&](const std::string& script, std::vector<std::string> files) {
    Write(dir / "script.keys", "@F6 " + script);
    std::vector<std::string> args = {program.editor(), "--ui=headless", "--keys=script.keys", "--dump=."};
    args.insert(args.end(), files.begin(), files.end());
    return Run(args, "", (dir / "stdout.log").string(), dir);
  };
  auto iconv_run = [&](const char* from, const char* to, const std::string& input) {
    Write(dir / "input", input);
    return Run({"iconv", "-f", from, "-t", to, "input"}, "", (dir / "output").string(), dir);
  };

  const std::string gb = Document(65530);
  iconv_run("GB2312", "UTF-8", gb);
  const std::string utf8 = Read(dir / "output");
  std::printf("The file: %zu bytes of UTF-8, %zu bytes of GB2312 text\n", utf8.size(), gb.size());
  std::fflush(stdout);

  std::string switches, saves;
  for (int i = 0; i < kLoads; ++i) switches += "F10 ";
  for (int i = 0; i < kSaves; ++i) {
    saves += "F2 ";
  }
  // 10,000 characters of ASCII with line ends, which keys can type too.
  std::string ascii;
  for (int i = 0; i < 10000; ++i) ascii += (i % 50 == 49) ? '\n' : static_cast<char>('a' + i % 26);
  std::string typed = "\"";
  for (char c : ascii) typed += c == '\n' ? std::string("\" ENTER \"") : std::string(1, c);
  typed += "\" ";

  std::vector<double> load[2], save[2], peer_load, peer_save, paste, type;
  for (int r = 0; r < runs; ++r) {
    for (int k = 0; k < 2; ++k) {
      const std::string& file = k == 0 ? utf8 : gb;
      Write(dir / "a.txt", file);
      Write(dir / "b.txt", file);
      const double with = editor(switches + "^F3", {"a.txt", "b.txt"});
      Write(dir / "a.txt", short_file);
      Write(dir / "b.txt", short_file);
      const double without = editor(switches + "^F3", {"a.txt", "b.txt"});
      load[k].push_back((with - without) / kLoads);

      Write(dir / "a.txt", file);
      const double saving = editor(saves + "^F3", {"a.txt"});
      if (Read(dir / "a.txt") != file) {
        std::fprintf(stderr, "the saved file differs from the one read\n");
        return 1;
      }
      const double quitting = editor("^F3", {"a.txt"});
      save[k].push_back((saving - quitting) / kSaves);
    }
    const double empty = iconv_run("UTF-8", "GB2312", "");
    peer_load.push_back((iconv_run("UTF-8", "GB2312", Repeat(utf8, kCopies)) - empty) / kCopies);
    if (Read(dir / "output") != Repeat(gb, kCopies)) {
      std::fprintf(stderr, "iconv's GB2312 differs from the text\n");
      return 1;
    }
    peer_save.push_back((iconv_run("GB2312", "UTF-8", Repeat(gb, kCopies)) - empty) / kCopies);

    // Rounds of five pastes into one of two files, whose changes are then
    // discarded as the other is opened.
    Write(dir / "a.txt", short_file);
    Write(dir / "b.txt", short_file);
    auto rounds = [&](const std::string& input) {
      return editor(Repeat(Repeat(input, kPastes) + "F10 \"n\" ", kRounds) + "^F3", {"a.txt", "b.txt"});
    };
    const double edits = rounds("\"x\" ");
    paste.push_back((rounds("paste=\"" + ascii + "\" ") - edits) / (kRounds * kPastes));
    type.push_back((rounds(typed) - edits) / (kRounds * kPastes));
  }
  fs::remove_all(dir);

  auto ms = [](const std::vector<double>& v) { return 1000 * Median(v); };
  std::printf("\nMedians of %d runs, ms per file %28s %10s %8s\n", runs, "editor", "iconv", "ratio");
  std::printf("%-44s %10.3f %10.3f %8.2f\n", "load UTF-8 (iconv -f UTF-8 -t GB2312)", ms(load[0]), ms(peer_load),
              ms(load[0]) / ms(peer_load));
  std::printf("%-44s %10.3f %10.3f %8.2f\n", "save UTF-8 (iconv -f GB2312 -t UTF-8)", ms(save[0]), ms(peer_save),
              ms(save[0]) / ms(peer_save));
  std::printf("%-44s %10.3f\n", "load the same text as GB2312", ms(load[1]));
  std::printf("%-44s %10.3f\n", "save the same text as GB2312", ms(save[1]));
  std::printf("\n%-44s %10.3f\n", "paste of 10,000 characters, ms", ms(paste));
  std::printf("%-44s %10.3f %8.1fx\n", "the same typed key by key, ms", ms(type), Median(type) / Median(paste));
  return 0;
}
