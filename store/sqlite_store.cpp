/*
 * Keeps bookmarks, visit history, settings and a library of known databases in an SQLite file
 * through two connections. One connection makes changes on a worker thread, and the other is a
 * read-only connection used on the caller's thread under readMutex_. Open opens the file,
 * optionally checks every page, switches to WAL and migrates the schema. Changes either wait
 * through Run or are queued through Post, and Post's failures land in fault_ for TakeFault.
 * RecordVisit only queues a visit, and the worker writes queued visits in batches. History merges
 * that queue with the rows in the file, so a visit shows before it is written.
 */
#include "store/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <limits>
#include <string_view>
#include <utility>

#include "pages/text_rules.h"
namespace vellumar {
namespace {

// What went wrong, in the words the bottom panel shows; damaged files get their own error type, as
// the opener sets them aside.
[[noreturn]] void Fail(sqlite3* db, int code, const std::string& path) {
  // Extended result codes are switched on for every connection, so the low byte recovers the
  // primary code; SQLITE_IOERR_WRITE, for example, falls into the SQLITE_IOERR case.
  const int primary = code & 0xff;
  std::string reason;
  switch (primary) {
    case SQLITE_FULL:
      reason = "the disk is full";
      break;
    case SQLITE_IOERR: {
      // With no connection there is no system error to ask for, so 0 picks the fallback wording.
      const int error = db != nullptr ? sqlite3_system_errno(db) : 0;
      // SQLite does not always keep the system's reason; a failed write is most often a full disk.
      reason = "the disk could not be written (" +
               (error != 0 ? std::string(std::strerror(error)) : std::string("is it full?")) + ")";
      break;
    }
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      reason = "another program kept the store locked for too long";
      break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
      reason = "the file cannot be written here";
      if (db != nullptr && sqlite3_system_errno(db) != 0)
        reason += " (" + std::string(std::strerror(sqlite3_system_errno(db))) + ")";
      break;
    default:
      // Other codes use the connection's own message when there is one, else SQLite's generic text
      // for the code.
      reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  }
  const std::string message = "Cannot save to \"" + path + "\": " + reason + ".";
  // Only a corrupt file or one that is not a database throws StoreDamagedError; every other code
  // throws a plain StoreError with the save message.
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
    throw StoreDamagedError("The store \"" + path + "\" is damaged: " + reason + ".");
  throw StoreError(message);
}

// Owns one prepared statement, finalized on destruction, and throws through Fail when preparing
// fails. The path is held by reference, so the string must outlive the statement.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql, const std::string& path) : db_(db), path_(path) {
    // The tail is not asked for, so only the first statement in `sql` is compiled; multi-statement
    // scripts go through ExecuteScript.
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
    if (rc != SQLITE_OK) Fail(db, rc, path);
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end before the statement is
    // stepped.
    Check(sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
  }
  Statement& Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(statement_, index, value));
    return *this;
  }
  // The database's identity, path and name into parameters first, first + 1 and first + 2.
  Statement& BindDatabase(int first, const DatabaseRef& database) {
    return Bind(first, database.identity).Bind(first + 1, database.path).Bind(first + 2, database.name);
  }
  // Reset keeps the bound values; the loops here rebind every parameter before each reuse.
  void Reset() { sqlite3_reset(statement_); }
  // True while there is a row.
  bool Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_, rc, path_);
  }
  // Steps to the end and discards any rows, then resets, so the same statement can be bound and
  // run again, as the insert loops do.
  void Run() {
    while (Step()) {
    }
    Reset();
  }
  std::int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
  std::string Text(int column) const {
    // Read as a blob so embedded zero bytes survive; a NULL column gives a null pointer and so an
    // empty string.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes == nullptr ? std::string() : std::string(bytes, static_cast<std::size_t>(size));
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) Fail(db_, rc, path_);
  }
  sqlite3* db_;
  const std::string& path_;
  sqlite3_stmt* statement_ = nullptr;
};

// Prepares, runs and finalizes a single statement; any error throws through Fail.
void Execute(sqlite3* db, std::string_view sql, const std::string& path) { Statement(db, sql, path).Run(); }

// One change: BEGIN IMMEDIATE takes the write lock at once (waiting up to the busy timeout), so a
// transaction never fails half-way for a lock another process took after it read.
class Transaction {
 public:
  // If BEGIN throws, the constructor never finishes, so no rollback is attempted for a transaction
  // that never began.
  Transaction(sqlite3* db, const std::string& path) : db_(db), path_(path) {
    Execute(db, "BEGIN IMMEDIATE", path);
  }
  ~Transaction() {
    // Runs during unwinding after an exception, so its error is ignored; a COMMIT that threw
    // leaves done_ false and is rolled back here.
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    Execute(db_, "COMMIT", path_);
    // Set only after COMMIT succeeded.
    done_ = true;
  }

 private:
  sqlite3* db_;
  const std::string& path_;
  bool done_ = false;
};

int UserVersion(sqlite3* db, const std::string& path) {
  // A new, empty file reports 0 here, which makes every migration step run.
  Statement statement(db, "PRAGMA user_version", path);
  return statement.Step() ? static_cast<int>(statement.Integer(0)) : 0;
}

