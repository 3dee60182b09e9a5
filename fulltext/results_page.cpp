/*
 * Builds the HTML text of the full-text search pages: the results of one database, the results
 * across the library, and the pages shown while the index is prepared or when search cannot be
 * used. Every page is the shared opening and head, then a heading quoting the query, then its
 * body. Result lists number their items from start + 1 and end with Previous and Next links that
 * move by kResultsPerPage. Library pages carry an "in=library" parameter, which
 * LibraryFullTextAddress appends and IsLibraryFullTextAddress looks for.
 */
#include "fulltext/results_page.h"

#include "pages/html_escape.h"
#include "pages/page_file.h"
#include "pages/page_names.h"

namespace vellumar {

namespace {

// The same head as the keyword pages, so the results look like the rest of the program's pages.
constexpr std::string_view kPageHead =
    "<link rel=\"stylesheet\" href=\"orrindex.css\" type=\"text/css\"></head>"
    "<center><h2>Vellumar</h2></center><br>";

std::string Heading(std::string_view query) {
  return "<center>Full-text search for \xE2\x80\x9C" + EscapeText(query) + "\xE2\x80\x9D</center><hr>";
}

// Only the address is escaped here; `text` goes in as given, so every caller passes it already
// escaped or as fixed wording.
std::string Link(std::string_view address, std::string_view text) {
  return "<a href=\"" + EscapeHtml(address) + "\">" + std::string(text) + "</a>";
}

std::string Page(std::string_view body) {
  std::string text;
  text += kPageOpening;
  text += kPageHead;
  text += body;
  return text;
}

}  // namespace

std::string FullTextPageText(std::string_view query, std::uint32_t start, const FullTextResults& results) {
  std::string body = Heading(query);
  // With no match there is no list or pager; a suggestion links to its own first page, start 0.
  if (results.matches == 0) {
    body += "<p>No article contains all of these words.</p>";
    if (!results.suggestion.empty())
      body += "<p>Did you mean " +
              Link(FullTextAddress(results.suggestion, 0), EscapeText(results.suggestion)) + "?</p>";
    return Page(body);
  }
  body += "<p>" + std::to_string(results.matches) +
          (results.matches == 1 ? " article matches" : " articles match");
  // A page with matches but no hits leaves out the range; start 20 with 5 hits reads "21 to 25
  // shown".
  if (!results.hits.empty())
    body +=
        ", " + std::to_string(start + 1) + " to " + std::to_string(start + results.hits.size()) + " shown";
  body += ".</p>";
  // The list's start attribute makes numbering continue from page to page instead of restarting at
  // 1.
  body += "<ol start=" + std::to_string(start + 1) + ">";
  for (const FullTextHit& hit : results.hits) {
    body += "<li>" + Link(std::to_string(hit.number) + ".htm", EscapeText(hit.title));
    body += "<br>" + WithoutControlBytes(hit.snippet) + "</li>\r";
  }
  body += "</ol>";
  std::string pager;
  // start is unsigned, so start - kResultsPerPage would wrap for a start below one page; such a
  // start goes back to 0.
  if (start > 0)
    pager += Link(FullTextAddress(query, start > kResultsPerPage ? start - kResultsPerPage : 0),
                  "Previous " + std::to_string(kResultsPerPage));
  const std::uint32_t next = start + static_cast<std::uint32_t>(results.hits.size());
  // Next appears only when matches remain after this page and the page is not empty, so a start
  // past the end offers no further link.
  if (!results.hits.empty() && next < results.matches) {
    if (!pager.empty()) pager += " &middot; ";
    pager += Link(FullTextAddress(query, next), "Next " + std::to_string(kResultsPerPage));
  }
  if (!pager.empty()) body += "<p>" + pager + "</p>";
  return Page(body);
}

std::string LibraryFullTextAddress(std::string_view query, std::uint32_t start) {
  return FullTextAddress(query, start) + "&in=library";
}

// Looks only between '?' and any '#', and matches "in=library" as one whole parameter:
// "x?q=a&in=library#top" gives "q=a" then "in=library", which matches, while "in=library2" would
// not.
bool IsLibraryFullTextAddress(std::string_view path) {
  const auto query = path.find('?');
  if (query == std::string_view::npos) return false;
  std::string_view rest = path.substr(query + 1);
  rest = rest.substr(0, rest.find('#'));
  // The value is plain ASCII: no decoding is needed to recognise it.
  while (!rest.empty()) {
    const auto end = rest.find('&');
    if (rest.substr(0, end) == "in=library") return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

// Same layout as FullTextPageText, with each hit linking to its own address and naming its
// database.
std::string LibraryFullTextPageText(std::string_view query, std::uint32_t start, std::uint32_t matches,
                                    const std::vector<LibraryPageHit>& hits,
                                    const std::vector<NotSearchedDatabase>& notSearched) {
  std::string body = Heading(query);
  if (matches == 0) {
    body += "<p>No article of the library contains all of these words.</p>";
  } else {
    body += "<p>" + std::to_string(matches) + (matches == 1 ? " article matches" : " articles match") +
            " in the library";
    if (!hits.empty())
      body += ", " + std::to_string(start + 1) + " to " + std::to_string(start + hits.size()) + " shown";
    body += ".</p>";
    body += "<ol start=" + std::to_string(start + 1) + ">";
    for (const LibraryPageHit& listed : hits) {
      body += "<li>" + Link(listed.address, EscapeText(listed.hit.title)) + " <i>(" +
              EscapeText(listed.database) + ")</i>";
      body += "<br>" + WithoutControlBytes(listed.hit.snippet) + "</li>\r";
    }
    body += "</ol>";
    std::string pager;
    if (start > 0)
      pager += Link(LibraryFullTextAddress(query, start > kResultsPerPage ? start - kResultsPerPage : 0),
                    "Previous " + std::to_string(kResultsPerPage));
    const std::uint32_t next = start + static_cast<std::uint32_t>(hits.size());
    if (!hits.empty() && next < matches) {
      if (!pager.empty()) pager += " &middot; ";
      pager += Link(LibraryFullTextAddress(query, next), "Next " + std::to_string(kResultsPerPage));
    }
    if (!pager.empty()) body += "<p>" + pager + "</p>";
  }
  // The databases left out are listed whether or not anything matched.
  if (!notSearched.empty()) {
    body += "<p>Not searched:</p><ul>";
    for (const NotSearchedDatabase& database : notSearched)
      body += "<li>" + EscapeText(database.database) + ": " + EscapeText(database.reason) + "</li>\r";
    body += "</ul>";
  }
  return Page(body);
}

// percent is printed as given; nothing here checks its range.
std::string FullTextPreparingPageText(std::string_view query, int percent) {
  return Page(Heading(query) + "<p>Full-text search is being prepared: the articles are being indexed (" +
              std::to_string(percent) + " %). Please try again in a moment.</p>");
}

std::string FullTextUnavailablePageText(std::string_view query, std::string_view reason) {
  return Page(Heading(query) + "<p>Full-text search is not available: " + EscapeText(reason) + "</p>");
}

}  // namespace vellumar
