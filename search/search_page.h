#pragma once
#include <string>
#include <vector>

#include "pages/article_page.h"
#include "search/search_lists.h"

namespace vellumar {

// One hit of a keyword search: the article number and its title.
struct SearchHit {
  unsigned number = 0;
  std::string title;
};

// The blank search form page.
std::string SearchPageText();
// Escapes & < > " ' for use inside HTML text and attribute values.
std::string EscapeHtml(std::string_view text);

// Finds the lower-cased keyword at positions 1.. of Keywords. Returns false when no item matches.
// Otherwise fills `hits` from the keyword's posting range. Throws ListIndexError for a posting
// whose title position does not exist.
bool LookUpKeyword(Database& database, const SearchLists& lists, const std::string& keyword,
                   std::vector<SearchHit>& hits);

// Loads the lists, writes PageFolder + "search.html" when it is missing, navigates to it.
void ShowSearchPage(PageContext& context, SearchLists& lists);

// Looks the keyword up and writes the results page over "search.html", then navigates to it.
// A keyword that is not in the list writes nothing and navigates nowhere. Catches nothing.
void RunKeywordSearch(PageContext& context, const SearchLists& lists, const std::string& keyword);

}  // namespace vellumar