// Step n brings version n-1 to version n. Never change a step once released: add one.
constexpr std::string_view kMigrations[] = {
    // 1: bookmarks, visits and settings.
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
    "CREATE TABLE bookmarks(id INTEGER PRIMARY KEY, db_identity TEXT NOT NULL, db_path TEXT NOT NULL,"
    " db_name TEXT NOT NULL, address TEXT NOT NULL, title TEXT NOT NULL, time INTEGER NOT NULL,"
    " UNIQUE(db_identity, address));"
    "CREATE TABLE visits(id INTEGER PRIMARY KEY, db_identity TEXT NOT NULL, db_path TEXT NOT NULL,"
    " db_name TEXT NOT NULL, address TEXT NOT NULL, title TEXT NOT NULL, time INTEGER NOT NULL);",
    // 2: the library of known databases, and bookmarks and history read newest first without sorting.
    "CREATE TABLE databases(identity TEXT PRIMARY KEY NOT NULL, path TEXT NOT NULL, name TEXT NOT NULL,"
    " title TEXT NOT NULL, articles INTEGER NOT NULL, last_used INTEGER NOT NULL);"
    "CREATE INDEX visits_by_time ON visits(time, id);"
    "CREATE INDEX bookmarks_by_time ON bookmarks(time, id);",
};
// Ties the number of steps to the schema version, so a new step without a version bump fails to
// compile.
static_assert(std::size(kMigrations) == kStoreSchemaVersion);

// Each statement is finalized before its result is checked, so a failing step leaks nothing and
// throws through Fail.
void ExecuteScript(sqlite3* db, std::string_view script, const std::string& path) {
  // Statements one by one through prepare, so the script needs no string building.
  const char* rest = script.data();
  const char* end = script.data() + script.size();
  while (rest < end) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, rest, static_cast<int>(end - rest), &statement, &tail);
    if (rc != SQLITE_OK) Fail(db, rc, path);
    // Only whitespace or comments were left, so prepare produced no statement and the script is
    // done.
    if (statement == nullptr) break;
    rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail(db, rc, path);
    rest = tail;
  }
}

// Reads identity, path and name from three consecutive columns, the same order BindDatabase writes
// them.
DatabaseRef ReadDatabase(const Statement& statement, int first) {
  return {statement.Text(first), statement.Text(first + 1), statement.Text(first + 2)};
}

// Rows of: id, db_identity, db_path, db_name, address, title, time.
std::vector<StoredEntry> ReadEntries(Statement& statement, std::size_t expected) {
  std::vector<StoredEntry> entries;
  // Only a capacity hint: ReadSlice passes min(limit, total) so a huge limit reserves nothing
  // extra, and an incremental refresh passes 0.
  entries.reserve(expected);
  while (statement.Step()) {
    StoredEntry stored;
    stored.id = statement.Integer(0);
    stored.entry.database = ReadDatabase(statement, 1);
    stored.entry.address = statement.Text(4);
    stored.entry.title = statement.Text(5);
    stored.entry.time = statement.Integer(6);
    entries.push_back(std::move(stored));
  }
  return entries;
}

// LIMIT and OFFSET are signed 64-bit in SQLite, so an unbounded size_t such as SIZE_MAX becomes
// INT64_MAX instead of wrapping negative.
std::int64_t Clamp(std::size_t n) {
  return static_cast<std::int64_t>(std::min<std::size_t>(n, std::numeric_limits<std::int64_t>::max()));
}

// Shared by the queued-visit writer and AddVisits, so both fill the same six columns in the same
// order.
constexpr std::string_view kInsertVisit =
    "INSERT INTO visits(db_identity, db_path, db_name, address, title, time) VALUES(?1, ?2, ?3, ?4, ?5, ?6)";

// Run resets the statement, so the caller can read the new row id and reuse `insert` for the next
// visit.
void InsertVisit(Statement& insert, const Entry& visit) {
  insert.BindDatabase(1, visit.database).Bind(4, visit.address).Bind(5, visit.title).Bind(6, visit.time);
  insert.Run();
}

