/*
 * Renders the bookmarks and history pages and parses the addresses that request them. The store
 * supplies an EntrySlice for an EntryQuery. The page builders turn each entry into a link through
 * AppendEntry, add Pager links built by BookmarksAddress or HistoryAddress, and wrap the body with
 * Page. ParseMemoryPageAddress reads those addresses back, including the remove, clear and key
 * parameters the pages' own links carry.
 */
#include "store/memory_pages.h"

#include <algorithm>

#include "pages/address_query.h"
#include "pages/html_escape.h"
#include "pages/page_file.h"
#include "store/library_address.h"

namespace vellumar {
namespace {

// The same head as the keyword and full-text pages, so these look like the rest of the program's pages.
constexpr std::string_view kPageHead =
    "<link rel=\"stylesheet\" href=\"orrindex.css\" type=\"text/css\"></head>"
    "<center><h2>Vellumar</h2></center><br>";

// The heading is inserted as given, so callers pass text that is already HTML.
std::string Page(std::string_view heading, std::string_view body) {
  std::string text;
  text.reserve(body.size() + 512);
  text += kPageOpening;
  text += kPageHead;
  text += "<center>";
  text += heading;
  text += "</center><hr>";
  text += body;
  return text;
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string DateText(const CalendarTime& t) {
  return std::to_string(t.year) + "-" + TwoDigits(t.month) + "-" + TwoDigits(t.day);
}

std::string ClockText(const CalendarTime& t) { return TwoDigits(t.hour) + ":" + TwoDigits(t.minute); }

// Only an address inside the page folder becomes a link: an imported entry could hold a script or
// web address, and nothing but the user's own click on a web link may leave the reader.
bool IsPageAddress(std::string_view address) {
  if (address.empty() || address.front() == '/' || address.front() == '.') return false;
  return std::none_of(address.begin(), address.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return c == ':' || c == '\\' || byte < 0x20 || byte == 0x7f;
  });
}

// An empty name falls back to the identity; likewise an empty title, after control bytes are
// stripped, falls back to the address.
std::string DatabaseName(const DatabaseRef& database) {
  return PageText(database.name.empty() ? database.identity : database.name);
}

std::string TitleText(const Entry& entry) {
  const std::string title = PageText(entry.title);
  return title.empty() ? PageText(entry.address) : title;
}

// The entry's title as a link to it: straight to the page when it belongs to the database shown,
// through the library (which opens its database first) when it belongs to another.
void AppendEntry(std::string& out, const Entry& entry, const MemoryPageContext& context) {
  const bool here = entry.database.identity == context.currentIdentity;
  // An address outside the page folder, or an entry of another database with a malformed identity,
  // is shown as plain text with no link.
  if (IsPageAddress(entry.address) && (here || WellFormedIdentity(entry.database.identity))) {
    out += "<a href=\"";
    out += EscapeHtml(here ? entry.address : LibraryOpenAddress(entry.database.identity, entry.address));
    out += "\">";
    out += TitleText(entry);
    out += "</a>";
  } else {
    out += TitleText(entry);
  }
}

// Any non-digit makes the whole value 0, and the result is clamped to most after each digit: 12a
// gives 0, and 123 with most 100 gives 100. Empty gives 0.
std::size_t ReadCount(std::string_view digits, std::size_t most) {
  std::size_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = std::min(most, n * 10 + static_cast<std::size_t>(c - '0'));
  }
  return n;
}

// Links to the slices before and after the one shown, when there are any.
template <typename AddressOf>
std::string Pager(std::size_t start, const EntrySlice& slice, std::size_t perPage, std::string_view newerText,
                  std::string_view olderText, AddressOf addressOf) {
  std::string pager;
  if (start > 0) {
    // The newer link steps back one page, clamped at 0: start 30 with 20 per page goes to 10, and
    // start 20 goes to 0.
    const std::size_t newer = start > perPage ? start - perPage : 0;
    pager += "<a href=\"" + EscapeHtml(addressOf(newer)) + "\">" + std::string(newerText) + "</a>";
  }
  // The older link starts after what is shown: start 0 with 20 shown of 45 links to 20, and none
  // appears once next reaches the total.
  const std::size_t next = start + slice.entries.size();
  if (next < slice.total) {
    if (!pager.empty()) pager += " &middot; ";
    pager += "<a href=\"" + EscapeHtml(addressOf(next)) + "\">" + std::string(olderText) + "</a>";
  }
  return pager.empty() ? pager : "<p>" + pager + "</p>";
}

}  // namespace

std::string PageText(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Tab, CR and LF become spaces, other control bytes and 0x7f are dropped, and the rest is
    // HTML-escaped.
    if (c == '\t' || c == '\r' || c == '\n')
      kept += ' ';
    else if (byte >= 0x20 && byte != 0x7f)
      kept += c;
  }
  return EscapeHtml(kept);
}

std::string HistoryAddress(std::string_view filter, std::size_t start) {
  std::string address(kHistoryPageName);
  address += "?q=" + PercentEncode(filter);
  // The q parameter is always present, even when empty; start is added only past the first page.
  // BookmarksAddress below has no query at all for the first page.
  if (start > 0) address += "&start=" + std::to_string(start);
  return address;
}

std::string BookmarksAddress(std::size_t start) {
  return std::string(kBookmarksPageName) + (start > 0 ? "?start=" + std::to_string(start) : "");
}

