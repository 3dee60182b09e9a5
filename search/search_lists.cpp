#include "search/search_lists.h"

#include <cstdint>

namespace vellumar {

namespace {
constexpr char kSeparator = '\x60';
}

void SplitBlock(std::string_view block, StringList& list) {
  std::size_t itemStart = 0;
  for (std::size_t at; (at = block.find(kSeparator, itemStart)) != std::string_view::npos; itemStart = at + 1)
    list.Add(block.substr(itemStart, at - itemStart));
  // The last item runs to the end of the block, so n separators always give n + 1 items.
  list.Add(block.substr(itemStart));
}

void LoadSearchLists(Database& database, SearchLists& lists) {
  if (!lists.Titles.Empty() && !lists.Keywords.Empty()) return;
  const Header& header = database.header();
  // ReadBytes caps each block at what the file holds: a truncated database loses the missing tail.
  const std::string titles = database.ReadBytes(kTitlesPosition, header.TitlesSize);
  SplitBlock(titles, lists.Titles);
  const std::uint32_t keywordsPosition = kTitlesPosition + header.TitlesSize;  // wraps like the file format
  const std::string keywords = database.ReadBytes(keywordsPosition, header.KeywordsSize);
  SplitBlock(keywords, lists.Keywords);
}

}  // namespace vellumar
