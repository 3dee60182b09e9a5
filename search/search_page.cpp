#include "search/search_page.h"

#include <cstdint>

#include "database/stream.h"
#include "pages/html_escape.h"
#include "pages/page_file.h"
#include "pages/page_names.h"
#include "pages/text_rules.h"
#include "search/unlisted_keyword_page.h"

namespace vellumar {

namespace {

constexpr std::string_view kPageHead =
    "<link rel=\"stylesheet\" href=\"orrindex.css\" type=\"text/css\"></head>"
    "<center><h2>Vellumar</h2></center><br>";
constexpr std::string_view kEnterKeyword = "<center>Enter a keyword without accents.</center>";
constexpr std::string_view kSearchForm =
    "<center><form action=command_find method=post><input type=text name=search_keyword>"
    "<input type=submit name=search_submit value=\"Go\"></form></center>";
constexpr std::string_view kSearchHint =
    "<br><br>The search is performed in document title and document keywords. "
    "Please enter a single keyword without spaces and without accents.";
constexpr std::string_view kResultsFormBeforeKeyword =
    "<center><form action=command_find><input type=text name=search_keyword value=\"";
constexpr std::string_view kResultsFormAfterKeyword =
    "\"><input type=submit name=search_submit value=\"Go\"></form></center>";

std::string SearchPagePath(const PageContext& context) {
  return context.PageFolder + std::string(kSearchPageName);
}

}  // namespace

std::string SearchPageText() {
  std::string text;
  text += kPageOpening;
  text += kPageHead;
  text += kSearchForm;
  text += kEnterKeyword;
  text += kSearchHint;
  return text;
}

std::string NoResultsText(std::string_view keyword) { return "No results for " + std::string(keyword); }

std::string HitText(const std::vector<SearchHit>& hits) {
  // Appending gives the same text as re-formatting the whole hit text once per hit, in linear time.
  std::string text;
  for (const SearchHit& hit : hits) {
    text += " <a href=\"";
    text += std::to_string(hit.number);
    text += ".htm\">";
    text += hit.title;
    text += "</a><br>\r";
  }
  return text;
}

std::string ResultsPageText(std::string_view keyword, std::string_view hitText) {
  const std::string shownKeyword = EscapeHtml(keyword);
  std::string text;
  text += kPageOpening;
  text += kPageHead;
  text += kResultsFormBeforeKeyword;
  text += shownKeyword;
  text += kResultsFormAfterKeyword;
  text += kEnterKeyword;
  text += "<hr><ol>";
  if (hitText.empty())
    text += NoResultsText(shownKeyword);
  else
    text += hitText;
  text += "</ol>";
  return text;
}

bool LookUpKeyword(Database& database, const SearchLists& lists, std::string_view word,
                   std::vector<SearchHit>& hits) {
  hits.clear();
  // Position 0 is never compared; the first equal item from position 1 on wins.
  const int item = lists.Keywords.Find(word, 1);
  if (item < 0) return false;
  // Item 1 owns no posting entry: its "entry" -1 starts with the four bytes just before the table.
  for (const std::uint16_t article : database.PostingArticles(PostingEntryOfKeywordItem(item)))
    hits.push_back(SearchHit{article, std::string(lists.Titles.At(TitleItemOfArticle(article)))});
  return true;
}

void ShowSearchPage(PageContext& context, SearchLists& lists) {
  LoadSearchLists(context.database, lists);
  const std::string path = SearchPagePath(context);
  // An existing file is left alone: after a search it holds the last results page.
  if (!FileExists(path)) WritePageFile(path, SearchPageText());
  context.Web.Navigate(path);
}

void RunKeywordSearch(PageContext& context, const SearchLists& lists, const std::string& keyword) {
  const std::string word = LowerCase(keyword);
  std::vector<SearchHit> hits;
  const std::string path = SearchPagePath(context);
  if (LookUpKeyword(context.database, lists, word, hits)) {
    WritePageFile(path, ResultsPageText(word, HitText(hits)));
  } else {
    // Leaving the previous page on screen would read as a wrong answer.
    WritePageFile(path, UnlistedKeywordPageText(keyword));
  }
  context.Web.Navigate(path);
}

}  // namespace vellumar
