#pragma once
// The store in one SQLite file. Every change is one transaction; the file is in WAL mode with a busy
// timeout, so two readers running at once both read and write it. One worker thread owns the
// connection: RecordVisit only queues the visit, so the caller never waits for the disk or for
// another process's lock; every other change waits for its turn on that thread. Reads run on the
// caller's thread through a second connection, and the history adds the visits still queued to what
// the file holds, so reading it never waits for the worker either.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/store.h"

struct sqlite3;

namespace vellumar {

// The schema this build writes. Each version adds one step to the migrations in sqlite_store.cpp;
// a store of an older version is brought up to date when opened, one of a newer one is only read.
inline constexpr int kStoreSchemaVersion = 2;

// The file is not an SQLite store or is damaged (truncated, a damaged table). The message names the
// file and what SQLite found.
class StoreDamagedError : public StoreError {
 public:
  using StoreError::StoreError;
};

struct SqliteStoreOptions {
  int busyTimeoutMilliseconds = 5000;
  // The file's largest size in pages (0: SQLite's own limit). A smaller one makes a change fail as
  // on a full disk, which is how the tests fill the disk without one.
  std::int64_t maxPageCount = 0;
  // Visits waiting for the disk beyond this many are dropped (and said so by TakeFault).
  std::size_t maxQueuedVisits = 10000;
  // Opening reads only the header and the schema; the check of every page runs on the worker thread
  // once BeginCheck() is called (or a change is waited for, or the store closes), before any change
  // is written, so the caller does not wait for it. A damaged file
  // found then is handed to `replaceDamaged` with the reason, both connections closed; it sets the
  // file aside and returns what to tell the user (kept for TakeFault), and a fresh store is started
  // at the same path. `checked` is called on the worker when the check is over, whatever it found.
  bool checkLater = false;
  std::function<std::string(const std::string& damage)> replaceDamaged;
  std::function<void()> checked;
};

class SqliteStore final : public Store {
 public:
  // Opens the store at `path`, creating it when missing, and brings its schema up to date; a store of
  // a newer schema is opened read-only (Mode() says so) and never changed. `readOnly` opens any store
  // that way. Throws StoreDamagedError for a file that is not a store or is damaged, StoreError
  // otherwise (the folder missing, no permission...). Leaves on disk only the store and SQLite's own
  // -wal and -shm files beside it.
  static std::unique_ptr<SqliteStore> Open(const std::string& path, bool readOnly = false,
                                           const SqliteStoreOptions& options = {});
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // The schema version found in the file when it was opened.
  int FileSchemaVersion() const { return fileVersion_; }

  StoreMode Mode() const override { return readOnly_ ? StoreMode::ReadOnly : StoreMode::Writable; }
  std::string Location() const override { return path_; }
  bool AddBookmark(const Entry& entry) override;
  std::size_t AddBookmarks(const std::vector<Entry>& entries) override;
  bool RemoveBookmark(const std::string& identity, const std::string& address) override;
  bool RemoveBookmarkById(std::int64_t id) override;
  bool ToggleBookmark(const Entry& entry) override;
  bool IsBookmarked(const std::string& identity, const std::string& address) override;
  EntrySlice Bookmarks(const EntryQuery& query) override;
  void RecordVisit(const Entry& entry) override;
  void AddVisits(const std::vector<Entry>& visits) override;
  EntrySlice History(const EntryQuery& query) override;
  void ClearHistory() override;
  void ForgetVisitsBefore(std::int64_t time) override;
  void ForgetVisitsBeforeLater(std::int64_t time) override;
  std::optional<std::string> Setting(const std::string& key) override;
  void SetSetting(const std::string& key, const std::string& value) override;
  void SetSettings(const std::vector<std::pair<std::string, std::string>>& settings) override;
  void RememberDatabase(const KnownDatabase& database) override;
  std::vector<KnownDatabase> KnownDatabases() override;
  bool ForgetDatabase(const std::string& identity) override;
  std::string TakeFault() override;
  void BeginCheck() override;

  // Waits until every visit queued so far was written or given up. For tests and for closing.
  void Flush();

 private:
  SqliteStore(std::string path, sqlite3* db, sqlite3* reader, bool readOnly, int fileVersion,
              const SqliteStoreOptions& options);
  // Runs `work` on the worker thread and waits for it; its exception comes back here.
  void Run(std::function<void(sqlite3*)> work);
  // Queues `work` for the worker without waiting; its StoreError is kept for TakeFault. Reads wait
  // for what was queued so.
  void Post(std::function<void(sqlite3*)> work);
  // Runs `work` on the calling thread with the reading connection.
  void Read(const std::function<void(sqlite3*)>& work);
  void Work();
  // The check of every page when it was left for later; a damaged file is replaced by a fresh one.
  void CheckLater();
  void Renew(const std::string& damage);
  void WriteVisits(std::size_t count);
  void CheckWritable() const;
  // The visits recorded and not yet in the file as read by `db` (inside a read transaction), newest
  // first, with the ids they have or will most likely get; only those whose titles hold `filter`.
  std::vector<StoredEntry> PendingVisits(sqlite3* db, const std::string& filter);
  // The folded titles below brought up to date with the file (the reading connection, readMutex_ held).
  void RefreshFoldedVisits(sqlite3* db);
  EntrySlice FilterFoldedVisits(const EntryQuery& query, const std::vector<StoredEntry>& pending) const;
  // After this store removed visits: a new visit may take a removed one's id.
  void ForgetFoldedVisits();

  std::string path_;
  sqlite3* db_;      // the worker's: every change
  sqlite3* reader_;  // the callers': every read, under readMutex_
  std::mutex readMutex_;
  std::atomic<bool> readOnly_;
  std::atomic<int> fileVersion_;
  SqliteStoreOptions options_;
  // The visits in order (time, then id) with their titles folded, read when the history is first
  // filtered and then brought up to date from the file by the rows added since (read again whole
  // when any went): a filter then reads memory instead of every title in the file. Under readMutex_.
  struct FoldedVisit {
    StoredEntry visit;
    std::string folded;
  };
  std::vector<FoldedVisit> foldedVisits_;
  std::int64_t foldedLastId_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  // Visits recorded and not yet committed, oldest first. The worker writes the first ones, notes the
  // ids they got before committing, and takes them off after committing, with readMutex_ held too:
  // a read sees each visit either here or in the file, and tells which by that id.
  struct PendingVisit {
    Entry entry;
    std::int64_t id = 0;
  };
  std::deque<PendingVisit> pending_;
  std::size_t posted_ = 0;  // changes queued by Post and not yet made
  bool stop_ = false;
  bool checkNow_ = false;  // the check left for later may start
  std::string fault_;
  std::string broken_;  // why nothing can be read or written: a damaged file could not be replaced
  std::thread worker_;
};

// Brings the schema of an open connection from the version it has to `target` (at most
// kStoreSchemaVersion), in one transaction. Tests use it to make a store of an older version.
// Throws StoreError naming `path`.
void MigrateStoreSchema(sqlite3* db, const std::string& path, int target);

}  // namespace vellumar
