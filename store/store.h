#pragma once
// The reader's memory: bookmarks, the long history of pages shown, settings and the databases it has
// known. One interface; SQLite behind it (sqlite_store.h), an in-memory one for tests (memory_store.h)
// and a null one for when the data folder cannot be used (null_store.h).
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vellumar {

// A change the store could not make. The message names the store's file and the reason, in words the
// bottom panel can show as they are ("Cannot save to "...": the disk is full.").
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The database an entry belongs to: its identity (stable across renames and moves) and the file's
// path and name as they were last seen.
struct DatabaseRef {
  std::string identity;
  std::string path;
  std::string name;
  friend bool operator==(const DatabaseRef&, const DatabaseRef&) = default;
};

// A page the reader showed: its database, its address in the page folder ("123.htm",
// "fulltext.htm?q=..."), its title as the database gave it (bytes, unescaped) and the time, in
// seconds since 1970-01-01 UTC.
struct Entry {
  DatabaseRef database;
  std::string address;
  std::string title;
  std::int64_t time = 0;
  friend bool operator==(const Entry&, const Entry&) = default;
};

// An entry as the store keeps it; `id` names it for removal and does not survive export.
struct StoredEntry {
  std::int64_t id = 0;
  Entry entry;
};

// A slice of the bookmarks or the history, newest first (time, then the order they were saved in),
// narrowed to titles that hold `filter` (ASCII letters compared without case; empty: all).
struct EntryQuery {
  std::string filter;
  std::size_t start = 0;
  std::size_t limit = std::numeric_limits<std::size_t>::max();
};

struct EntrySlice {
  std::vector<StoredEntry> entries;
  std::size_t total = 0;  // entries matching the filter, all slices together
};

// A database the reader has opened.
struct KnownDatabase {
  DatabaseRef database;
  std::string title;
  std::int64_t articles = 0;
  std::int64_t lastUsed = 0;
  friend bool operator==(const KnownDatabase&, const KnownDatabase&) = default;
};

enum class StoreMode {
  Writable,
  ReadOnly,     // a store of a newer version: read, never written or downgraded
  Unavailable,  // the null store: nothing is kept
};

class Store {
 public:
  virtual ~Store() = default;

  virtual StoreMode Mode() const = 0;
  // Where the store lives, for messages; empty for one that lives nowhere.
  virtual std::string Location() const = 0;

  // Adds the bookmark unless one for the same database identity and address is there; true when
  // added. Throws StoreError when it cannot be saved.
  virtual bool AddBookmark(const Entry& entry) = 0;
  // Adds several in one change, each unless there; the number added. Throws StoreError.
  virtual std::size_t AddBookmarks(const std::vector<Entry>& entries) = 0;
  // Removes the bookmark of that database identity and address (by id below); true when one was.
  virtual bool RemoveBookmark(const std::string& identity, const std::string& address) = 0;
  virtual bool RemoveBookmarkById(std::int64_t id) = 0;
  virtual bool IsBookmarked(const std::string& identity, const std::string& address) = 0;
  virtual EntrySlice Bookmarks(const EntryQuery& query) = 0;
  // Every bookmark, newest first.
  std::vector<StoredEntry> AllBookmarks() { return Bookmarks(EntryQuery{}).entries; }

  // Records a page shown. Never waits for the disk or for another process's lock, never throws: a
  // visit that cannot be saved is dropped and the reason kept for TakeFault().
  virtual void RecordVisit(const Entry& entry) = 0;
  // Adds visits in one change, skipping any with the same identity, address and time as one there
  // (an import read twice adds nothing). Throws StoreError.
  virtual void AddVisits(const std::vector<Entry>& visits) = 0;
  virtual EntrySlice History(const EntryQuery& query) = 0;
  // Removes every visit from the file itself, not just from view. Throws StoreError.
  virtual void ClearHistory() = 0;
  // Removes visits older than `time` (the "keep history for N days" preference). Throws StoreError.
  virtual void ForgetVisitsBefore(std::int64_t time) = 0;
  // The same without waiting for the disk where the store can do it later (start-up does it): reads
  // afterwards see it done, and a failure then comes through TakeFault(). Throws StoreError when it is
  // refused at once (a store that is only read).
  virtual void ForgetVisitsBeforeLater(std::int64_t time) { ForgetVisitsBefore(time); }

  virtual std::optional<std::string> Setting(const std::string& key) = 0;
  virtual void SetSetting(const std::string& key, const std::string& value) = 0;  // throws StoreError
  // Several settings in one change. Throws StoreError.
  virtual void SetSettings(const std::vector<std::pair<std::string, std::string>>& settings) = 0;

  // Adds or updates the database of that identity. Throws StoreError; a store with a worker may save
  // it without waiting for the disk (reads afterwards see it, a failure comes through TakeFault()).
  virtual void RememberDatabase(const KnownDatabase& database) = 0;
  // Known databases, most recently used first.
  virtual std::vector<KnownDatabase> KnownDatabases() = 0;
  // Removes the database of that identity from the known ones (its bookmarks and visits stay); true
  // when it was known. Throws StoreError.
  virtual bool ForgetDatabase(const std::string& identity) = 0;

  // Starts what opening left for later (the check of every page of the file): the window calls it
  // once its first page is shown. A change that must wait for the disk starts it as well.
  virtual void BeginCheck() {}

  // Why the last recorded visit or other change made without waiting was not saved, or what a check
  // made after opening found, once; empty when there was nothing since the last call.
  virtual std::string TakeFault() = 0;

  // Adds the bookmark, or removes it when there; true when the page is bookmarked afterwards.
  // Throws StoreError.
  virtual bool ToggleBookmark(const Entry& entry) {
    if (RemoveBookmark(entry.database.identity, entry.address)) return false;
    AddBookmark(entry);
    return true;
  }
};

}  // namespace vellumar
