// Times the text search against glibc's memmem on the same 64 KB text, and
// the HZ and zW codecs on a 1 MB text. After the runs it prints the search
// time ratios and the codec throughputs in MB/s (10^6 bytes of plain text
// per second, both directions).
//
//   kv_bench_search [benchmark flags] [--kv_dump_text=FILE]
//
// --kv_dump_text writes the 1 MB text, to time other codecs on the same data.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <iconv.h>

#include "platform/charset.h"
#include "text/search_engine.h"
#include "output/hz_codec.h"
#include "output/zw_codec.h"

namespace {

// Chinese prose as a GB2312 file holds it: hanzi of both levels with a few
// hundred common ones dominating, full-width punctuation, some ASCII words,
// lines of about 36 characters.
std::string MakeText(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::pair<uint8_t, uint8_t>> chars;
  for (int lead = 0xB0; lead <= 0xF7; ++lead)
    for (int trail = 0xA1; trail <= 0xFE; ++trail)
      if (lead != 0xD7 || trail <= 0xF9) chars.emplace_back(lead, trail);
  std::shuffle(chars.begin(), chars.end(), rng);
  std::vector<double> weights;
  for (size_t i = 0; i < chars.size(); ++i) weights.push_back(1.0 / static_cast<double>(i + 1));
  std::discrete_distribution<size_t> zipf(weights.begin(), weights.end());
  const char* const words[] = {"GB2312", "HZ", "2024", "OK", "PC", "ASCII"};

  std::string text;
  int column = 0;
  while (text.size() + 10 < size) {
    const unsigned kind = rng() % 100;
    if (kind < 6) {
      text += rng() % 2 ? "\xA3\xAC" : "\xA1\xA3";  // full-width comma, full stop
      column += 2;
    } else if (kind < 8) {
      const std::string word = std::string(" ") + words[rng() % 6] + " ";
      text += word;
      column += static_cast<int>(word.size());
    } else {
      const auto [lead, trail] = chars[zipf(rng)];
      text += static_cast<char>(lead);
      text += static_cast<char>(trail);
      column += 2;
    }
    if (column >= 72) {
      text += '\n';
      column = 0;
    }
  }
  text.append(size - text.size(), '\n');
  return text;
}

// Kind 0: prose of lines of about 36 characters; kind 1: one line of 32K
// hanzi alone, where every candidate's line starts far back.
std::string HanziLine(size_t size, unsigned seed) {
  std::string text;
  for (char c : MakeText(size * 2, seed)) {
    if (static_cast<uint8_t>(c) > 0xA0) text += c;
    if (text.size() == size) break;
  }
  if (text.size() % 2) text.pop_back();
  return text;
}

const std::string& SearchText(int text_kind = 0) {
  static const std::string prose = MakeText(64 * 1024, 1);
  static const std::string line = HanziLine(64 * 1024, 1);
  return text_kind == 0 ? prose : line;
}

const std::string& CodecText() {
  static const std::string text = MakeText(1000 * 1000, 2);
  return text;
}

// A pattern of `length` bytes from the last quarter of the text, starting on
// a character: any character (kind 0), or the text's most frequent one, so
// that its first bytes match often (kind 1).
std::string PatternOf(size_t length, int kind, int text_kind = 0) {
  const std::string& text = SearchText(text_kind);
  std::map<std::string, int> counts;
  std::vector<size_t> starts;
  for (size_t i = 0; i + 1 < text.size();) {
    starts.push_back(i);
    if (static_cast<uint8_t>(text[i]) > 0xA0) {
      ++counts[text.substr(i, 2)];
      i += 2;
    } else {
      ++i;
    }
  }
  std::string common;
  int most = 0;
  for (const auto& [c, n] : counts)
    if (n > most) most = n, common = c;
  for (size_t at : starts)
    if (at >= text.size() * 3 / 4 && (kind == 0 || text.compare(at, 2, common) == 0))
      return text.substr(at, length);
  return {};
}

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Each search benchmark counts every occurrence, starting one byte after the
// last match, so all three do the same work.
size_t CountOurs(const kv::SearchState& state, const std::string& text) {
  size_t count = 0;
  for (auto at = kv::FindForward(state, Bytes(text), 0, text.size()); at;
       at = kv::FindForward(state, Bytes(text), *at + 1, text.size()))
    ++count;
  return count;
}

// As the count command goes: each search from the last match on, which is
// known to start a character.
size_t CountAligned(const kv::SearchState& state, const std::string& text) {
  size_t count = 0;
  for (auto at = kv::FindMatch(state, Bytes(text), 0, 1); at;
       at = kv::FindMatch(state, Bytes(text), *at + 1, 1, {}, *at))
    ++count;
  return count;
}

size_t CountMemmem(const std::string& pattern, const std::string& text) {
  size_t count = 0;
  const char* end = text.data() + text.size();
  for (const char* at = text.data();; ++at) {
    at = static_cast<const char*>(memmem(at, static_cast<size_t>(end - at), pattern.data(), pattern.size()));
    if (!at) break;
    ++count;
  }
  return count;
}

void BM_SearchOurs(benchmark::State& st) {
  const int text_kind = static_cast<int>(st.range(2));
  const std::string pattern = PatternOf(static_cast<size_t>(st.range(0)), static_cast<int>(st.range(1)), text_kind);
  kv::SearchState search;
  kv::PrepareSearch(search, pattern);
  const std::string& text = SearchText(text_kind);
  if (CountOurs(search, text) != CountMemmem(pattern, text)) st.SkipWithError("counts differ");
  size_t count = 0;
  for (auto _ : st) benchmark::DoNotOptimize(count = CountOurs(search, text));
  st.counters["matches"] = static_cast<double>(count);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * text.size()));
}

