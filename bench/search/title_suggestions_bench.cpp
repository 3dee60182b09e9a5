// Title suggestions while typing, over a title list of 65,536 articles. Each iteration types a fixed set of
// words letter by letter and asks for the best ten titles after every keystroke; the counters give the median
// and the 95th percentile of one keystroke over every keystroke of the run. Baseline in the same
// run: the same keystrokes as one bare substring count over the folded titles, the least any
// suggester that looks at every title must do.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "search/string_list.h"
#include "search/title_suggestions.h"

namespace vellumar {
namespace {

constexpr int kTitles = 65536;

// A fixed pseudo-random vocabulary of syllable words (some with Latin accents) and titles of one to
// four of them, so the letters are spread like a real title list's.
std::vector<std::string> Words() {
  const char* syllables[] = {"com", "pi",         "ler", "da",  "ta",  "net", "work", "pro",   "gram", "ma",
                             "sys", "tem",        "lo",  "gic", "re",  "cur", "sion", "ar",    "ray",  "byte",
                             "ca",  "ch\xC3\xA9", "qu",  "an",  "tum", "al",  "go",   "rithm", "in",   "dex"};
  std::vector<std::string> words;
  std::uint32_t state = 12345;
  const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  for (int i = 0; i < 4000; ++i) {
    std::string word;
    const int parts = 1 + static_cast<int>(next() >> 16) % 3;
    for (int p = 0; p < parts; ++p) word += syllables[(next() >> 16) % std::size(syllables)];
    if (next() % 5 == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    words.push_back(word);
  }
  return words;
}

StringList TitleList() {
  const std::vector<std::string> words = Words();
  std::uint32_t state = 777;
  const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  StringList list;
  list.Add("");
  for (int v = 0; v < kTitles; ++v) {
    std::string title;
    const int count = 1 + static_cast<int>(next() >> 16) % 4;
    for (int w = 0; w < count; ++w) {
      if (w) title += ' ';
      title += words[(next() >> 8) % words.size()];
    }
    list.Add(title);
  }
  return list;
}

// Every prefix of these words is one keystroke.
const std::vector<std::string> kTyped = {"compiler",  "network", "quantum computing", "recursion",
                                         "Algorithm", "cache",   "data structure",    "index",
                                         "zebra",     "e",       "array of bytes",    "systematic"};

std::vector<std::string> Keystrokes() {
  std::vector<std::string> keystrokes;
  for (const std::string& word : kTyped)
    for (std::size_t n = 1; n <= word.size(); ++n) keystrokes.push_back(word.substr(0, n));
  return keystrokes;
}

struct Setup {
  Setup() : titles(TitleList()) {
    suggester.Build(titles, kTitles);
    for (int p = 1; p < titles.Count(); ++p) {
      folded += FoldForMatching(titles.At(p));
      folded += '\0';
    }
  }
  StringList titles;
  TitleSuggester suggester;
  std::string folded;
  std::vector<std::string> keystrokes = Keystrokes();
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

// One keystroke's wall time and this thread's processor time, in microseconds. On a machine shared
// with other work the wall time also holds the waits for a processor; the processor time does not.
struct Stopwatch {
  static double ThreadCpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
  }
  Stopwatch() : wall(std::chrono::steady_clock::now()), cpu(ThreadCpuMicroseconds()) {}
  void Stop(std::vector<double>& wallUs, std::vector<double>& cpuUs) const {
    cpuUs.push_back(ThreadCpuMicroseconds() - cpu);
    wallUs.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wall).count());
  }
  std::chrono::steady_clock::time_point wall;
  double cpu;
};

void ReportKeystrokes(benchmark::State& state, const std::vector<double>& wallUs,
                      const std::vector<double>& cpuUs) {
  state.counters["keystrokes"] = static_cast<double>(wallUs.size());
  state.counters["median_us"] = Percentile(wallUs, 0.5);
  state.counters["p95_us"] = Percentile(wallUs, 0.95);
  state.counters["cpu_median_us"] = Percentile(cpuUs, 0.5);
  state.counters["cpu_p95_us"] = Percentile(cpuUs, 0.95);
}

void BM_SuggestTyping(benchmark::State& state) {
  Setup& s = Shared();
  // Articles 1 to 65,535: article 0 is the style sheet.
  if (s.suggester.Size() != kTitles - 1) {
    state.SkipWithError("unexpected title count");
    return;
  }
  std::vector<double> wallUs, cpuUs;
  for (auto _ : state) {
    for (const std::string& typed : s.keystrokes) {
      const Stopwatch watch;
      auto matches = s.suggester.Suggest(typed, 10);
      benchmark::DoNotOptimize(matches.data());
      watch.Stop(wallUs, cpuUs);
    }
  }
  ReportKeystrokes(state, wallUs, cpuUs);
}
BENCHMARK(BM_SuggestTyping)->Unit(benchmark::kMillisecond);

// What the find box does per keystroke: the rows, and whether the text is a title (Return opens it).
void BM_SuggestTypingWithExactTitle(benchmark::State& state) {
  Setup& s = Shared();
  std::vector<double> wallUs, cpuUs;
  for (auto _ : state) {
    for (const std::string& typed : s.keystrokes) {
      const Stopwatch watch;
      auto matches = s.suggester.Suggest(typed, 10);
      benchmark::DoNotOptimize(s.suggester.ExactTitle(typed, matches));
      watch.Stop(wallUs, cpuUs);
    }
  }
  ReportKeystrokes(state, wallUs, cpuUs);
}
BENCHMARK(BM_SuggestTypingWithExactTitle)->Unit(benchmark::kMillisecond);

void BM_FoldedScanBaseline(benchmark::State& state) {
  Setup& s = Shared();
  std::vector<double> wallUs, cpuUs;
  for (auto _ : state) {
    for (const std::string& typed : s.keystrokes) {
      const Stopwatch watch;
      const std::string needle = FoldForMatching(typed);
      const std::string_view haystack(s.folded);
      std::size_t hits = 0;
      for (auto at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1))
        ++hits;
      benchmark::DoNotOptimize(hits);
      watch.Stop(wallUs, cpuUs);
    }
  }
  ReportKeystrokes(state, wallUs, cpuUs);
}
BENCHMARK(BM_FoldedScanBaseline)->Unit(benchmark::kMillisecond);

// Opening the find box the first time: folding all 65,536 titles.
void BM_BuildSuggester(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state) {
    TitleSuggester suggester;
    suggester.Build(s.titles, kTitles);
    benchmark::DoNotOptimize(suggester.Size());
  }
}
BENCHMARK(BM_BuildSuggester)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumar

BENCHMARK_MAIN();