// A slice of `table` (bookmarks or visits: the program's own names, never the user's text). LIKE folds
// ASCII letters only, as the in-memory store does; the filter's wildcards are escaped, so the filter
// is plain text.
EntrySlice ReadSlice(sqlite3* db, std::string_view table, const EntryQuery& query, const std::string& path) {
  // With an empty filter there is no WHERE clause, and the pattern built below is never bound.
  const bool all = query.filter.empty();
  const std::string where = all ? "" : " WHERE title LIKE ?1 ESCAPE '\\'";
  std::string pattern = "%";
  for (const char c : query.filter) {
    // Each wildcard or backslash in the filter gets a backslash; for example, the filter `5%_x`
    // becomes the pattern `%5\%\_x%`.
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  pattern += '%';

  EntrySlice slice;
  Statement count(db, "SELECT count(*) FROM " + std::string(table) + where, path);
  if (!all) count.Bind(1, pattern);
  // Count and rows come from two statements; History wraps them in a read transaction so both see
  // the same state of the file.
  slice.total = count.Step() ? static_cast<std::size_t>(count.Integer(0)) : 0;
  Statement select(db,
                   "SELECT id, db_identity, db_path, db_name, address, title, time FROM " +
                       std::string(table) + where + " ORDER BY time DESC, id DESC LIMIT ?2 OFFSET ?3",
                   path);
  if (!all) select.Bind(1, pattern);
  select.Bind(2, Clamp(query.limit)).Bind(3, Clamp(query.start));
  slice.entries = ReadEntries(select, std::min(query.limit, slice.total));
  return slice;
}

// Owns one handle until Release passes it on; closing a null handle does nothing, so an unopened
// Connection is harmless.
struct Connection {
  sqlite3* db = nullptr;
  ~Connection() { sqlite3_close_v2(db); }
  sqlite3* Release() { return std::exchange(db, nullptr); }
};

// A truncated file or a damaged table often reads fine at the start; this reads every page.
void CheckWhole(sqlite3* db, const std::string& path) {
  // The argument 1 limits the report to one problem; a healthy file answers with the single row
  // "ok".
  Statement check(db, "PRAGMA quick_check(1)", path);
  // No row at all counts as damage, as the verdict is then not "ok".
  std::string verdict = check.Step() ? check.Text(0) : std::string("no answer");
  // SQLite's report runs over lines; the bottom panel shows one.
  std::replace(verdict.begin(), verdict.end(), '\n', ' ');
  if (verdict != "ok") throw StoreDamagedError("The store \"" + path + "\" is damaged: " + verdict + ".");
}

struct Connections {
  Connection writer;  // every change, on the worker
  Connection reader;  // every read
  bool readOnly = false;
  // The user_version read at open, before any migration.
  int version = 0;
};

// Opens both connections to `path` and brings the schema up to date (see SqliteStore::Open); `check`
// reads every page first.
void OpenConnections(const std::string& path, bool readOnly, const SqliteStoreOptions& options, bool check,
                     Connections& out) {
  Connection& connection = out.writer;
  // The lambda closes whatever the writer already holds, so it can reopen the same file read-only
  // after the version check.
  const auto open = [&](int flags) {
    sqlite3_close_v2(connection.db);
    connection.db = nullptr;
    // FULLMUTEX puts the connection in serialized mode, so calls from the worker and from callers'
    // threads are serialized by SQLite.
    const int rc = sqlite3_open_v2(path.c_str(), &connection.db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    // On failure the handle may still hold the error message; the Connection's destructor closes
    // it when the exception leaves.
    if (rc != SQLITE_OK) Fail(connection.db, rc, path);
    sqlite3_extended_result_codes(connection.db, 1);
    sqlite3_busy_timeout(connection.db, options.busyTimeoutMilliseconds);
  };
  open(readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // SQLite falls back to read-only when the file cannot be written, and only sqlite3_db_readonly
  // reveals it.
  if (!readOnly && sqlite3_db_readonly(connection.db, "main") == 1)
    throw StoreError("Cannot save to \"" + path + "\": the file cannot be written here.");

  const int version = UserVersion(connection.db, path);
  // A file from a newer schema is never migrated or changed: it is reopened read-only, and
  // CheckWritable then refuses every change.
  if (version > kStoreSchemaVersion && !readOnly) {
    readOnly = true;
    open(SQLITE_OPEN_READONLY);
  }
  // The check runs before the log mode or the schema is touched, so a damaged file is reported
  // unchanged.
  if (check) CheckWhole(connection.db, path);
  if (!readOnly) {
    Statement wal(connection.db, "PRAGMA journal_mode = WAL", path);
    // journal_mode answers with the mode now in force, so any answer other than "wal" means the
    // switch did not happen.
    if (!wal.Step() || wal.Text(0) != "wal")
      throw StoreError("Cannot save to \"" + path + "\": SQLite cannot keep a write-ahead log here.");
  }
  // Committed changes survive a power cut, and deleted rows are overwritten, not just unlinked.
  Execute(connection.db, "PRAGMA synchronous = FULL", path);
  Execute(connection.db, "PRAGMA secure_delete = ON", path);
  // Once the file reaches this many pages, writes fail with SQLITE_FULL, which Fail words as a
  // full disk.
  if (options.maxPageCount > 0)
    Execute(connection.db, "PRAGMA max_page_count = " + std::to_string(options.maxPageCount), path);
  // Migration runs on the writer before the reader opens, so the reader starts on the current
  // schema; read-only opens skip it.
  if (!readOnly) MigrateStoreSchema(connection.db, path, kStoreSchemaVersion);

  // Reads run on the caller's thread through a connection of their own: in WAL mode they never wait
  // for a writer, and they need no hand-over to the worker.
  const int rc =
      sqlite3_open_v2(path.c_str(), &out.reader.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
  // If the reader fails to open, `out` still owns the writer, and its destructor closes both
  // connections.
  if (rc != SQLITE_OK) Fail(out.reader.db, rc, path);
  sqlite3_extended_result_codes(out.reader.db, 1);
  sqlite3_busy_timeout(out.reader.db, options.busyTimeoutMilliseconds);
  // Reports the mode actually used, which is read-only after the newer-version fallback above even
  // when read-write was asked for.
  out.readOnly = readOnly;
  out.version = version;
}

// One state of the file for every read inside it (a read-only connection's transaction).
class ReadTransaction {
 public:
  // A deferred BEGIN: in WAL mode the snapshot is fixed at the first read inside it. The
  // destructor's COMMIT ends it and ignores errors.
  ReadTransaction(sqlite3* db, const std::string& path) : db_(db) { Execute(db, "BEGIN", path); }
  ~ReadTransaction() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  sqlite3* db_;
};

// Compares (time, id) pairs, so `a` is newer when its time is later or its time is equal and its
// id is higher, the same order as ORDER BY time DESC, id DESC.
bool Newer(const StoredEntry& a, const StoredEntry& b) {
  return std::pair(a.entry.time, a.id) > std::pair(b.entry.time, b.id);
}

}  // namespace

void MigrateStoreSchema(sqlite3* db, const std::string& path, int target) {
  // The write lock is held from here on, so two processes opening the same old file cannot both
  // run the steps.
  Transaction transaction(db, path);
  // Read inside the transaction: a second reader starting at the same time migrates first or not at all.
  const int version = UserVersion(db, path);
  // Returning without Commit lets the destructor roll back the empty transaction.
  if (version >= target) return;
  // Step i brings version i to i+1; from version 0 to target 2 this runs steps 0 and 1, and a
  // failure in either rolls back both and the version.
  for (int step = version; step < target; ++step) ExecuteScript(db, kMigrations[step], path);
  // PRAGMA takes no bound parameter; the number is this program's own constant.
  Execute(db, "PRAGMA user_version = " + std::to_string(target), path);
  transaction.Commit();
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, bool readOnly,
                                               const SqliteStoreOptions& options) {
  Connections opened;
  // With checkLater set, the whole-file check is skipped here and runs on the worker instead.
  OpenConnections(path, readOnly, options, !options.checkLater, opened);
  auto store = std::unique_ptr<SqliteStore>(
      new SqliteStore(path, opened.writer.db, opened.reader.db, opened.readOnly, opened.version, options));
  // The handles now belong to the store; if constructing it had thrown, `opened` would still own
  // and close them.
  opened.writer.Release();
  opened.reader.Release();
  return store;
}

SqliteStore::SqliteStore(std::string path, sqlite3* db, sqlite3* reader, bool readOnly, int fileVersion,
                         const SqliteStoreOptions& options)
    : path_(std::move(path)),
      db_(db),
      reader_(reader),
      readOnly_(readOnly),
      fileVersion_(fileVersion),
      options_(options) {
  // The worker starts last, once every member it reads has been set.
  worker_ = std::thread([this] { Work(); });
}

SqliteStore::~SqliteStore() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so the worker cannot miss it between testing its condition and waiting.
    stop_ = true;
  }
  wake_.notify_all();
  // The worker returns only once both queues are empty, so queued visits and tasks are written
  // before the connections close.
  worker_.join();
  sqlite3_close_v2(reader_);
  sqlite3_close_v2(db_);
}

// On the worker thread: first the deferred check if one was asked for, then a loop that writes
// queued visits before running tasks.
void SqliteStore::Work() {
  if (options_.checkLater) {
    {
      std::unique_lock lock(mutex_);
      // Waits until a caller asks for the check or the store stops; in both cases the check then
      // runs before any write.
      wake_.wait(lock, [this] { return checkNow_ || stop_; });
    }
    CheckLater();
  }
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!pending_.empty()) {
      // Only the visits queued so far are written; those recorded during the write stay for the
      // next round.
      const std::size_t count = pending_.size();
      lock.unlock();
      WriteVisits(count);
      lock.lock();
      continue;
    }
    if (!tasks_.empty()) {
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
      continue;
    }
    // Stop is honoured only with both queues empty, which is what lets the destructor drain them.
    if (stop_) return;
    wake_.wait(lock);
  }
}

