/*
 * Builds the results page for typing the keyword list lacks: a no-results line for the lower-cased
 * text and, unless the typing is only blanks, a link to full-text search.
 */
#include "search/unlisted_keyword_page.h"

#include "pages/html_escape.h"
#include "pages/page_names.h"
#include "pages/text_rules.h"
#include "search/search_page.h"

namespace vellumar {

std::string FullTextLinkHtml(std::string_view query) {
  // The quotes are UTF-8, as every generated page declares.
  return "<a href=\"" + EscapeHtml(FullTextAddress(query, 0)) + "\">Search all articles for \xE2\x80\x9C" +
         EscapeHtml(query) + "\xE2\x80\x9D</a>";
}

std::string UnlistedKeywordPageText(std::string_view typed) {
  const std::string keyword = LowerCase(std::string(typed));
  std::string hitText = NoResultsText(EscapeHtml(keyword));
  // Only space, tab, CR and LF count as blanks here; the link keeps the typed case, while the page
  // uses the lower-cased keyword.
  if (typed.find_first_not_of(" \t\r\n") != std::string_view::npos)
    hitText += "<br><br>" + FullTextLinkHtml(typed);
  return ResultsPageText(keyword, hitText);
}

}  // namespace vellumar