void BM_SearchMemmem(benchmark::State& st) {
  const int text_kind = static_cast<int>(st.range(2));
  const std::string pattern = PatternOf(static_cast<size_t>(st.range(0)), static_cast<int>(st.range(1)), text_kind);
  const std::string& text = SearchText(text_kind);
  size_t count = 0;
  for (auto _ : st) benchmark::DoNotOptimize(count = CountMemmem(pattern, text));
  st.counters["matches"] = static_cast<double>(count);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * text.size()));
}

// With the check against matches inside a GbChar, as the commands search.
void BM_SearchAligned(benchmark::State& st) {
  const int text_kind = static_cast<int>(st.range(2));
  const std::string pattern = PatternOf(static_cast<size_t>(st.range(0)), static_cast<int>(st.range(1)), text_kind);
  kv::SearchState search;
  kv::PrepareSearch(search, pattern);
  const std::string& text = SearchText(text_kind);
  size_t count = 0;
  for (auto _ : st) benchmark::DoNotOptimize(count = CountAligned(search, text));
  st.counters["matches"] = static_cast<double>(count);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * text.size()));
}

BENCHMARK(BM_SearchOurs)->ArgsProduct({benchmark::CreateDenseRange(2, 20, 1), {0, 1}, {0, 1}});
BENCHMARK(BM_SearchMemmem)->ArgsProduct({benchmark::CreateDenseRange(2, 20, 1), {0, 1}, {0, 1}});
BENCHMARK(BM_SearchAligned)->ArgsProduct({benchmark::CreateDenseRange(2, 20, 1), {0, 1}, {0, 1}});

template <typename Run>
void TimeCodec(benchmark::State& st, Run run) {
  CodecText();  // made before the clock runs
  for (auto _ : st) benchmark::DoNotOptimize(run());
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * CodecText().size()));
}

