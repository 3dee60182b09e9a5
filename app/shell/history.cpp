#include "app/shell/history.h"

#include <algorithm>
#include <utility>

#include "app/shell/address.h"
#include "app/shell/reader.h"
#include "database/stream.h"
#include "pages/help_page.h"
#include "pages/page_names.h"
#include "pages/text_rules.h"
#include "search/search_page.h"
#include "store/library_address.h"
#include "store/memory_pages.h"

namespace vellumar {

namespace {

const std::string kHelpPage(kHelpPageName);
const std::string kSearchPage(kSearchPageName);
const std::string kFullTextPage(kFullTextPageName);
const std::string kLibraryPage(kLibraryPageName);
// Requests whose event never comes (a load the view dropped for a newer one) must not pile up.
constexpr std::size_t kRequestsKept = 16;

// The file a memory page's address is written to: its part before the query.
std::string MemoryPageFileName(const std::string& address) { return address.substr(0, address.find('?')); }

}  // namespace

bool SamePage(const HistoryEntry& a, const HistoryEntry& b) {
  return a.database == b.database && a.kind == b.kind && a.name == b.name && a.start == b.start;
}

void History::Visit(HistoryEntry entry) {
  if (!entries_.empty()) {
    if (SamePage(entries_[position_], entry)) return;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position_) + 1, entries_.end());
  }
  entries_.push_back(std::move(entry));
  if (entries_.size() > kLimit) entries_.erase(entries_.begin());
  position_ = entries_.size() - 1;
}

const HistoryEntry& History::StepBack() { return entries_[--position_]; }

const HistoryEntry& History::StepForward() { return entries_[++position_]; }

void BrowsingHistory::Attach(Reader& reader) {
  reader_ = &reader;
  reader.OnKeywordSearch = [this](const std::string& keyword) { runningSearch_ = LowerCase(keyword); };
  reader.OnFullTextSearch = [this](const std::string& query, int start) {
    runningFullText_ = FullTextRequest{query, start};
  };
  // What the old page folder's search.html and fulltext.htm held says nothing about the new one's.
  reader.OnDatabaseSwitched = [this] {
    searchResults_.reset();
    fullTextResults_.reset();
    restore_.reset();
  };
}

std::string BrowsingHistory::PageNameOf(const std::string& path) const {
  if (reader_ == nullptr) return {};
  const std::string folder = ComparablePath(reader_->PageFolder());
  const std::string place = ComparablePath(path);
  if (folder.empty() || place.size() <= folder.size() || place.compare(0, folder.size(), folder) != 0)
    return {};
  std::string name = place.substr(folder.size());
  // A sub-folder, or a jump within a page: not a page of its own.
  if (name.find_first_of("/\\?#") != std::string::npos) return {};
  return name;
}

HistoryEntry BrowsingHistory::EntryForPage(const std::string& name) const {
  if (name == kHelpPage) return {PageKind::Help, {}};
  if (name == kLibraryPageName) return {PageKind::Library, {}};
  if (name == kSearchPage) {
    if (searchResults_) return {PageKind::KeywordResults, *searchResults_};
    return {PageKind::SearchForm, {}};
  }
  if (name == kFullTextPage && fullTextResults_)
    return {PageKind::FullTextResults, fullTextResults_->query, fullTextResults_->start};
  if (memoryPage_ && (name == kBookmarksPageName || name == kHistoryPageName))
    return {PageKind::MemoryPage, *memoryPage_};
  return {PageKind::Article, name};
}

void BrowsingHistory::SaveScroll() {
  HistoryEntry* current = history_.Current();
  if (current == nullptr) return;
  // A page that cannot be asked (still loading, or gone) keeps what was known of it.
  try {
    current->scroll = scroll_.ScrollPosition();
  } catch (...) {
  }
}

void BrowsingHistory::Record(HistoryEntry entry) {
  if (reader_ != nullptr) entry.database = reader_->DatabaseIdentity();
  const HistoryEntry* current = history_.Current();
  if (current != nullptr && SamePage(*current, entry)) return;
  SaveScroll();
  history_.Visit(entry);
  Changed();
  if (onVisit) onVisit(entry);
}

