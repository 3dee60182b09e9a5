#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "pages/article_page.h"
#include "pages/page_file.h"
#include "search/search_lists.h"

namespace vellumar {

// One hit of a keyword search: the article number and its title.
struct SearchHit {
  unsigned number = 0;
  std::string title;
};

// The blank search form page.
std::string SearchPageText();
// "No results for " followed by the keyword as given.
std::string NoResultsText(std::string_view keyword);
// The hit lines of a results page: each hit adds " <a href="N.htm">TITLE</a><br>" and a CR.
// Titles are the database's own HTML and go in unchanged.
std::string HitText(const std::vector<SearchHit>& hits);
// The results page for the (lower-cased) keyword: the keyword is HTML-escaped where it is shown,
// because it is the user's typing and the page runs with scripts on; `hitText` goes in unchanged.
std::string ResultsPageText(std::string_view keyword, std::string_view hitText);

// Finds `word`, the keyword already lower-cased (LowerCase), at positions 1.. of Keywords; the first
// equal item wins. Returns false when no item matches. Otherwise fills `hits` from the keyword's
// posting entry, in file order (Database::PostingArticles: an inverted range holds no postings, one
// that runs past the end of the file gives the postings that are there). Throws ListIndexError for a
// posting whose title position does not exist.
bool LookUpKeyword(Database& database, const SearchLists& lists, std::string_view word,
                   std::vector<SearchHit>& hits);

// Loads the lists, writes PageFolder + "search.html" when it is missing, navigates to it.
// Catches nothing.
void ShowSearchPage(PageContext& context, SearchLists& lists);

// Lower-cases the keyword once, looks it up and writes the results page over "search.html", then navigates to
// it. A keyword that is not in the list gets the page of UnlistedKeywordPageText (search/
// unlisted_keyword_page.h) instead. A failed lookup (a posting without a title) writes nothing and
// navigates nowhere. Catches nothing.
void RunKeywordSearch(PageContext& context, const SearchLists& lists, const std::string& keyword);

}  // namespace vellumar