void BM_EncodeHz(benchmark::State& st) {
  TimeCodec(st, [] { return kv::EncodeHz(CodecText()); });
}
void BM_DecodeHz(benchmark::State& st) {
  const std::string hz = kv::EncodeHz(CodecText());
  if (kv::DecodeHz(hz) != CodecText()) st.SkipWithError("round trip failed");
  TimeCodec(st, [&] { return kv::DecodeHz(hz); });
}
void BM_EncodeZw(benchmark::State& st) {
  TimeCodec(st, [] { return kv::EncodeZw(CodecText()); });
}
void BM_DecodeZw(benchmark::State& st) {
  const std::string zw = kv::EncodeZw(CodecText()).Text;
  if (kv::DecodeZw(zw) != CodecText()) st.SkipWithError("round trip failed");
  TimeCodec(st, [&] { return kv::DecodeZw(zw); });
}
// GB2312 text shown as UTF-8 (what the terminal and the text dumps do)
// against iconv on the same bytes.
void BM_GbToUtf8(benchmark::State& st) {
  TimeCodec(st, [] { return kv::GbTextToUtf8(CodecText()); });
}
void BM_IconvGbToUtf8(benchmark::State& st) {
  iconv_t cd = iconv_open("UTF-8", "GB2312");
  const std::string& in = CodecText();
  std::string out(in.size() * 2, '\0');
  TimeCodec(st, [&] {
    char* ip = const_cast<char*>(in.data());
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv(cd, &ip, &il, &op, &ol);
    return ol;
  });
  iconv_close(cd);
}
BENCHMARK(BM_GbToUtf8);
BENCHMARK(BM_IconvGbToUtf8);
BENCHMARK(BM_EncodeHz);
BENCHMARK(BM_DecodeHz);
BENCHMARK(BM_EncodeZw);
BENCHMARK(BM_DecodeZw);

// Keeps the real time per iteration of every run for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintSummary(const std::map<std::string, double>& seconds) {
  auto find = [&](const std::string& name) {
    const auto it = seconds.find(name);
    return it == seconds.end() ? 0.0 : it->second;
  };
  double worst = 0, worst_aligned = 0;
  for (int text_kind = 0; text_kind <= 1; ++text_kind) {
    std::printf(text_kind == 0 ? "\nSearch of %zu bytes of prose, all matches (time / time of memmem):\n"
                               : "\nSearch of one line of %zu bytes of hanzi only, all matches (time / time of memmem):\n",
                SearchText(text_kind).size());
    for (int kind = 0; kind <= 1; ++kind) {
      std::printf(kind == 0 ? "pattern from anywhere:\n" : "pattern starting with the most frequent character:\n");
      std::printf("%7s %8s %10s %10s %8s %12s %8s\n", "length", "matches", "ours us", "memmem us", "ratio",
                  "aligned us", "ratio");
      for (int length = 2; length <= 20; ++length) {
        const std::string n = "/" + std::to_string(length) + "/" + std::to_string(kind) + "/" + std::to_string(text_kind);
        const double ours = find("BM_SearchOurs" + n), theirs = find("BM_SearchMemmem" + n);
        const double aligned = find("BM_SearchAligned" + n);
        if (ours == 0 || theirs == 0 || aligned == 0) continue;
        worst = std::max(worst, ours / theirs);
        worst_aligned = std::max(worst_aligned, aligned / theirs);
        std::printf("%7d %8zu %10.2f %10.2f %8.2f %12.2f %8.2f\n", length,
                    CountMemmem(PatternOf(static_cast<size_t>(length), kind, text_kind), SearchText(text_kind)),
                    ours * 1e6, theirs * 1e6, ours / theirs, aligned * 1e6, aligned / theirs);
      }
    }
  }
  if (worst > 0) std::printf("worst ratio %.2f\n", worst);
  if (worst_aligned > 0) std::printf("worst aligned ratio %.2f\n", worst_aligned);
  std::printf("\nCodecs on %zu bytes of GB2312 text (MB/s of plain text):\n", CodecText().size());
  for (const char* name : {"BM_EncodeHz", "BM_DecodeHz", "BM_EncodeZw", "BM_DecodeZw", "BM_GbToUtf8", "BM_IconvGbToUtf8"}) {
    const double s = find(name);
    if (s > 0) std::printf("%-16s %8.0f\n", name + 3, static_cast<double>(CodecText().size()) / s / 1e6);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const char* dump = "--kv_dump_text=";
    if (std::strncmp(argv[i], dump, std::strlen(dump)) == 0) {
      std::ofstream(argv[i] + std::strlen(dump), std::ios::binary) << CodecText();
      return 0;
    }
    args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter.seconds);
  benchmark::Shutdown();
  return 0;
}