void BrowsingHistory::Navigate(const std::string& path) {
  const std::string name = PageNameOf(path);
  if (!name.empty()) {
    if (name == kSearchPage && runningSearch_) {
      searchResults_ = runningSearch_;
      runningSearch_.reset();
    }
    if (name == kFullTextPage && runningFullText_) {
      fullTextResults_ = runningFullText_;
      runningFullText_.reset();
    }
    if ((name == kBookmarksPageName || name == kHistoryPageName) && runningMemoryPage_) {
      memoryPage_ = runningMemoryPage_;
      runningMemoryPage_.reset();
    }
    Record(EntryForPage(name));
  }
  requested_.push_back(path);
  if (requested_.size() > kRequestsKept) requested_.erase(requested_.begin());
  web_.Navigate(path);
}

void BrowsingHistory::BeforeNavigate(const std::string& url, bool& cancel) {
  runningSearch_.reset();
  reader_->WebBeforeNavigate2(url, cancel);
  // A keyword that finds nothing writes no page and asks for none.
  runningSearch_.reset();
  if (cancel) return;
  const std::string path = LocalPathFromUrl(url);
  const auto asked = std::find_if(requested_.begin(), requested_.end(), [&](const std::string& request) {
    return ComparablePath(request) == ComparablePath(path);
  });
  if (asked != requested_.end()) {
    // The reader's own request, recorded when it was made; older requests were dropped by the view.
    requested_.erase(requested_.begin(), asked + 1);
    return;
  }
  const std::string name = PageNameOf(path);
  if (!name.empty()) Record(EntryForPage(name));
}

void BrowsingHistory::PageLoaded(const std::string& url) {
  if (!restore_ || ComparablePath(LocalPathFromUrl(url)) != ComparablePath(restore_->path)) return;
  const double y = restore_->y;
  restore_.reset();
  // The page is on screen either way; a position that cannot be set is no failure of the user's.
  try {
    scroll_.ScrollTo(y);
  } catch (...) {
  }
}

void BrowsingHistory::GoBack() {
  if (!history_.CanGoBack()) return;
  SaveScroll();
  const HistoryEntry entry = history_.StepBack();
  Changed();
  if (!Replay(entry)) {
    history_.StepForward();
    Changed();
  }
}

void BrowsingHistory::GoForward() {
  if (!history_.CanGoForward()) return;
  SaveScroll();
  const HistoryEntry entry = history_.StepForward();
  Changed();
  if (!Replay(entry)) {
    history_.StepBack();
    Changed();
  }
}

bool BrowsingHistory::Replay(const HistoryEntry& entry) {
  // A page of another database is made by that database, in its page folder.
  if (!entry.database.empty() && !reader_->SwitchToKnownDatabase(entry.database)) return false;
  PageContext& context = reader_->context();
  const std::string& folder = reader_->PageFolder();
  restore_.reset();
  if (entry.scroll > 0) {
    const std::string name = entry.kind == PageKind::Article           ? entry.name
                             : entry.kind == PageKind::Help            ? kHelpPage
                             : entry.kind == PageKind::FullTextResults ? kFullTextPage
                             : entry.kind == PageKind::MemoryPage      ? MemoryPageFileName(entry.name)
                             : entry.kind == PageKind::Library         ? kLibraryPage
                                                                       : kSearchPage;
    restore_ = ScrollRestore{folder + name, entry.scroll};
  }
  switch (entry.kind) {
    case PageKind::Article:
      ShowArticle(context, entry.name);
      break;
    case PageKind::Help:
      ShowHelpPage(context);
      break;
    case PageKind::SearchForm:
      // The search command shows whatever "search.html" holds; the blank form comes back only when
      // the file is written anew.
      searchResults_.reset();
      DeleteFile(folder + kSearchPage);
      ShowSearchPage(context, reader_->lists());
      break;
    case PageKind::KeywordResults:
      runningSearch_ = entry.name;
      RunKeywordSearch(context, reader_->lists(), entry.name);
      runningSearch_.reset();
      break;
    case PageKind::FullTextResults:
      // The query runs again, on the index as it is now.
      reader_->ShowFullTextResults(entry.name, entry.start);
      break;
    case PageKind::MemoryPage:
      // Made again from the store as it is now.
      if (replayMemoryPage) replayMemoryPage(entry.name);
      break;
    case PageKind::Library:
      reader_->ShowLibrary();
      break;
  }
  return true;
}

void BrowsingHistory::Changed() {
  if (onChange) onChange();
}

}  // namespace vellumar
