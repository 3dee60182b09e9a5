// Title suggestions over the library: five databases of 20,000 titles each against one of them, the
// same keystrokes, the best ten titles after every keystroke. The ratio of the two medians is what
// searching every database costs over searching the open one. Also the one-time cost of ranking the
// five databases' titles together after a change of the library.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/library_suggestions.h"
#include "database/database_writer.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

constexpr int kTitles = 20000;
constexpr int kDatabases = 5;

// Titles of one to four syllable words, different for each seed.
std::vector<std::string> Titles(std::uint32_t seed) {
  const char* syllables[] = {"com", "pi",  "ler", "da",  "ta", "net", "work", "pro", "gram", "ma",
                             "sys", "tem", "lo",  "gic", "re", "cur", "sion", "ar",  "ray",  "byte"};
  std::uint32_t state = seed;
  const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  std::vector<std::string> titles;
  for (int v = 0; v < kTitles; ++v) {
    std::string title;
    const int words = 1 + static_cast<int>(next() >> 16) % 4;
    for (int w = 0; w < words; ++w) {
      if (w) title += ' ';
      const int parts = 1 + static_cast<int>(next() >> 16) % 3;
      for (int p = 0; p < parts; ++p) title += syllables[(next() >> 16) % std::size(syllables)];
    }
    titles.push_back(title);
  }
  return titles;
}

struct Setup {
  Setup() {
    for (int d = 0; d < kDatabases; ++d) {
      DatabaseContent content;
      content.titlesBlock = TitlesBlock("", Titles(777u + static_cast<std::uint32_t>(d)));
      content.articles.assign(kTitles, std::string());
      const std::string path = folder / ("db" + std::to_string(d) + ".orx");
      std::ofstream(path, std::ios::binary) << BuildDatabase(content);
      const std::string identity = "00" + std::to_string(d) + "-1";
      all.push_back(
          {{identity, path, "db" + std::to_string(d) + ".orx"}, "db" + std::to_string(d), kTitles, 0});
    }
    one.Update({all.front()});
    five.Update(all);
    for (const std::string word : {"compiler", "network", "system", "recursion", "array of bytes", "data"})
      for (std::size_t n = 1; n <= word.size(); ++n) keystrokes.push_back(word.substr(0, n));
  }
  test::TempDir folder;
  std::vector<KnownDatabase> all;
  LibrarySuggestions one, five;
  std::vector<std::string> keystrokes;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

void Type(benchmark::State& state, const LibrarySuggestions& suggestions, std::size_t databases) {
  Setup& s = Shared();
  if (suggestions.DatabaseCount() != databases) {
    state.SkipWithError("a database was left out");
    return;
  }
  for (auto _ : state) {
    for (const std::string& typed : s.keystrokes) {
      auto matches = suggestions.Suggest(typed, 10);
      benchmark::DoNotOptimize(matches.data());
    }
  }
  state.counters["keystrokes"] = static_cast<double>(s.keystrokes.size());
}

void BM_SuggestOneDatabase(benchmark::State& state) { Type(state, Shared().one, 1); }
BENCHMARK(BM_SuggestOneDatabase)->Unit(benchmark::kMillisecond);

void BM_SuggestFiveDatabases(benchmark::State& state) { Type(state, Shared().five, kDatabases); }
BENCHMARK(BM_SuggestFiveDatabases)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumar

namespace vellumar {
namespace {

// What a change of the library costs once (the find box's next opening): a sixth database joins
// and leaves, and each time the six or five databases' titles are ranked together again (the lists
// of those already there stay loaded).
void BM_RankFiveDatabasesTogether(benchmark::State& state) {
  Setup& s = Shared();
  LibrarySuggestions suggestions;
  std::vector<KnownDatabase> more = s.all;
  more.push_back(s.all.front());
  more.back().database.identity = "sixth";
  suggestions.Update(s.all);
  for (auto _ : state) {
    suggestions.Update(more);
    suggestions.Update(s.all);
  }
  if (suggestions.DatabaseCount() != kDatabases) state.SkipWithError("a database was left out");
}
BENCHMARK(BM_RankFiveDatabasesTogether)->Unit(benchmark::kMillisecond);  // two rankings per iteration

}  // namespace
}  // namespace vellumar

BENCHMARK_MAIN();