// Runs the whole-file check on the writer; only damage replaces the file. The `checked` callback
// runs whatever the outcome.
void SqliteStore::CheckLater() {
  std::string damage;
  try {
    CheckWhole(db_, path_);
  } catch (const StoreDamagedError& error) {
    damage = error.what();
  } catch (const StoreError&) {
    // The check could not run (the disk, a lock): the file is used as it is, as SQLite still refuses
    // a damaged page when it meets one.
  }
  if (!damage.empty()) Renew(damage);
  if (options_.checked) options_.checked();
}

// Holds readMutex_ for the whole replacement, so no Read touches the reader while it is closed and
// reopened.
void SqliteStore::Renew(const std::string& damage) {
  std::lock_guard read(readMutex_);
  sqlite3_close_v2(reader_);
  sqlite3_close_v2(db_);
  reader_ = db_ = nullptr;
  // The cache describes the old file, so it is dropped together with the connections.
  foldedVisits_.clear();
  foldedLastId_ = 0;
  std::string message = damage;
  try {
    // With no callback, the damage itself becomes the reason in broken_ below.
    if (!options_.replaceDamaged) throw StoreError(damage);
    message = options_.replaceDamaged(damage);
    Connections fresh;
    // The new file is checked at once and opened read-write, even if the damaged one had been
    // opened read-only.
    OpenConnections(path_, false, options_, true, fresh);
    readOnly_ = fresh.readOnly;
    fileVersion_ = fresh.version;
    db_ = fresh.writer.Release();
    reader_ = fresh.reader.Release();
  } catch (const StoreError& error) {
    std::lock_guard lock(mutex_);
    // Both handles stay null, so Run, Post, Read and the visit writer all report this reason from
    // now on.
    broken_ = error.what();
    message = broken_;
  }
  std::lock_guard lock(mutex_);
  // Whether the file was replaced or not, the message reaches the user once through TakeFault.
  fault_ = message;
}

