#pragma once
// The full-text results page, a page of the program's own in the page folder.
#include <cstdint>
#include <string>
#include <string_view>

#include "fulltext/fulltext_search.h"
#include "pages/page_names.h"

namespace vellumar {

inline constexpr std::uint32_t kResultsPerPage = 50;

// The results of `query` from rank `start` on: the query (escaped), the match count, each hit's
// title as a link to its page and its snippet, links to the previous and next 50, and "Did you
// mean" with the suggestion as a link when nothing matched. Titles are shown as text (escaped, control
// bytes dropped), so a title can neither carry markup into the page nor end it early.
std::string FullTextPageText(std::string_view query, std::uint32_t start, const FullTextResults& results);

// Shown while the index is being built (`percent` done), and where there is no index at all.
std::string FullTextPreparingPageText(std::string_view query, int percent);
std::string FullTextUnavailablePageText(std::string_view query, std::string_view reason);

}  // namespace vellumar
