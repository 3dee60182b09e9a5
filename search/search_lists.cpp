#include "search/search_lists.h"

namespace vellumar {

void SplitBlock(std::string_view block, StringList& list) {
  ForEachItem(block, [&list](std::string_view item) { list.Add(item); });
}

void LoadSearchLists(Database& database, SearchLists& lists) {
  if (!lists.Titles.Empty() && !lists.Keywords.Empty()) return;
  // Each block is cut at what the file holds: a truncated database loses the missing tail.
  SplitBlock(database.TitlesBlock(), lists.Titles);
  SplitBlock(database.KeywordsBlock(), lists.Keywords);
}

}  // namespace vellumar