void SqliteStore::WriteVisits(std::size_t count) {
  // One transaction for all visits queued meanwhile. A lock held past the busy timeout loses them:
  // the history is a convenience, and keeping them would let the queue grow without end.
  std::vector<Entry> visits;
  {
    std::lock_guard lock(mutex_);
    // The visits are copied, not moved, so they stay in the queue for History while they are
    // written.
    for (std::size_t i = 0; i < count; ++i) visits.push_back(pending_[i].entry);
  }
  std::string failure;
  try {
    CheckWritable();
    // A failed replacement leaves no connection; this reports it as a StoreError, like the other
    // write failures.
    if (db_ == nullptr) throw StoreError(broken_);
    Transaction transaction(db_, path_);
    Statement insert(db_, kInsertVisit, path_);
    std::vector<std::int64_t> ids;
    for (const Entry& visit : visits) {
      InsertVisit(insert, visit);
      ids.push_back(sqlite3_last_insert_rowid(db_));
    }
    {
      std::lock_guard lock(mutex_);
      // Each queued visit gets its row id before the commit, so PendingVisits can later look that
      // id up in the file.
      for (std::size_t i = 0; i < count; ++i) pending_[i].id = ids[i];
    }
    transaction.Commit();
  } catch (const StoreError& error) {
    failure = error.what();
  }
  // Lock order readMutex_ then mutex_, as in Read and Renew. Holding readMutex_ keeps the visits
  // in the queue until any History in progress ends, so a visit committed after its snapshot is
  // still found in the queue.
  std::lock_guard read(readMutex_);
  std::lock_guard lock(mutex_);
  // The written visits leave the queue even when writing failed, which is how a failed batch is
  // dropped.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
  if (!failure.empty()) fault_ = failure;
}

// Releases the deferred check; Run does the same whenever a caller has to wait.
void SqliteStore::BeginCheck() {
  {
    std::lock_guard lock(mutex_);
    checkNow_ = true;
  }
  wake_.notify_all();
}

// Runs `work` on the worker and waits. The packaged_task carries any exception back through
// done.get(). The task and `work` live on this stack frame, so Run must not return before the task
// ran; Run from inside a worker task would wait forever.
void SqliteStore::Run(std::function<void(sqlite3*)> work) {
  std::packaged_task<void()> task([this, &work] {
    if (db_ == nullptr) throw StoreError(broken_);
    work(db_);
  });
  std::future<void> done = task.get_future();
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back([&task] { task(); });
    checkNow_ = true;  // someone waits: the check left for later cannot wait any longer
  }
  wake_.notify_all();
  done.get();
}

// The queued work is moved in, so it runs after Post returns; its StoreError goes to fault_ and is
// never thrown to this caller.
void SqliteStore::Post(std::function<void(sqlite3*)> work) {
  CheckWritable();
  {
    std::lock_guard lock(mutex_);
    // Counts posted work not yet run, so Read knows whether it must wait for it.
    ++posted_;
    tasks_.push_back([this, work = std::move(work)] {
      std::string failure;
      try {
        if (db_ == nullptr) throw StoreError(broken_);
        work(db_);
      } catch (const StoreError& error) {
        failure = error.what();
      }
      std::lock_guard done(mutex_);
      --posted_;
      if (!failure.empty()) fault_ = failure;
    });
  }
  wake_.notify_all();
}

void SqliteStore::Flush() {
  // An empty task behind all queued tasks: the queue runs in order, so when it returns all work
  // posted earlier has run.
  Run([](sqlite3*) {});
}

void SqliteStore::Read(const std::function<void(sqlite3*)>& work) {
  // A change queued without waiting is made first, so what is read includes it. Visits are not
  // waited for: the history adds those still queued.
  bool posted = false;
  {
    std::lock_guard lock(mutex_);
    posted = posted_ > 0;
  }
  if (posted) Flush();
  // Held for the whole read, which also guards the filtered-history cache and keeps Renew from
  // closing the reader meanwhile.
  std::lock_guard lock(readMutex_);
  if (reader_ == nullptr) {
    std::lock_guard state(mutex_);
    throw StoreError(broken_);
  }
  work(reader_);
}

// Throws the broken reason first, then refuses writes to a file opened read-only.
void SqliteStore::CheckWritable() const {
  {
    std::lock_guard lock(mutex_);
    if (!broken_.empty()) throw StoreError(broken_);
  }
  if (readOnly_)
    throw StoreError("Cannot save to \"" + path_ +
                     "\": the file was written by a newer version of Vellumar and is only read.");
}

// True only when the row was inserted, not when an entry with the same database identity and
// address already existed.
bool SqliteStore::AddBookmark(const Entry& entry) { return AddBookmarks({entry}) == 1; }

std::size_t SqliteStore::AddBookmarks(const std::vector<Entry>& entries) {
  CheckWritable();
  std::size_t added = 0;
  Run([&](sqlite3* db) {
    Transaction transaction(db, path_);
    Statement insert(db,
                     "INSERT OR IGNORE INTO bookmarks(db_identity, db_path, db_name, address, title, time)"
                     " VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
                     path_);
    for (const Entry& entry : entries) {
      insert.BindDatabase(1, entry.database).Bind(4, entry.address).Bind(5, entry.title).Bind(6, entry.time);
      insert.Run();
      // INSERT OR IGNORE leaves an existing (identity, address) row alone, so each Run changes 1
      // or 0 rows; three entries with one already saved return 2.
      added += static_cast<std::size_t>(sqlite3_changes(db));
    }
    transaction.Commit();
  });
  return added;
}

