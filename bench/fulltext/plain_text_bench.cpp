// The text of an article as the index takes it, from pages of lone '&'s (each one starts a
// character reference that never ends) against pages of ordinary words of the same size in the same
// run: the two must cost about the same, at 1 and 16 MiB.
#include <benchmark/benchmark.h>

#include <string>

#include "fulltext/article_text.h"

namespace vellumar {
namespace {

std::string Ampersands(std::size_t size) { return std::string(size, '&'); }

std::string Words(std::size_t size) {
  std::string page = "<html><body><p>";
  for (int i = 0; page.size() < size; ++i) page += "word" + std::to_string(i % 5000) + " ";
  page.resize(size);
  return page;
}

void Run(benchmark::State& state, const std::string& page) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainText(page));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_PlainTextAmpersands(benchmark::State& state) {
  Run(state, Ampersands(static_cast<std::size_t>(state.range(0)) << 20));
}
BENCHMARK(BM_PlainTextAmpersands)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_PlainTextWordsBaseline(benchmark::State& state) {
  Run(state, Words(static_cast<std::size_t>(state.range(0)) << 20));
}
BENCHMARK(BM_PlainTextWordsBaseline)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumar

BENCHMARK_MAIN();
