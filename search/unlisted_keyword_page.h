#pragma once
// The results page for typing that the keyword list does not hold (an unknown word, or several
// words): rather than leaving the previous page on screen, it says that the keyword has no results
// and offers the full-text search for the same text.
#include <string>
#include <string_view>

namespace vellumar {

// The text of the link to the full-text search for `query`: Search all articles for “query”, the
// query HTML-escaped.
std::string FullTextLinkHtml(std::string_view query);

// The keyword results page for `typed`, a text not in the keyword list: the results page of the
// lower-cased text with the no-results line (both escaped), followed by the link to the full-text
// search for the text as typed. Typing of blanks only gets no link: there is nothing to search for.
std::string UnlistedKeywordPageText(std::string_view typed);

}  // namespace vellumar