bool SqliteStore::RemoveBookmark(const std::string& identity, const std::string& address) {
  CheckWritable();
  bool removed = false;
  Run([&](sqlite3* db) {
    Transaction transaction(db, path_);
    Statement(db, "DELETE FROM bookmarks WHERE db_identity = ?1 AND address = ?2", path_)
        .Bind(1, identity)
        .Bind(2, address)
        .Run();
    // The UNIQUE(db_identity, address) constraint means at most one row goes.
    removed = sqlite3_changes(db) > 0;
    transaction.Commit();
  });
  return removed;
}

bool SqliteStore::RemoveBookmarkById(std::int64_t id) {
  CheckWritable();
  bool removed = false;
  Run([&](sqlite3* db) {
    Transaction transaction(db, path_);
    Statement(db, "DELETE FROM bookmarks WHERE id = ?1", path_).Bind(1, id).Run();
    removed = sqlite3_changes(db) > 0;
    transaction.Commit();
  });
  return removed;
}

// Deletes the bookmark when it exists, else adds it; it returns true only when the entry is
// bookmarked afterwards.
bool SqliteStore::ToggleBookmark(const Entry& entry) {
  CheckWritable();
  bool added = false;
  Run([&](sqlite3* db) {
    Transaction transaction(db, path_);
    Statement(db, "DELETE FROM bookmarks WHERE db_identity = ?1 AND address = ?2", path_)
        .Bind(1, entry.database.identity)
        .Bind(2, entry.address)
        .Run();
    // Nothing was deleted, so the entry was not bookmarked and is added with its own title and
    // time.
    if (sqlite3_changes(db) == 0) {
      Statement insert(db,
                       "INSERT INTO bookmarks(db_identity, db_path, db_name, address, title, time)"
                       " VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
                       path_);
      insert.BindDatabase(1, entry.database).Bind(4, entry.address).Bind(5, entry.title).Bind(6, entry.time);
      insert.Run();
      added = true;
    }
    transaction.Commit();
  });
  return added;
}

bool SqliteStore::IsBookmarked(const std::string& identity, const std::string& address) {
  bool found = false;
  Read([&](sqlite3* db) {
    // The temporary statement lives until the end of this full expression, after Step has
    // answered.
    found = Statement(db, "SELECT 1 FROM bookmarks WHERE db_identity = ?1 AND address = ?2", path_)
                .Bind(1, identity)
                .Bind(2, address)
                .Step();
  });
  return found;
}

EntrySlice SqliteStore::Bookmarks(const EntryQuery& query) {
  EntrySlice slice;
  Read([&](sqlite3* db) { slice = ReadSlice(db, "bookmarks", query, path_); });
  return slice;
}

void SqliteStore::RecordVisit(const Entry& entry) {
  {
    std::lock_guard lock(mutex_);
    // The queue is capped: when full, the visit is dropped and fault_ says so, and RecordVisit
    // itself never throws.
    if (pending_.size() >= options_.maxQueuedVisits) {
      fault_ = "Cannot save to \"" + path_ + "\": the store has been busy for too long; visits were dropped.";
      return;
    }
    // Id 0 marks a visit not yet written; WriteVisits fills in the real id.
    pending_.push_back({entry, 0});
  }
  wake_.notify_all();
}

void SqliteStore::AddVisits(const std::vector<Entry>& visits) {
  CheckWritable();
  Run([&](sqlite3* db) {
    Transaction transaction(db, path_);
    // A visit with the same time, database and address as one already stored is skipped, so
    // importing the same history twice adds nothing.
    Statement exists(db, "SELECT 1 FROM visits WHERE time = ?1 AND db_identity = ?2 AND address = ?3", path_);
    Statement insert(db, kInsertVisit, path_);
    for (const Entry& visit : visits) {
      exists.Bind(1, visit.time).Bind(2, visit.database.identity).Bind(3, visit.address);
      // Rows inserted earlier in this transaction are visible here, so repeats within `visits` are
      // skipped too.
      const bool there = exists.Step();
      exists.Reset();
      if (!there) InsertVisit(insert, visit);
    }
    transaction.Commit();
  });
}

// Three paths: a filtered query scans the in-memory cache; an empty queue reads one slice of the
// file; otherwise a slice of the file is merged with the queued visits.
EntrySlice SqliteStore::History(const EntryQuery& query) {
  EntrySlice slice;
  Read([&](sqlite3* db) {
    const ReadTransaction snapshot(db, path_);
    const std::vector<StoredEntry> pending = PendingVisits(db, query.filter);
    if (!query.filter.empty()) {
      RefreshFoldedVisits(db);
      slice = FilterFoldedVisits(query, pending);
      return;
    }
    if (pending.empty()) {
      slice = ReadSlice(db, "visits", query, path_);
      return;
    }
    // The slice of the file and the queued visits merged: a file row at index i has every queued
    // visit newer than it before it, so the rows of the slice lie within `pending` of its start.
    const std::size_t k = pending.size();
    // Starts up to k rows earlier without going below zero; for start 10 and k 2 the file is read
    // from index 8.
    const std::size_t from = query.start - std::min(query.start, k);
    // Reads limit + 2k rows and guards the sum against overflow when limit is SIZE_MAX; with start
    // 10, limit 5 and k 2 that is 9 rows, indices 8 to 16.
    const std::size_t limit = std::min(query.limit, std::numeric_limits<std::size_t>::max() - 2 * k) + 2 * k;
    const EntrySlice rows = ReadSlice(db, "visits", {"", from, limit}, path_);
    // The queued visits here are only those not in the snapshot, so each one adds one to the
    // total.
    slice.total = rows.total + k;
    const auto wanted = [&](std::size_t position) {
      return position >= query.start && position - query.start < query.limit;
    };
    std::vector<std::pair<std::size_t, const StoredEntry*>> found;
    for (std::size_t r = 0; r < rows.entries.size(); ++r) {
      const StoredEntry& row = rows.entries[r];
      const auto before =
          std::count_if(pending.begin(), pending.end(), [&](const StoredEntry& p) { return Newer(p, row); });
      // A file row's place in the merged list is its index in the file plus the number of queued
      // visits newer than it.
      const std::size_t position = from + r + static_cast<std::size_t>(before);
      if (wanted(position)) found.emplace_back(position, &row);
    }
    Statement newer(db, "SELECT count(*) FROM visits WHERE time > ?1 OR (time = ?1 AND id > ?2)", path_);
    for (std::size_t j = 0; j < k; ++j) {
      newer.Bind(1, pending[j].entry.time).Bind(2, pending[j].id);
      // `pending` is newest first, so queued visit j has j queued visits before it, plus every
      // file row newer than it.
      const std::size_t position = j + (newer.Step() ? static_cast<std::size_t>(newer.Integer(0)) : 0);
      newer.Reset();
      if (wanted(position)) found.emplace_back(position, &pending[j]);
    }
    // The positions of the file rows and the queued visits are distinct, so sorting by position
    // gives the merged order.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, entry] : found) slice.entries.push_back(*entry);
  });
  return slice;
}

