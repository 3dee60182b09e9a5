#pragma once
// The program's pages of the reader's memory: bookmarks.htm and history.htm, written into the page
// folder like the full-text results page, and the addresses their links and forms lead to.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"
#include "store/store_platform.h"

namespace vellumar {

inline constexpr std::string_view kBookmarksPageName = "bookmarks.htm";
inline constexpr std::string_view kHistoryPageName = "history.htm";
inline constexpr std::size_t kHistoryPerPage = 200;
inline constexpr std::size_t kBookmarksPerPage = 200;

struct MemoryPageContext {
  // Entries of the database with this identity link to their page; those of another are shown with
  // that database's name and link to LibraryOpenAddress, which opens their database first.
  std::string currentIdentity;
  // The key this run puts into its removal and clearing links, so that a link in an article cannot
  // remove or clear anything: the dispatcher acts only on a request carrying it.
  std::string key;
  // How a time is shown (the local time zone; tests give a fixed one).
  std::function<CalendarTime(std::int64_t)> calendar = LocalCalendarTime;
};

// bookmarks.htm: `slice` of the bookmarks asked for by `query` (newest first, as the store lists
// them), each a link to its article with its database and date and a link that removes it, with links
// to newer and older slices of kBookmarksPerPage. Every title and name is escaped; NUL and control
// bytes in them are dropped, so no title can end or script the page.
std::string BookmarksPageText(const EntryQuery& query, const EntrySlice& slice,
                              const MemoryPageContext& context);

// history.htm: `slice` of the history asked for by `query` (its visits newest first), grouped by
// day, with the filter form, links to newer and older slices of kHistoryPerPage, and "Clear history".
std::string HistoryPageText(const EntryQuery& query, const EntrySlice& slice,
                            const MemoryPageContext& context);

// What an address of these pages asks for.
struct MemoryPageRequest {
  enum class Page { Bookmarks, History };
  Page page = Page::Bookmarks;
  std::string filter;                  // history: the filter field's text, percent-decoded ('+' is a space)
  std::size_t start = 0;               // history: the slice's first visit, at most kMaxHistoryStart
  bool clear = false;                  // history: clear it (only with the run's key)
  std::optional<std::int64_t> remove;  // bookmarks: the bookmark to remove (only with the run's key)
  std::string key;
};

inline constexpr std::size_t kMaxHistoryStart = 100000000;
inline constexpr std::size_t kMaxBookmarkId = 1000000000000000;

// The request in `path` (a local path or address as the browser reports it): its file name is
// bookmarks.htm or history.htm (any case), with or without a query. Anything else, a web address
// included, is no request.
std::optional<MemoryPageRequest> ParseMemoryPageAddress(std::string_view path);

// The address of a slice of the history or the bookmarks, as the pages link to it.
std::string HistoryAddress(std::string_view filter, std::size_t start);
std::string BookmarksAddress(std::size_t start);

// A title or name as it goes into a page: NUL and control bytes dropped (tab, CR and LF become a
// space), then escaped.
std::string PageText(std::string_view text);

}  // namespace vellumar