std::string BookmarksPageText(const EntryQuery& query, const EntrySlice& slice,
                              const MemoryPageContext& context) {
  // The way to the other databases, whose bookmarks are listed here too.
  const std::string libraryLink = "<p><a href=\"" + std::string(kLibraryPageName) +
                                  "\">The library</a>: every database opened so far.</p>";
  std::string body;
  if (slice.total == 0) {
    body = "<p>No bookmarks yet. Press Ctrl+D on an article to bookmark it.</p>" + libraryLink;
    return Page("Bookmarks", body);
  }
  body.reserve(slice.entries.size() * 200 + 512);
  body += "<p>" + std::to_string(slice.total) + (slice.total == 1 ? " bookmark" : " bookmarks") +
          ", the newest first.</p><ul>";
  // The removal link carries the run's key and ends in remove=, to which each bookmark's id is
  // appended. The ampersand is written as &amp; because it sits inside an href.
  const std::string removeLink =
      std::string(kBookmarksPageName) + "?key=" + PercentEncode(context.key) + "&amp;remove=";
  for (const StoredEntry& bookmark : slice.entries) {
    body += "<li>";
    AppendEntry(body, bookmark.entry, context);
    body += " &middot; ";
    body += DatabaseName(bookmark.entry.database);
    body += " &middot; ";
    body += DateText(context.calendar(bookmark.entry.time));
    body += " &middot; <a href=\"";
    body += removeLink;
    body += std::to_string(bookmark.id);
    body += "\">Remove</a></li>\r";
  }
  body += "</ul>";
  body += Pager(query.start, slice, kBookmarksPerPage, "Newer bookmarks", "Older bookmarks",
                [](std::size_t start) { return BookmarksAddress(start); });
  body += libraryLink;
  return Page("Bookmarks", body);
}

std::string HistoryPageText(const EntryQuery& query, const EntrySlice& slice,
                            const MemoryPageContext& context) {
  std::string body;
  body.reserve(slice.entries.size() * 160 + 1024);
  body += "<form action=\"";
  body += kHistoryPageName;
  body += "\" method=get><input type=text name=q value=\"";
  body += PageText(query.filter);
  body += "\"><input type=submit value=\"Filter\"></form>";
  if (!query.filter.empty()) {
    body += "<p>" + std::to_string(slice.total) + (slice.total == 1 ? " page" : " pages") +
            " whose title holds \xE2\x80\x9C" + PageText(query.filter) + "\xE2\x80\x9D. <a href=\"" +
            std::string(kHistoryPageName) + "\">All pages</a></p>";
  }
  if (slice.entries.empty()) {
    // With a filter, the count line above already reports zero, so no further message is added.
    body += query.filter.empty() ? "<p>No pages in the history.</p>" : "";
    return Page("History", body);
  }

  std::string day;
  for (const StoredEntry& visit : slice.entries) {
    const CalendarTime when = context.calendar(visit.entry.time);
    std::string date = DateText(when);
    // Entries come newest first, so a new date heading opens whenever the date text differs from
    // the previous entry's.
    if (date != day) {
      if (!day.empty()) body += "</ul>";
      body += "<h3>" + date + "</h3><ul>";
      day = std::move(date);
    }
    body += "<li>" + ClockText(when) + " ";
    AppendEntry(body, visit.entry, context);
    // The database name is shown only for visits of other databases.
    if (visit.entry.database.identity != context.currentIdentity)
      body += " &middot; " + DatabaseName(visit.entry.database);
    body += "</li>\r";
  }
  body += "</ul>";

  body += Pager(query.start, slice, kHistoryPerPage, "Newer pages", "Older pages",
                [&](std::size_t start) { return HistoryAddress(query.filter, start); });
  body += "<p><a href=\"";
  body += kHistoryPageName;
  // Clearing needs clear=1 together with the run's key.
  body += "?clear=1&amp;key=" + PercentEncode(context.key) + "\">Clear history</a></p>";
  return Page("History", body);
}

std::optional<MemoryPageRequest> ParseMemoryPageAddress(std::string_view path) {
  // Only the page folder's own files: a web address never reaches the store.
  const std::optional<LocalAddress> address = SplitLocalAddress(path);
  if (!address) return std::nullopt;
  MemoryPageRequest request;
  if (IsPageName(address->name, kBookmarksPageName))
    request.page = MemoryPageRequest::Page::Bookmarks;
  else if (IsPageName(address->name, kHistoryPageName))
    request.page = MemoryPageRequest::Page::History;
  else
    return std::nullopt;

  // For a repeated key the last one wins. clear counts only when its value is exactly 1. A remove
  // id of 0, or one that does not parse, is ignored, and a start that does not parse becomes 0.
  for (const auto& [key, value] : QueryPairs(address->query)) {
    if (key == "q") {
      request.filter = FormDecode(value);
    } else if (key == "start") {
      request.start = ReadCount(value, kMaxHistoryStart);
    } else if (key == "clear") {
      request.clear = value == "1";
    } else if (key == "remove") {
      const std::size_t id = ReadCount(value, kMaxBookmarkId);
      if (id > 0) request.remove = static_cast<std::int64_t>(id);
    } else if (key == "key") {
      request.key = FormDecode(value);
    }
  }
  return request;
}

}  // namespace vellumar
