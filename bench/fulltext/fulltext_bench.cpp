// Full-text search on the sample: 100 fixed queries of one to three words, each timed alone, against
// the keyword search of one word in the same run; index builds of the sample and of a generated
// database of 65,536 articles (rate and size); a link click and the resident memory while the
// reader's worker indexes, against the same when it is idle.
//
// Per-query times are reported as counters (median_us, p95_us, and the same of CPU time): Google
// Benchmark's own time is the time of the whole set of 100. Last, the delay from a stop request to
// the build's end while it indexes huge articles: what closing the window waits for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/reader.h"
#include "app/shell/worker_priority.h"
#include "database/database.h"
#include "database/database_writer.h"
#include "fulltext/fulltext_search.h"
#include "fulltext/index_build.h"
#include "search/search_lists.h"
#include "search/search_page.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

using BenchFolder = test::TempDir;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One to three words each, the kind of thing a reader of a computing dictionary types.
const std::vector<std::string> kQueries = {
    "compiler",
    "quantum computing",
    "mancala",
    "operating system",
    "virtual memory",
    "lambda calculus",
    "object oriented",
    "garbage collection",
    "unix",
    "network protocol",
    "linked list",
    "hash table",
    "binary tree",
    "regular expression",
    "turing machine",
    "file system",
    "programming language",
    "machine code",
    "assembly",
    "microprocessor",
    "cache memory",
    "parallel processing",
    "database",
    "relational database",
    "query language",
    "internet",
    "electronic mail",
    "world wide web",
    "hypertext",
    "markup language",
    "encryption",
    "public key",
    "cryptography",
    "algorithm",
    "sorting algorithm",
    "recursion",
    "stack",
    "queue",
    "pointer",
    "interpreter",
    "lisp",
    "prolog",
    "fortran",
    "cobol",
    "pascal",
    "smalltalk",
    "functional programming",
    "logic programming",
    "type system",
    "polymorphism",
    "inheritance",
    "compil*",
    "comput*",
    "netw*",
    "\"operating system\"",
    "\"virtual machine\"",
    "\"lambda calculus\"",
    "\"world wide web\"",
    "artificial intelligence",
    "expert system",
    "neural network",
    "fuzzy logic",
    "graphics",
    "pixel",
    "bitmap",
    "font",
    "printer",
    "keyboard",
    "mouse",
    "modem",
    "ethernet",
    "router",
    "tcp ip",
    "domain name",
    "ftp",
    "telnet",
    "usenet",
    "hacker",
    "jargon",
    "bug",
    "debugger",
    "kernel",
    "process scheduling",
    "interrupt",
    "device driver",
    "bus",
    "register",
    "floating point",
    "integer overflow",
    "unicode character",
    "ascii",
    "byte",
    "bit",
    "computing",
    "compiling programs",
    "running processes",
    "mathematics",
    "logic gate",
    "boolean algebra",
    "semaphore",
};

std::string SamplePath() {
#ifdef VELLUMAR_SAMPLE_DATABASE
  return VELLUMAR_SAMPLE_DATABASE;
#else
  return {};
#endif
}

std::uint64_t FolderBytes(const std::string& folder) {
  std::uint64_t bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) bytes += entry.file_size();
  return bytes;
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(rank, values.size() - 1)];
}

// One query's wall and CPU time; the CPU time is the whole process's, so the threads a query starts
// count too. On a shared machine the CPU figures move less than the wall ones.
struct QueryTimer {
  Clock::time_point wall = Clock::now();
  std::clock_t cpu = std::clock();
  void Stop(std::vector<double>& walls, std::vector<double>& cpus) const {
    walls.push_back(std::chrono::duration<double, std::micro>(Clock::now() - wall).count());
    cpus.push_back(static_cast<double>(std::clock() - cpu) * 1e6 / CLOCKS_PER_SEC);
  }
};

