// Full-text queries on arbitrary text against an index of the full-text tests' small encyclopedia,
// built once: query parsing (phrases, prefixes, +/- words, boolean words, spelling correction),
// ranking, paging, snippets and the results page. Xapian is a system library without coverage
// instrumentation, so the mutator is guided by the project's code and this target's dictionary.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fulltext/fulltext_search.h"
#include "fulltext/index_build.h"
#include "fulltext/results_page.h"
#include "fuzz/fuzz_support.h"
#include "pages/text_rules.h"
#include "tests/fulltext/fulltext_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using vellumar::fuzz::Fail;

const vellumar::test::Fixture& Encyclopedia() {
  static const vellumar::test::Fixture fixture = vellumar::test::FullTextEncyclopedia();
  return fixture;
}

std::unique_ptr<vellumar::FullTextIndex> BuildOnce() {
  const std::string folder = vellumar::fuzz::SubFolder("fulltext");
  vellumar::test::WriteFileBytes(folder + "db.orx", Encyclopedia().Bytes());
  if (!vellumar::BuildIndex(folder + "db.orx", folder + "index").complete) Fail("index not built");
  return std::make_unique<vellumar::FullTextIndex>(folder + "index");
}

// The snippet is the article's text, escaped, with only the match markers as markup.
void CheckSnippet(std::string snippet) {
  for (const std::string_view marker : {"<b>", "</b>"})
    for (std::size_t at; (at = snippet.find(marker)) != std::string::npos;) snippet.erase(at, marker.size());
  if (snippet.find('<') != std::string::npos) Fail("markup in a snippet: " + snippet);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::unique_ptr<vellumar::FullTextIndex> index = BuildOnce();
  const std::string_view query(reinterpret_cast<const char*>(data), size);

  // Six articles: the first page holds every match, so the count is exact and paging is a slice.
  const vellumar::FullTextResults all = index->Search(query, 0, vellumar::kResultsPerPage);
  if (all.matches != all.hits.size()) Fail("match count differs from the hits");
  if (all.matches != 0 && !all.suggestion.empty()) Fail("a suggestion despite matches");
  for (const vellumar::FullTextHit& hit : all.hits) {
    const auto title = Encyclopedia().titles.find(hit.number);
    if (!vellumar::IsIndexedArticle(hit.number) || title == Encyclopedia().titles.end() ||
        title->second != hit.title)
      Fail("a hit that is no indexed article: " + std::to_string(hit.number));
    CheckSnippet(hit.snippet);
  }
  const vellumar::FullTextResults page = index->Search(query, 2, 2);
  const std::size_t from = std::min<std::size_t>(2, all.hits.size());
  const std::size_t to = std::min<std::size_t>(4, all.hits.size());
  if (page.hits.size() != to - from) Fail("a page of the wrong length");
  for (std::size_t i = from; i < to; ++i)
    if (page.hits[i - from].number != all.hits[i].number) Fail("paging reordered the hits");

  // The query comes back escaped: no script can enter the results page through it.
  const std::string text = vellumar::FullTextPageText(query, 0, all);
  if (vellumar::LowerCase(text).find("<script") != std::string::npos) Fail("a script on the results page");
  return 0;
}
