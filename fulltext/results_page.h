#pragma once
// The full-text results page, a page of the program's own in the page folder.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fulltext/fulltext_search.h"
#include "pages/page_names.h"

namespace vellumar {

inline constexpr std::uint32_t kResultsPerPage = 50;

// The results of `query` from rank `start` on: the query (escaped), the match count, each hit's
// title as a link to its page and its snippet, links to the previous and next 50, and "Did you
// mean" with the suggestion as a link when nothing matched. Titles are shown as text (escaped, control
// bytes dropped), so a title can neither carry markup into the page nor end it early.
std::string FullTextPageText(std::string_view query, std::uint32_t start, const FullTextResults& results);

// A hit of a search over several databases, as the page lists it.
struct LibraryPageHit {
  FullTextHit hit;
  std::string address;   // of its page: the hit's own page, or the library's address that opens it
  std::string database;  // the name of the database it is of
};

// A database that the search did not cover, and why ("its index is being prepared (40 %)").
struct NotSearchedDatabase {
  std::string database;
  std::string reason;
};

// The address of a search over every database of the library: FullTextAddress with "&in=library".
std::string LibraryFullTextAddress(std::string_view query, std::uint32_t start);
// True when the query of `path` (a local path or address) asks for every database: an "in=library"
// parameter.
bool IsLibraryFullTextAddress(std::string_view path);

// The results of `query` over every database: as FullTextPageText, each hit followed by the name of
// its database, the pager and "Did you mean" within the library's search, and a closing line naming
// the databases not searched and why.
std::string LibraryFullTextPageText(std::string_view query, std::uint32_t start, std::uint32_t matches,
                                    const std::vector<LibraryPageHit>& hits,
                                    const std::vector<NotSearchedDatabase>& notSearched);

// Shown while the index is being built (`percent` done), and where there is no index at all.
std::string FullTextPreparingPageText(std::string_view query, int percent);
std::string FullTextUnavailablePageText(std::string_view query, std::string_view reason);

}  // namespace vellumar