void ReportDistribution(benchmark::State& state, const std::vector<double>& microseconds,
                        const std::vector<double>& cpuMicroseconds = {}) {
  state.counters["median_us"] = Percentile(microseconds, 0.5);
  state.counters["p95_us"] = Percentile(microseconds, 0.95);
  if (cpuMicroseconds.empty()) return;
  state.counters["cpu_median_us"] = Percentile(cpuMicroseconds, 0.5);
  state.counters["cpu_p95_us"] = Percentile(cpuMicroseconds, 0.95);
}

// The sample's index, built once for the query benchmarks.
struct SampleIndex {
  SampleIndex() {
    if (SamplePath().empty()) throw std::runtime_error("no sample database in this build");
    if (!BuildIndex(SamplePath(), folder.path() + "index").complete) throw std::runtime_error("build failed");
  }
  BenchFolder folder;
};

SampleIndex& Sample() {
  static SampleIndex sample;
  return sample;
}

// The sample's index opened afresh, so the articles a query keeps decoded for the next start out
// empty at each pass over the queries: only a query's neighbours in the list profit from them.
std::unique_ptr<FullTextIndex> FreshIndex(benchmark::State& state) {
  state.PauseTiming();
  auto index = std::make_unique<FullTextIndex>(Sample().folder.path() + "index");
  state.ResumeTiming();
  return index;
}

// Each query as the window runs it: the best 50 with their snippets.
void BM_FullTextQuery(benchmark::State& state) {
  Sample();
  std::vector<double> times, cpuTimes;
  std::uint64_t matched = 0;
  for (auto _ : state) {
    const auto index = FreshIndex(state);
    for (const std::string& query : kQueries) {
      const QueryTimer timer;
      const FullTextResults results = index->Search(query, 0, 50);
      timer.Stop(times, cpuTimes);
      matched += results.hits.empty() ? 0 : 1;
      benchmark::DoNotOptimize(results.hits.data());
    }
  }
  ReportDistribution(state, times, cpuTimes);
  state.counters["queries_with_hits"] =
      static_cast<double>(matched) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullTextQuery)->Unit(benchmark::kMillisecond);

// Quoted phrases alone: the index keeps no positions, so each candidate holding the words is read
// and its text checked; these are the queries that pay for that.
const std::vector<std::string> kPhraseQueries = {
    "\"operating system\"",     "\"virtual machine\"", "\"lambda calculus\"", "\"world wide web\"",
    "\"programming language\"", "\"the computer\"",    "\"of the\"",          "\"machine code\"",
    "\"file system\"",          "\"a program\"",
};

void BM_FullTextPhraseQuery(benchmark::State& state) {
  Sample();
  std::vector<double> times, cpuTimes;
  for (auto _ : state) {
    const auto index = FreshIndex(state);
    for (const std::string& query : kPhraseQueries) {
      const QueryTimer timer;
      const FullTextResults results = index->Search(query, 0, 50);
      timer.Stop(times, cpuTimes);
      benchmark::DoNotOptimize(results.hits.data());
    }
  }
  ReportDistribution(state, times, cpuTimes);
}
BENCHMARK(BM_FullTextPhraseQuery)->Unit(benchmark::kMillisecond);

