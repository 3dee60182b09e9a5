#pragma once
// The reader's long memory beside its Back and Forward: every page shown goes into the store's
// history, Ctrl+D bookmarks the article shown, and bookmarks.htm and history.htm are written into the
// page folder and shown like the full-text results page. The window only forwards the commands and
// shows the lines this class says in the bottom panel.
#include <cstdint>
#include <functional>
#include <string>

#include "app/shell/history.h"
#include "app/shell/reader.h"
#include "store/memory_pages.h"
#include "store/preferences.h"
#include "store/store.h"

namespace vellumar {

class ReaderMemory {
 public:
  using Say = std::function<void(const std::string& line)>;
  using Clock = std::function<std::int64_t()>;

  // Wires itself into `history` (each page shown, Back and Forward to the memory pages) and into
  // `reader`'s dispatcher (the pages' own addresses). `say` puts a line in the bottom panel.
  ReaderMemory(Reader& reader, BrowsingHistory& history, Store& store, Say say, Clock clock = SystemClock);

  // Reads the preferences and forgets the visits older than the kept days. Never throws: a fault is
  // said.
  void Start();
  const Preferences& preferences() const { return preferences_; }
  // Keeps the preferences in the store (said when it cannot) and acts on them from now on.
  void ChangePreferences(const Preferences& preferences);

  // Says, once, what the store reported since: the check it made after opening, or a change it could
  // not save.
  void SayStoreNews() { SayFault(store_.TakeFault()); }

  // Bookmarks the article shown, or removes its bookmark, and says which; says why when it cannot.
  void ToggleBookmark();
  // Write the page of `address` into the page folder and show it. Throw FileError when it cannot be
  // written.
  void ShowBookmarks() { ShowAddress(std::string(kBookmarksPageName)); }
  void ShowHistory() { ShowAddress(std::string(kHistoryPageName)); }
  void ShowAddress(const std::string& address);

  // The dispatcher's question: true when `path` asked for a memory page (then shown, after removing
  // a bookmark or clearing the history when the request carries this run's key).
  bool HandleAddress(const std::string& path);

  // The page address shown now when it is an article's ("12.htm"), else empty: the page to start on
  // next time.
  std::string ArticleShown() const;

  static std::int64_t SystemClock();

 private:
  void PageShown(const HistoryEntry& entry);
  void SayFault(const std::string& fault);
  DatabaseRef Database();
  std::string ArticleTitle(const std::string& pageName);

  Reader& reader_;
  BrowsingHistory& history_;
  Store& store_;
  Say say_;
  Clock clock_;
  Preferences preferences_;
  // Put into the pages' clearing and removal links: a link in an article cannot know it.
  std::string key_;
  // The path the reader is navigating to itself, whose event passes.
  std::string expected_;
  // The last fault said for a visit: a store that cannot keep any says so once, not on every page.
  std::string lastVisitFault_;
};

}  // namespace vellumar
