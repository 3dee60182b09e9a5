// Loading the title and keyword lists of a full-size database, and one keyword search for a word at
// the end of the list. Baselines in the same run: the two raw block reads (what splitting adds), and
// the lookup alone (what writing the results page adds).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "database/database.h"
#include "database/database_writer.h"
#include "pages/page_file.h"
#include "pages/text_rules.h"
#include "search/search_lists.h"
#include "search/search_page.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

using test::TempDir;

constexpr int kItems = 65536;

// 65,536 titles and 65,536 keywords, each keyword with three postings.
std::string FullSizeDatabase() {
  DatabaseContent c;
  std::vector<std::string> titles;
  for (int v = 1; v < kItems; ++v) titles.push_back("Title of article " + std::to_string(v));
  c.titlesBlock = TitlesBlock("Title of article 0", titles);
  std::vector<std::string> keywords;
  for (int k = 0; k < kItems - 2; ++k) {
    keywords.push_back("keyword" + std::to_string(k));
    const auto a = static_cast<std::uint16_t>(k % (kItems - 1));
    c.postings.push_back({a, static_cast<std::uint16_t>((a * 7) % (kItems - 1)), 1});
  }
  c.keywordsBlock = KeywordsBlock("", "", keywords);
  return BuildDatabase(c);
}

struct Setup {
  Setup() {
    const std::string file = folder.path() + "bench.orx";
    std::ofstream(file, std::ios::binary) << FullSizeDatabase();
    database.Open(file);
    pages = folder.path();
  }
  TempDir folder;
  Database database;
  std::string pages;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

const std::string kLateWord = "KEYWORD" + std::to_string(kItems - 3);  // the last item

void BM_ReadBlocksBaseline(benchmark::State& state) {
  Database& db = Shared().database;
  for (auto _ : state) {
    std::string titles = db.TitlesBlock();
    std::string keywords = db.KeywordsBlock();
    benchmark::DoNotOptimize(titles.data());
    benchmark::DoNotOptimize(keywords.data());
  }
}
BENCHMARK(BM_ReadBlocksBaseline)->Unit(benchmark::kMillisecond);

void BM_LoadSearchLists(benchmark::State& state) {
  Database& db = Shared().database;
  for (auto _ : state) {
    SearchLists lists;
    LoadSearchLists(db, lists);
    if (lists.Titles.Count() != kItems || lists.Keywords.Count() != kItems)
      state.SkipWithError("unexpected item count");
    benchmark::DoNotOptimize(lists);
  }
}
BENCHMARK(BM_LoadSearchLists)->Unit(benchmark::kMillisecond);

void BM_LookUpKeywordLate(benchmark::State& state) {
  Setup& s = Shared();
  SearchLists lists;
  LoadSearchLists(s.database, lists);
  std::vector<SearchHit> hits;
  for (auto _ : state) {
    if (!LookUpKeyword(s.database, lists, LowerCase(kLateWord), hits) || hits.size() != 3)
      state.SkipWithError("late word not found");
    benchmark::DoNotOptimize(hits.data());
  }
}
BENCHMARK(BM_LookUpKeywordLate)->Unit(benchmark::kMicrosecond);

void BM_RunKeywordSearchLate(benchmark::State& state) {
  Setup& s = Shared();
  SearchLists lists;
  LoadSearchLists(s.database, lists);
  NullBrowser web;
  PageContext context{s.database, s.pages, web, ""};
  for (auto _ : state) RunKeywordSearch(context, lists, kLateWord);
}
BENCHMARK(BM_RunKeywordSearchLate)->Unit(benchmark::kMicrosecond);

// What writing the same results page costs on its own (file creation dominates the wall time).
void BM_WriteResultsPageBaseline(benchmark::State& state) {
  Setup& s = Shared();
  SearchLists lists;
  LoadSearchLists(s.database, lists);
  std::vector<SearchHit> hits;
  LookUpKeyword(s.database, lists, LowerCase(kLateWord), hits);
  const std::string page = ResultsPageText(LowerCase(kLateWord), HitText(hits));
  const std::string path = s.pages + "search.html";
  for (auto _ : state) WritePageFile(path, page);
}
BENCHMARK(BM_WriteResultsPageBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellumar

BENCHMARK_MAIN();