// Baseline: the keyword search of one word (the first word of each query), the list lookup and its
// postings with titles, as the keyword form runs it before writing its page.
void BM_KeywordSearchOneWord(benchmark::State& state) {
  Database database;
  database.Open(SamplePath());
  SearchLists lists;
  LoadSearchLists(database, lists);
  std::vector<std::string> words;
  for (const std::string& query : kQueries) {
    std::string word = query.substr(0, query.find(' '));
    word.erase(std::remove_if(word.begin(), word.end(), [](char c) { return c == '"' || c == '*'; }),
               word.end());
    words.push_back(word);
  }
  std::vector<SearchHit> hits;
  std::vector<double> times, cpuTimes;
  std::uint64_t found = 0;
  for (auto _ : state) {
    for (const std::string& word : words) {
      const QueryTimer timer;
      found += LookUpKeyword(database, lists, word, hits) ? 1 : 0;
      timer.Stop(times, cpuTimes);
      benchmark::DoNotOptimize(hits.data());
    }
  }
  ReportDistribution(state, times, cpuTimes);
  state.counters["words_in_list"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_KeywordSearchOneWord)->Unit(benchmark::kMillisecond);

// --- Index builds --------------------------------------------------------------------------------

// 65,536 articles of some 120 words each from a 6,000-word vocabulary, 65,536 titles.
std::string GeneratedDatabase() {
  std::mt19937 random(65536);
  std::vector<std::string> vocabulary;
  const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "ta", "vo",
                             "si", "pe", "xu", "da", "fi", "go", "be"};
  for (int w = 0; w < 6000; ++w) {
    std::string word;
    for (int n = w; word.size() < 4 || n > 0; n /= 14) word += syllables[n % 14];
    vocabulary.push_back(word);
  }
  // Zipf-like: low word numbers are common.
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto pick = [&] { return vocabulary[static_cast<std::size_t>(std::pow(6000.0, unit(random))) - 1]; };
  LzmaOptions fast;
  fast.level = 1;
  fast.dictionarySize = 1u << 16;
  DatabaseContent c;
  c.articles.push_back(EncodeLzma("body { color: black; }", fast));
  for (int n = 0; n < 65536; ++n) {
    if (n) c.titlesBlock += '`';
    c.titlesBlock += "Article " + std::to_string(n) + " " + pick();
    if (n == 0) continue;
    std::string html = "<html><body><h1>Article " + std::to_string(n) + "</h1><p>";
    for (int w = 0; w < 120; ++w) html += pick() + (w % 15 == 14 ? ". " : " ");
    html += "</p></body></html>";
    c.articles.push_back(EncodeLzma(html, fast));
  }
  c.keywordsBlock = "``";
  return BuildDatabase(c);
}

