#pragma once
// The reader's own history: what it showed, kept as requests that can be made again (an article's
// page name, the help page, the search form, a keyword's results, each with its database), with Back and
// Forward as a web browser has them. Pages are replayed through the normal road (ShowArticle,
// RunKeywordSearch...), never by showing an old file again: the light clean-up removes article files as soon
// as the next article is shown.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pages/browser.h"

namespace vellumar {

class Reader;

// MemoryPage: bookmarks.htm or history.htm, its name being the address that shows it again
// ("history.htm?q=...&start=...").
enum class PageKind { Article, Help, SearchForm, KeywordResults, FullTextResults, MemoryPage, Library };

struct HistoryEntry {
  PageKind kind = PageKind::Help;
  std::string name;   // the article's page name, the (lower-cased) keyword of a results page, or a
                      // full-text query
  int start = 0;      // the first rank shown of a full-text results page
  double scroll = 0;  // vertical scroll position, in CSS pixels, when the page was left
  // The identity of the database the page came from (database/identity.h).
  std::string database{};
};

// Same database, kind, name and first rank; the scroll position does not count.
bool SamePage(const HistoryEntry& a, const HistoryEntry& b);

// The list itself: a cursor into the pages visited, oldest first.
class History {
 public:
  // The oldest entries go beyond this many.
  static constexpr std::size_t kLimit = 500;

  // A page was shown by any road but Back and Forward: the forward part is dropped and `entry`
  // becomes the current one. Showing the current page again adds nothing.
  void Visit(HistoryEntry entry);

  bool CanGoBack() const { return position_ > 0; }
  bool CanGoForward() const { return position_ + 1 < entries_.size(); }
  // Moves the cursor one step and returns the entry it lands on. Only when CanGoBack() /
  // CanGoForward().
  const HistoryEntry& StepBack();
  const HistoryEntry& StepForward();

  // The entry shown now, or nullptr before the first page.
  HistoryEntry* Current() { return entries_.empty() ? nullptr : &entries_[position_]; }
  const std::vector<HistoryEntry>& Entries() const { return entries_; }
  std::size_t Position() const { return position_; }

 private:
  std::vector<HistoryEntry> entries_;
  std::size_t position_ = 0;
};

// The shown page's scroll position, which the view keeps; the window's web view implements it.
class PageScroll {
 public:
  virtual ~PageScroll() = default;
  // The vertical scroll position of the shown page. Throws when the page cannot be asked.
  virtual double ScrollPosition() = 0;
  // Scrolls the shown page to `y`. Throws when the page cannot be asked.
  virtual void ScrollTo(double y) = 0;
};

// Stands between the reader and the browser control, so that every navigation the reader asks for
// is seen and recorded, and carries Back and Forward out. The window builds the reader on it and
// hands it the view's events.
class BrowsingHistory : public BrowserControl {
 public:
  BrowsingHistory(BrowserControl& web, PageScroll& scroll) : web_(web), scroll_(scroll) {}

  // The reader whose pages are recorded and replayed; before its start-up.
  void Attach(Reader& reader);

  // BrowserControl: records the page the reader asks for, then passes the request on.
  void Navigate(const std::string& path) override;
  DocumentForms ReadForms() override { return web_.ReadForms(); }

  // The view's before-navigate event: runs the reader's dispatcher, then records a page of the page
  // folder that the view goes to on its own (a link to the current article from the results page).
  void BeforeNavigate(const std::string& url, bool& cancel);
  // The view has loaded `url`: a page reached by Back or Forward gets its scroll position back.
  void PageLoaded(const std::string& url);

  bool CanGoBack() const { return history_.CanGoBack(); }
  bool CanGoForward() const { return history_.CanGoForward(); }
  // Replay the previous / next page; nothing when there is none. A page of another database opens
  // that database first; when it cannot (the message says why) the cursor stays where it was. What
  // the replayed request throws passes on (as from the toolbar command that first showed the page).
  void GoBack();
  void GoForward();

  const History& history() const { return history_; }

  // The next request for bookmarks.htm or history.htm shows the page of `address`.
  void MemoryPageComing(std::string address) { runningMemoryPage_ = std::move(address); }

  // Run whenever CanGoBack() or CanGoForward() may have changed.
  std::function<void()> onChange;
  // Run with each page the reader shows that becomes a new entry (not on Back and Forward).
  std::function<void(const HistoryEntry&)> onVisit;
  // Shows the memory page of an address again (Back and Forward to bookmarks.htm or history.htm).
  std::function<void(const std::string& address)> replayMemoryPage;

 private:
  HistoryEntry EntryForPage(const std::string& name) const;
  std::string PageNameOf(const std::string& path) const;
  // Adds `entry`, from the reader's database, unless it is the page shown now.
  void Record(HistoryEntry entry);
  void SaveScroll();
  // False when the entry's database could not be opened.
  bool Replay(const HistoryEntry& entry);
  void Changed();

  BrowserControl& web_;
  PageScroll& scroll_;
  Reader* reader_ = nullptr;
  History history_;
  // What "search.html" holds: the results of this keyword, or the blank form.
  std::optional<std::string> searchResults_;
  // The keyword of the search running now, whose results page the next request for "search.html" is.
  std::optional<std::string> runningSearch_;
  // The same for "fulltext.htm": the query and first rank it holds, and those of the search running.
  struct FullTextRequest {
    std::string query;
    int start = 0;
  };
  std::optional<FullTextRequest> fullTextResults_;
  std::optional<FullTextRequest> runningFullText_;
  // The same for the memory pages: the address the page in the folder shows, and the one coming.
  std::optional<std::string> memoryPage_;
  std::optional<std::string> runningMemoryPage_;
  // Paths asked for whose before-navigate event has not been seen yet (a few, oldest first).
  std::vector<std::string> requested_;
  struct ScrollRestore {
    std::string path;
    double y;
  };
  std::optional<ScrollRestore> restore_;
};

}  // namespace vellumar