// Returns the queued visits that are not in the read transaction's snapshot, newest first, with
// ids and, if a filter is given, only those whose title contains it.
std::vector<StoredEntry> SqliteStore::PendingVisits(sqlite3* db, const std::string& filter) {
  // The read transaction's state of the file is fixed by this first read; the queue is copied after
  // it, so a visit committed since is still in the queue, with the id it got.
  Statement last(db, "SELECT max(id) FROM visits", path_);
  // max(id) of an empty table is NULL, which reads as 0, so the first id is 1.
  std::int64_t next = (last.Step() ? last.Integer(0) : 0) + 1;
  std::vector<PendingVisit> queued;
  {
    std::lock_guard lock(mutex_);
    queued.assign(pending_.begin(), pending_.end());
  }
  if (queued.empty()) return {};
  Statement there(db, "SELECT 1 FROM visits WHERE id = ?1 AND time = ?2 AND address = ?3", path_);
  const std::string folded = LowerCase(filter);
  std::vector<StoredEntry> visits;
  for (PendingVisit& visit : queued) {
    if (visit.id != 0) {
      there.Bind(1, visit.id).Bind(2, visit.entry.time).Bind(3, visit.entry.address);
      const bool committed = there.Step();
      there.Reset();
      // Already in the snapshot, so the file rows count it and it must not be shown twice.
      if (committed) continue;
      next = std::max(next, visit.id + 1);
    } else {
      // Unwritten visits get ids after the highest in the file or the queue. With max id 40 and a
      // queue of [41 unwritten, 0, 0], they get 41, 42 and 43.
      visit.id = next++;
    }
    if (!folded.empty() && LowerCase(visit.entry.title).find(folded) == std::string::npos) continue;
    visits.push_back({visit.id, std::move(visit.entry)});
  }
  std::sort(visits.begin(), visits.end(), Newer);
  return visits;
}

// Keeps every visit with its lowercased title, oldest first by (time, id), reading only rows with
// ids above foldedLastId_ when nothing has gone.
void SqliteStore::RefreshFoldedVisits(sqlite3* db) {
  Statement count(db, "SELECT count(*) FROM visits", path_);
  const auto total = count.Step() ? static_cast<std::size_t>(count.Integer(0)) : 0;
  Statement added(
      db, "SELECT id, db_identity, db_path, db_name, address, title, time FROM visits WHERE id > ?1", path_);
  added.Bind(1, foldedLastId_);
  std::vector<StoredEntry> rows = ReadEntries(added, 0);
  // A count that does not match means rows were deleted: a cache of 100 with 3 new rows but 93 in
  // the file reloads all of them.
  if (foldedVisits_.size() + rows.size() != total) {
    // Some went (cleared, forgotten, or another reader's changes): read them all again.
    foldedVisits_.clear();
    foldedLastId_ = 0;
    Statement all(db, "SELECT id, db_identity, db_path, db_name, address, title, time FROM visits", path_);
    rows = ReadEntries(all, total);
  }
  const auto before = [](const FoldedVisit& a, const FoldedVisit& b) {
    return std::pair(a.visit.entry.time, a.visit.id) < std::pair(b.visit.entry.time, b.visit.id);
  };
  const std::size_t old = foldedVisits_.size();
  for (StoredEntry& row : rows) {
    foldedLastId_ = std::max(foldedLastId_, row.id);
    std::string folded = LowerCase(row.entry.title);
    foldedVisits_.push_back({std::move(row), std::move(folded)});
  }
  // New visits usually come last already; an import of older ones does not.
  if (!std::is_sorted(foldedVisits_.begin() + static_cast<std::ptrdiff_t>(old), foldedVisits_.end(),
                      before) ||
      (old > 0 && old < foldedVisits_.size() && before(foldedVisits_[old], foldedVisits_[old - 1])))
    std::sort(foldedVisits_.begin(), foldedVisits_.end(), before);
}

