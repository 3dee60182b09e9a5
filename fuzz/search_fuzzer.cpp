// LoadSearchLists and RunKeywordSearch over arbitrary blocks. Input: the typed keyword, a line feed,
// then the database file (its titles and keywords blocks, posting index and postings sit right
// behind the header, where mutations reach them). A posting without a title may fail with the
// list's index error and nothing else; the results page goes into the page folder only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "database/database.h"
#include "database/stream.h"
#include "fuzz/fuzz_support.h"
#include "search/search_page.h"
#include "search/string_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vellumar::fuzz::Fail;
  static const std::string root = vellumar::fuzz::SubFolder("search");
  static const std::string pages = vellumar::fuzz::SubFolder("search/HTML");
  static vellumar::NullBrowser browser;

  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string keyword = split == std::string::npos ? std::string() : input.substr(0, split);
  const std::string file = split == std::string::npos ? input : input.substr(split + 1);

  vellumar::Database database(std::make_unique<vellumar::MemoryStream>(file));
  vellumar::SearchLists lists;
  vellumar::LoadSearchLists(database, lists);
  if (lists.Titles.Empty() || lists.Keywords.Empty()) Fail("a loaded list is empty");
  const int titles = lists.Titles.Count();
  vellumar::LoadSearchLists(database, lists);  // loaded lists are not loaded again
  if (lists.Titles.Count() != titles) Fail("lists loaded twice");

  vellumar::PageContext context{database, pages, browser, std::string()};
  try {
    // Found or not, a search that meets no index error leaves a results page.
    vellumar::RunKeywordSearch(context, lists, keyword);
    if (!vellumar::FileExists(pages + "search.html")) Fail("no results page written");
  } catch (const vellumar::ListIndexError&) {
    if (!vellumar::fuzz::FolderEntries(pages).empty()) Fail("results page written despite an index error");
  }
  if (vellumar::fuzz::FolderEntries(root) != std::vector<std::string>{"HTML"})
    Fail("file written beside the page folder");
  vellumar::fuzz::EmptyFolder(pages);
  return 0;
}
