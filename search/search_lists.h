#pragma once
#include <string_view>

#include "database/database.h"
#include "search/string_list.h"

namespace vellumar {

struct SearchLists {
  StringList Titles;    // position v + 1: title of article v
  StringList Keywords;  // position i >= 1: keyword of posting entry i - 2
};

// Appends the items of `block`, split at every kItemSeparator (n separators give n + 1 items).
void SplitBlock(std::string_view block, StringList& list);

// Reads and appends both blocks when either list is empty; otherwise returns at once.
// Catches nothing: a failure part-way keeps what was appended.
void LoadSearchLists(Database& database, SearchLists& lists);

}  // namespace vellumar