// Walks the cache newest first and places each filtered queued visit ahead of the first older
// match. `take` counts every match and keeps those in the window: with start 2 and limit 2 over
// six matches, it keeps the third and fourth and reports 6.
EntrySlice SqliteStore::FilterFoldedVisits(const EntryQuery& query,
                                           const std::vector<StoredEntry>& pending) const {
  const std::string filter = LowerCase(query.filter);
  EntrySlice slice;
  const auto take = [&](const StoredEntry& visit) {
    if (slice.total >= query.start && slice.total - query.start < query.limit) slice.entries.push_back(visit);
    ++slice.total;
  };
  auto queued = pending.begin();
  for (auto visit = foldedVisits_.rbegin(); visit != foldedVisits_.rend(); ++visit) {
    if (visit->folded.find(filter) == std::string::npos) continue;
    for (; queued != pending.end() && Newer(*queued, visit->visit); ++queued) take(*queued);
    take(visit->visit);
  }
  // Queued visits older than every cached match come last.
  for (; queued != pending.end(); ++queued) take(*queued);
  return slice;
}

void SqliteStore::ClearHistory() {
  CheckWritable();
  Run([&](sqlite3* db) {
    Transaction transaction(db, path_);
    Execute(db, "DELETE FROM visits", path_);
    transaction.Commit();
    // secure_delete zeroed the freed pages; the checkpoint copies them into the file and empties the
    // log, which still held the old pages. Another reader in the log keeps it: then it empties later.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  });
  // Drops the cache after the delete, so the next filtered History reads the file again.
  ForgetFoldedVisits();
}

void SqliteStore::ForgetVisitsBefore(std::int64_t time) {
  CheckWritable();
  Run([&](sqlite3* db) {
    Transaction transaction(db, path_);
    Statement(db, "DELETE FROM visits WHERE time < ?1", path_).Bind(1, time).Run();
    transaction.Commit();
  });
  ForgetFoldedVisits();
}

// Deletes without waiting; like any posted work, its failure appears only through TakeFault.
void SqliteStore::ForgetVisitsBeforeLater(std::int64_t time) {
  Post([this, time](sqlite3* db) {
    Transaction transaction(db, path_);
    Statement(db, "DELETE FROM visits WHERE time < ?1", path_).Bind(1, time).Run();
    transaction.Commit();
    // Runs on the worker and takes readMutex_ there, so it waits for any Read in progress.
    ForgetFoldedVisits();
  });
}

// Guarded by readMutex_, the lock that Read holds while the cache is refreshed and scanned.
void SqliteStore::ForgetFoldedVisits() {
  std::lock_guard lock(readMutex_);
  foldedVisits_.clear();
  foldedLastId_ = 0;
}

std::optional<std::string> SqliteStore::Setting(const std::string& key) {
  std::optional<std::string> value;
  Read([&](sqlite3* db) {
    Statement select(db, "SELECT value FROM settings WHERE key = ?1", path_);
    select.Bind(1, key);
    // An absent key leaves the optional empty.
    if (select.Step()) value = select.Text(0);
  });
  return value;
}

void SqliteStore::SetSetting(const std::string& key, const std::string& value) {
  SetSettings({{key, value}});
}

void SqliteStore::SetSettings(const std::vector<std::pair<std::string, std::string>>& settings) {
  CheckWritable();
  Run([&](sqlite3* db) {
    Transaction transaction(db, path_);
    // The key is the primary key, so REPLACE overwrites it; within one call, a later pair for the
    // same key wins.
    Statement insert(db, "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)", path_);
    for (const auto& [key, value] : settings) {
      insert.Bind(1, key).Bind(2, value);
      insert.Run();
    }
    transaction.Commit();
  });
}

void SqliteStore::RememberDatabase(const KnownDatabase& database) {
  // Opening a database (start-up among them) does not wait for the disk or another process's lock.
  Post([this, database](sqlite3* db) {
    Transaction transaction(db, path_);
    Statement(db,
              "INSERT OR REPLACE INTO databases(identity, path, name, title, articles, last_used)"
              " VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
              path_)
        .BindDatabase(1, database.database)
        .Bind(4, database.title)
        .Bind(5, database.articles)
        .Bind(6, database.lastUsed)
        .Run();
    transaction.Commit();
  });
}

bool SqliteStore::ForgetDatabase(const std::string& identity) {
  CheckWritable();
  bool forgotten = false;
  Run([&](sqlite3* db) {
    Transaction transaction(db, path_);
    Statement(db, "DELETE FROM databases WHERE identity = ?1", path_).Bind(1, identity).Run();
    // Identity is the primary key, so at most one row goes.
    forgotten = sqlite3_changes(db) > 0;
    transaction.Commit();
  });
  return forgotten;
}

std::vector<KnownDatabase> SqliteStore::KnownDatabases() {
  std::vector<KnownDatabase> databases;
  Read([&](sqlite3* db) {
    Statement select(db,
                     "SELECT identity, path, name, title, articles, last_used FROM databases"
                     " ORDER BY last_used DESC",
                     path_);
    // Most recently used first.
    while (select.Step())
      databases.push_back({ReadDatabase(select, 0), select.Text(3), select.Integer(4), select.Integer(5)});
  });
  return databases;
}

std::string SqliteStore::TakeFault() {
  std::lock_guard lock(mutex_);
  std::string fault;
  // Swapping returns the last recorded fault and clears it; each new fault overwrites the one
  // before, so only the latest is kept.
  fault.swap(fault_);
  return fault;
}

}  // namespace vellumar