void Build(benchmark::State& state, const std::string& database) {
  BenchFolder folder;
  BuildReport report;
  for (auto _ : state) {
    fs::remove_all(folder.path() + "index");
    report = BuildIndex(database, folder.path() + "index");
  }
  state.counters["articles"] = report.indexed;
  state.counters["articles_per_s"] =
      benchmark::Counter(static_cast<double>(report.indexed) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["index_MB"] = static_cast<double>(FolderBytes(folder.path() + "index")) / 1e6;
  state.counters["database_MB"] = static_cast<double>(fs::file_size(database)) / 1e6;
}

void BM_IndexBuildSample(benchmark::State& state) { Build(state, SamplePath()); }
BENCHMARK(BM_IndexBuildSample)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

struct Generated {
  Generated() {
    path = folder.path() + "generated.orx";
    std::ofstream(path, std::ios::binary) << GeneratedDatabase();
  }
  BenchFolder folder;
  std::string path;
};

Generated& GeneratedDb() {
  static Generated generated;
  return generated;
}

void BM_IndexBuild65536(benchmark::State& state) { Build(state, GeneratedDb().path); }
BENCHMARK(BM_IndexBuild65536)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// --- A stop while huge articles are indexed -----------------------------------------------------

// Three articles of 15 MiB of words (50,000 different ones) and lone '&'s, as the window's close
// test indexes: the time from a stop request to the build's return, with the request at 24 points
// spread over the build and the build at the lowest priority as the window's worker runs it, is what
// closing the window waits for the index.
struct HugeArticles {
  HugeArticles() {
    test::Fixture f = test::SmallEncyclopedia();
    std::string page = "<html><body><p>";
    for (int i = 0; page.size() < (std::size_t{15} << 20); ++i)
      page += "&w" + std::to_string(i % 50000) + " ";
    for (int n = 26; n < 29; ++n) {
      f.articles[n] = page + "</p></body></html>";
      f.titles[n] = "Ampersands " + std::to_string(n - 25);
    }
    f.lzma.level = 1;
    path = folder.path() + "huge.orx";
    std::ofstream(path, std::ios::binary) << f.Bytes();
  }
  BenchFolder folder;
  std::string path;
};

void BM_StopWhileIndexingHugeArticles(benchmark::State& state) {
  static HugeArticles huge;
  std::vector<double> latencies;
  int point = 0;
  for (auto _ : state) {
    BenchFolder folder;
    std::atomic<bool> stop{false};
    Clock::time_point asked;
    std::thread stopper([&] {
      // 40 ms to 2.8 s after the start, 120 ms apart: inside the decoding, the terms and the writing.
      std::this_thread::sleep_for(std::chrono::milliseconds(40 + 120 * (point++ % 24)));
      asked = Clock::now();
      stop = true;
    });
    // The build runs as the window's worker runs it, at the lowest priority.
    std::string built;
    Clock::time_point ended;
    std::thread worker([&] {
      LowerCurrentThreadPriority();
      built = EnsureIndex(huge.path, folder.path() + "cache",
                          [&](std::uint32_t, std::uint32_t) { return !stop; });
      ended = Clock::now();
    });
    worker.join();
    stopper.join();
    // A build that ended before the request says nothing of a stop.
    if (built.empty()) latencies.push_back(std::chrono::duration<double, std::milli>(ended - asked).count());
  }
  if (latencies.empty()) {
    state.SkipWithError("every build ended before its stop");
    return;
  }
  state.counters["stops"] = static_cast<double>(latencies.size());
  state.counters["median_ms"] = Percentile(latencies, 0.5);
  state.counters["p95_ms"] = Percentile(latencies, 0.95);
  state.counters["max_ms"] = *std::max_element(latencies.begin(), latencies.end());
}
BENCHMARK(BM_StopWhileIndexingHugeArticles)->Unit(benchmark::kSecond)->Iterations(24)->UseRealTime();

// --- The reader while it indexes -----------------------------------------------------------------

class QuietHost final : public ShellHost {
 public:
  void ShowErrorMessage(const std::string& message) override { throw std::runtime_error(message); }
  void RequestQuit() override {}
};

// A reader on the sample, as the window has it: a click is the before-navigate event of a link to
// an article, which decodes it and writes its page.
struct ReaderSetup {
  ReaderSetup() {
    fs::copy_file(SamplePath(), folder.path() + "Orrindex.orx");
    if (!reader.OpenDatabase(folder.path())) throw std::runtime_error("the reader did not start");
  }
  void Click(int article) {
    bool cancel = false;
    reader.WebBeforeNavigate2(reader.PageFolder() + std::to_string(article) + ".htm", cancel);
  }
  BenchFolder folder;
  NullBrowser web;
  QuietHost host;
  Reader reader{web, host};
};

constexpr int kClickedArticles[] = {1000, 4000, 8000, 11000};

void Clicks(benchmark::State& state, bool indexing) {
  ReaderSetup setup;
  std::atomic<bool> done{false};
  if (indexing) {
    // The sample's build lasts longer than the measurement; it runs as the window runs it, at a
    // lowered priority on the reader's worker thread.
    setup.reader.StartFullText(setup.folder.path() + "cache/", [&](FullTextState s, int) {
      if (s != FullTextState::Preparing) done = true;
    });
    while (setup.reader.FullTextPercent() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const long before = ResidentKiB();
  long peak = before;
  std::size_t i = 0;
  for (auto _ : state) {
    setup.Click(kClickedArticles[i++ % std::size(kClickedArticles)]);
    peak = std::max(peak, ResidentKiB());
  }
  if (indexing && done) state.SkipWithError("the index was ready before the clicks ended");
  setup.reader.StopFullText();
  state.counters["rss_MiB"] = static_cast<double>(peak) / 1024.0;
}

void BM_ClickIdle(benchmark::State& state) { Clicks(state, false); }
BENCHMARK(BM_ClickIdle)->Unit(benchmark::kMicrosecond);

void BM_ClickWhileIndexing(benchmark::State& state) { Clicks(state, true); }
BENCHMARK(BM_ClickWhileIndexing)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellumar

BENCHMARK_MAIN();
