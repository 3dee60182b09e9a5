/*
 * Joins the browsing history, the reader and the store. The constructor installs three callbacks,
 * and each captures this, so this object must outlive any call through them. PageShown records
 * article and full-text visits. HandleAddress catches memory-page addresses, removes a bookmark or
 * clears the history when the request carries key_, and then has ShowAddress write and navigate to
 * the page. expected_ lets the navigation that ShowAddress raises itself pass back through
 * HandleAddress. Until Start loads the preferences, the default-constructed ones decide what
 * PageShown records.
 */
#include "app/shell/memory.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <utility>

#include "app/shell/address.h"
#include "pages/page_file.h"
#include "pages/page_folder.h"
#include "pages/page_names.h"
#include "pages/text_rules.h"
#include "search/search_lists.h"

namespace vellumar {

namespace {

// Keeping 30 days reaches back 2,592,000 seconds.
constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

// Made once per ReaderMemory: four random 32-bit words, eight hex digits each, give a 32-character
// key.
std::string RunKey() {
  std::random_device device;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string key;
  for (int i = 0; i < 4; ++i) {
    // Lowest nibble first: the word 0x1234abcd adds "dcba4321".
    for (std::uint32_t word = device(), n = 0; n < 8; ++n, word >>= 4) key += kDigits[word & 15];
  }
  return key;
}

bool IsBookmarksPage(const MemoryPageRequest& request) {
  return request.page == MemoryPageRequest::Page::Bookmarks;
}

}  // namespace

std::int64_t ReaderMemory::SystemClock() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

ReaderMemory::ReaderMemory(Reader& reader, BrowsingHistory& history, Store& store, Say say, Clock clock)
    : reader_(reader),
      history_(history),
      store_(store),
      say_(std::move(say)),
      clock_(std::move(clock)),
      key_(RunKey()) {
  history_.onVisit = [this](const HistoryEntry& entry) { PageShown(entry); };
  history_.replayMemoryPage = [this](const std::string& address) { ShowAddress(address); };
  reader_.OnOwnPage = [this](const std::string& path) { return HandleAddress(path); };
}

void ReaderMemory::Start() {
  // Loaded even from a store that cannot be written, so the preferences still apply.
  preferences_ = LoadPreferences(store_);
  // A store that keeps nothing has nothing to forget; start-up then looks as it always did.
  if (store_.Mode() != StoreMode::Writable) return;
  try {
    // Start-up does not wait for the disk: the visits go before the history is next read.
    store_.ForgetVisitsBeforeLater(clock_() - std::int64_t{preferences_.keepHistoryDays} * kSecondsPerDay);
  } catch (const StoreError& error) {
    say_(error.what());
  }
}

void ReaderMemory::ChangePreferences(const Preferences& preferences) {
  // Takes effect at once, even when saving below fails.
  preferences_ = preferences;
  try {
    SavePreferences(store_, preferences);
  } catch (const StoreError& error) {
    say_(error.what());
  }
}

DatabaseRef ReaderMemory::Database() {
  const std::string& path = reader_.DatabasePath();
  return {reader_.DatabaseIdentity(), path, ExtractFileName(path)};
}

std::string ReaderMemory::ArticleTitle(const std::string& pageName) {
  // A title that cannot be had leaves the entry with its address, which the pages show instead.
  try {
    LoadSearchLists(reader_.database(), reader_.lists());
    // The list is indexed at the page's article number plus one: a number of 12 reads entry 13.
    return std::string(reader_.lists().Titles.At(ArticleNumberOfPage(pageName) + 1LL));
  } catch (...) {
    return {};
  }
}

void ReaderMemory::PageShown(const HistoryEntry& shown) {
  if (!preferences_.rememberHistory) return;
  // The address and title are filled in below; the visit is stamped with the clock's time now.
  Entry entry{Database(), {}, {}, clock_()};
  switch (shown.kind) {
    case PageKind::Article:
      entry.address = shown.name;
      entry.title = ArticleTitle(shown.name);
      break;
    case PageKind::FullTextResults:
      // A negative first rank is clamped to 0 before the unsigned cast: -5 becomes 0.
      entry.address = FullTextAddress(shown.name, static_cast<std::uint32_t>(std::max(shown.start, 0)));
      entry.title = "Search: " + shown.name;
      break;
    default:
      // The help page, the forms and the memory pages are not pages of the database.
      return;
  }
  store_.RecordVisit(entry);
  // A failed visit is reported through TakeFault rather than thrown, so browsing goes on.
  SayFault(store_.TakeFault());
}

void ReaderMemory::SayFault(const std::string& fault) {
  // An empty fault leaves lastVisitFault_ alone, so the sequence fault A, success, fault A again
  // says A only once.
  if (fault.empty() || fault == lastVisitFault_) return;
  lastVisitFault_ = fault;
  say_(fault);
}

std::string ReaderMemory::ArticleShown() const {
  const History& list = history_.history();
  if (list.Entries().empty()) return {};
  const HistoryEntry& current = list.Entries()[list.Position()];
  return current.kind == PageKind::Article ? current.name : std::string();
}

void ReaderMemory::ToggleBookmark() {
  const std::string page = ArticleShown();
  if (page.empty()) {
    say_("Only an article can be bookmarked.");
    return;
  }
  // The title may be empty; the message then names the page address instead.
  const Entry entry{Database(), page, ArticleTitle(page), clock_()};
  try {
    if (store_.ToggleBookmark(entry))
      say_("Bookmarked: " + (entry.title.empty() ? page : entry.title));
    else
      say_("Bookmark removed");
  } catch (const StoreError& error) {
    say_(error.what());
  }
}

bool ReaderMemory::HandleAddress(const std::string& path) {
  const std::optional<MemoryPageRequest> request = ParseMemoryPageAddress(path);
  if (!request) return false;
  // The page this reader just wrote goes through to the view.
  if (!expected_.empty() && ComparablePath(path) == ComparablePath(expected_)) {
    expected_.clear();
    return false;
  }
  // Only this run's key counts, and an empty key never does.
  const bool keyed = !request->key.empty() && request->key == key_;
  try {
    // Removal applies only to the bookmarks page and clearing only to the history page; an unkeyed
    // request is just shown.
    if (IsBookmarksPage(*request) && request->remove && keyed) {
      if (store_.RemoveBookmarkById(*request->remove)) say_("Bookmark removed");
    } else if (!IsBookmarksPage(*request) && request->clear && keyed) {
      store_.ClearHistory();
      say_("History cleared");
    }
  } catch (const StoreError& error) {
    say_(error.what());
  }
  // Shown again from parts that carry no removal or clearing, so reloading the page cannot repeat
  // the action.
  ShowAddress(IsBookmarksPage(*request) ? BookmarksAddress(request->start)
                                        : HistoryAddress(request->filter, request->start));
  return true;
}

void ReaderMemory::ShowAddress(const std::string& address) {
  // An address that does not parse falls back to a default-constructed request.
  const MemoryPageRequest request = ParseMemoryPageAddress(address).value_or(MemoryPageRequest{});
  const bool bookmarks = IsBookmarksPage(request);
  const MemoryPageContext context{reader_.DatabaseIdentity(), key_};
  // The bookmarks page takes no filter.
  EntryQuery query{bookmarks ? std::string() : request.filter, request.start,
                   bookmarks ? kBookmarksPerPage : kHistoryPerPage};
  EntrySlice slice;
  // A store that cannot be read shows an empty page and says why.
  try {
    // On failure, slice stays default-constructed and the page is written empty.
    slice = bookmarks ? store_.Bookmarks(query) : store_.History(query);
  } catch (const StoreError& error) {
    say_(error.what());
  }
  const std::string text =
      bookmarks ? BookmarksPageText(query, slice, context) : HistoryPageText(query, slice, context);
  PageContext& page = reader_.context();
  const std::string name(bookmarks ? kBookmarksPageName : kHistoryPageName);
  // The folder's old files go before the new page is written into it.
  ClearPageFolder(page.PageFolder, false);
  const std::string path = page.PageFolder + name;
  WritePageFile(path, text);
  // Recorded first, so the navigation raised inside Navigate finds the page expected and passes.
  page.CurrentPage = name;
  expected_ = path;
  // The history keeps an address rebuilt from the page, filter and start only.
  history_.MemoryPageComing(bookmarks ? BookmarksAddress(request.start)
                                      : HistoryAddress(request.filter, request.start));
  page.Web.Navigate(path);
}

}  // namespace vellumar
