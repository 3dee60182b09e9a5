// The SQLite store on disk: what survives a restart, migrations from the previous schema, and the
// faults the opener must survive without losing what the user kept.
#include "store/sqlite_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "store/null_store.h"
#include "store/open_store.h"
#include "tests/support/scoped_state.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_platform.h"

namespace vellumar::test {
namespace {

namespace fs = std::filesystem;

Entry Page(int n, std::int64_t time = 1000) {
  return Entry{{"db-1", "/data/Orrindex.orx", "Orrindex.orx"},
               std::to_string(n) + ".htm",
               "Article " + std::to_string(n),
               time};
}

// A connection of the test's own, to look at the file as another program would.
class RawConnection {
 public:
  explicit RawConnection(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
    sqlite3_busy_timeout(db_, 5000);
  }
  ~RawConnection() { sqlite3_close(db_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  sqlite3* get() const { return db_; }
  // The first column of the first row, as text; the SQL is the test's own constant.
  std::string Query(const std::string& sql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
    std::string value;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr)
      value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    return value;
  }

 private:
  sqlite3* db_ = nullptr;
};

std::vector<std::string> SetAsideFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& name : FolderNames(folder))
    if (name.rfind("vellumar.sqlite3.corrupt-", 0) == 0) names.push_back(name);
  return names;
}

TEST(SqliteStore, WhatWasSavedIsThereAfterReopening) {
  TempDir folder;
  const std::string path = folder / "vellumar.sqlite3";
  {
    auto store = SqliteStore::Open(path);
    store->AddBookmark(Page(1));
    store->SetSetting("zoom", "120");
    for (int i = 0; i < 20; ++i) store->RecordVisit(Page(i, 2000 + i));
    // Closing at once: the queued visits are written before the store closes.
  }
  auto store = SqliteStore::Open(path);
  EXPECT_EQ(store->FileSchemaVersion(), kStoreSchemaVersion);
  EXPECT_EQ(store->AllBookmarks().at(0).entry, Page(1));
  EXPECT_EQ(store->Setting("zoom"), "120");
  EXPECT_EQ(store->History({}).total, 20u);
  EXPECT_EQ(store->TakeFault(), "");
  RawConnection raw(path);
  EXPECT_EQ(raw.Query("PRAGMA journal_mode"), "wal");
}

// A store written by the previous version (schema 1: no library of databases) opens with its
// bookmarks, history and settings, and is brought to the current schema.
TEST(SqliteStore, AStoreOfThePreviousSchemaIsMigrated) {
  TempDir folder;
  const std::string path = folder / "vellumar.sqlite3";
  {
    RawConnection raw(path);
    MigrateStoreSchema(raw.get(), path, kStoreSchemaVersion - 1);
    ASSERT_EQ(raw.Query("PRAGMA user_version"), std::to_string(kStoreSchemaVersion - 1));
    ASSERT_EQ(raw.Query("SELECT count(*) FROM sqlite_schema WHERE name = 'databases'"), "0");
    raw.Query(
        "INSERT INTO bookmarks(db_identity, db_path, db_name, address, title, time)"
        " VALUES('db-1', '/data/Orrindex.orx', 'Orrindex.orx', '1.htm', 'Article 1', 1000)");
    raw.Query(
        "INSERT INTO visits(db_identity, db_path, db_name, address, title, time)"
        " VALUES('db-1', '/data/Orrindex.orx', 'Orrindex.orx', '2.htm', 'Article 2', 1000)");
    raw.Query("INSERT INTO settings(key, value) VALUES('zoom', '80')");
  }
  auto store = SqliteStore::Open(path);
  EXPECT_EQ(store->FileSchemaVersion(), kStoreSchemaVersion - 1);
  EXPECT_EQ(store->AllBookmarks().at(0).entry, Page(1));
  EXPECT_EQ(store->History({}).entries.at(0).entry, Page(2));
  EXPECT_EQ(store->Setting("zoom"), "80");
  const KnownDatabase known{{"db-1", "/data/Orrindex.orx", "Orrindex.orx"}, "Orrindex", 2671, 1000};
  store->RememberDatabase(known);
  EXPECT_EQ(store->KnownDatabases(), std::vector<KnownDatabase>{known});
  store.reset();
  RawConnection raw(path);
  EXPECT_EQ(raw.Query("PRAGMA user_version"), std::to_string(kStoreSchemaVersion));
}

// The filter reads folded titles kept in memory: they follow every change to the file, this store's,
// another reader's, and removals.
TEST(SqliteStore, TheFilteredHistoryFollowsEveryChange) {
  TempDir folder;
  const std::string path = folder / "vellumar.sqlite3";
  auto store = SqliteStore::Open(path);
  auto other = SqliteStore::Open(path);
  const auto filtered = [&](const std::string& filter) {
    std::vector<std::string> found;
    const EntrySlice slice = store->History({filter, 0, 100});
    for (const StoredEntry& e : slice.entries) found.push_back(e.entry.address);
    EXPECT_EQ(slice.total, found.size());
    return found;
  };
  store->AddVisits({Page(1, 1000), Page(12, 1001)});
  EXPECT_EQ(filtered("ARTICLE 1"), (std::vector<std::string>{"12.htm", "1.htm"}));
  store->RecordVisit(Page(10, 1002));
  other->AddVisits({Page(11, 999)});  // older than the rest, by another reader
  EXPECT_EQ(filtered("article 1"), (std::vector<std::string>{"10.htm", "12.htm", "1.htm", "11.htm"}));
  EXPECT_EQ(filtered("e 12"), (std::vector<std::string>{"12.htm"}));
  EXPECT_EQ(filtered("%"), (std::vector<std::string>{}));
  store->ForgetVisitsBefore(1001);
  EXPECT_EQ(filtered("article"), (std::vector<std::string>{"10.htm", "12.htm"}));
  store->ClearHistory();
  store->AddVisits({Page(13, 2000), Page(14, 2001)});
  EXPECT_EQ(filtered("article"), (std::vector<std::string>{"14.htm", "13.htm"}));
  // A slice of them: the second only, with the total of all.
  const EntrySlice second = store->History({"article", 1, 1});
  EXPECT_EQ(second.total, 2u);
  ASSERT_EQ(second.entries.size(), 1u);
  EXPECT_EQ(second.entries[0].entry.address, "13.htm");
}

TEST(OpenStore, CreatesAMissingDataFolder) {
  TempDir root;
  const std::string folder = root / "data/share/vellumar/";
  OpenedStore opened = OpenStore(folder);
  EXPECT_EQ(opened.store->Mode(), StoreMode::Writable);
  EXPECT_EQ(opened.message, "");
  EXPECT_TRUE(opened.store->AddBookmark(Page(1)));
  EXPECT_TRUE(fs::is_regular_file(folder + "vellumar.sqlite3"));
}

// Nothing can be kept: the reader gets a store that lists nothing and says why on every change, and
// nothing is written anywhere.
TEST(OpenStore, AFolderThatCannotBeUsedGivesTheNullStoreWithItsReason) {
  TempDir root;
  WriteFileBytes(root / "file", "x");
  struct Case {
    std::string name, folder;
  };
  std::vector<Case> cases{{"below a file", root / "file/vellumar/"}, {"no data folder", ""}};
  if (geteuid() != 0) {  // root writes into read-only folders
    fs::create_directory(root / "locked");
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    cases.push_back({"read-only folder", root / "locked/"});
  }
  for (const Case& c : cases) {
    OpenedStore opened = OpenStore(c.folder);
    EXPECT_EQ(opened.store->Mode(), StoreMode::Unavailable) << c.name;
    EXPECT_TRUE(opened.store->AllBookmarks().empty()) << c.name;
    try {
      opened.store->ToggleBookmark(Page(1));
      ADD_FAILURE() << c.name << ": saved";
    } catch (const StoreError& error) {
      EXPECT_NE(std::string(error.what()).find("Cannot save"), std::string::npos) << error.what();
      if (!c.folder.empty()) {
        EXPECT_NE(std::string(error.what()).find(c.folder), std::string::npos) << error.what();
      }
    }
    opened.store->RecordVisit(Page(2));
    EXPECT_NE(opened.store->TakeFault(), "") << c.name;
    EXPECT_EQ(opened.store->TakeFault(), "") << c.name;  // said once
  }
  EXPECT_EQ(FolderNames(root.path()), (std::set<std::string>{"file"}));
}

std::string StoreWithBookmarks(const std::string& path, int count) {
  {
    auto store = SqliteStore::Open(path);
    for (int i = 0; i < count; ++i) {
      Entry entry = Page(i);
      entry.title += std::string(200, 'x');
      store->AddBookmark(entry);
    }
  }
  // Closed: the log was copied into the file and removed, so the file alone holds the store.
  return ReadFileBytes(path);
}

// Whatever is wrong with the file, it is kept aside byte for byte, a fresh store is started, and the
// user is told once.
TEST(OpenStore, ADamagedStoreIsSetAsideAndAFreshOneStarted) {
  TempDir scratch;
  const std::string good = StoreWithBookmarks(scratch / "good.sqlite3", 200);
  ASSERT_GT(good.size(), 40000u);
  std::string damagedTable = good;
  // The middle of the file is the inside of the bookmarks table; the header and schema stay whole.
  for (std::size_t i = good.size() / 2; i < good.size() / 2 + 3000; ++i) damagedTable[i] = '\x5a';
  struct Case {
    std::string name, bytes;
  };
  const std::vector<Case> cases{
      {"not SQLite", "These are not the bookmarks you are looking for.\n"},
      {"truncated", good.substr(0, good.size() / 2 + 100)},
      {"damaged table", damagedTable},
      {"header only", good.substr(0, 100)},
  };
  for (const Case& c : cases) {
    TempDir folder;
    WriteFileBytes(folder / "vellumar.sqlite3", c.bytes);
    OpenedStore opened = OpenStore(folder.path());
    EXPECT_EQ(opened.store->Mode(), StoreMode::Writable) << c.name;
    const auto aside = SetAsideFiles(folder.path());
    ASSERT_EQ(aside.size(), 1u) << c.name;
    EXPECT_EQ(ReadFileBytes(folder / aside[0]), c.bytes) << c.name;
    EXPECT_NE(opened.message.find(aside[0]), std::string::npos) << opened.message;
    EXPECT_NE(opened.message.find("damaged"), std::string::npos) << opened.message;
    EXPECT_TRUE(opened.store->AllBookmarks().empty()) << c.name;
    EXPECT_TRUE(opened.store->AddBookmark(Page(1))) << c.name;
    opened.store.reset();

    OpenedStore again = OpenStore(folder.path());
    EXPECT_EQ(again.message, "") << c.name;
    EXPECT_EQ(again.store->AllBookmarks().size(), 1u) << c.name;
    EXPECT_EQ(SetAsideFiles(folder.path()).size(), 1u) << c.name;
  }
}

// The check of every page left to the store's thread (as the window opens it: after its first page)
// finds the same faults:
// the file is kept aside byte for byte, a fresh store takes its place before anything is written (a
// visit recorded meanwhile goes into it), and the user is told once; a whole store is left as it is.
TEST(OpenStore, TheCheckLeftToTheStoresThreadSetsADamagedStoreAsideToo) {
  TempDir scratch;
  const std::string good = StoreWithBookmarks(scratch / "good.sqlite3", 200);
  std::string damagedTable = good;
  for (std::size_t i = good.size() / 2; i < good.size() / 2 + 3000; ++i) damagedTable[i] = '\x5a';
  struct Case {
    std::string name, bytes;
    bool damaged;
  };
  const std::vector<Case> cases{
      {"not SQLite", "These are not the bookmarks you are looking for.\n", true},
      {"truncated", good.substr(0, good.size() / 2 + 100), true},
      {"damaged table", damagedTable, true},
      {"header only", good.substr(0, 100), true},
      {"whole", good, false},
  };
  for (const Case& c : cases) {
    TempDir folder;
    WriteFileBytes(folder / "vellumar.sqlite3", c.bytes);
    std::promise<void> done;
    std::future<void> checked = done.get_future();
    OpenedStore opened = OpenStore(folder.path(), {true, [&done] { done.set_value(); }});
    ASSERT_EQ(opened.store->Mode(), StoreMode::Writable) << c.name;
    opened.store->RecordVisit(Page(7, 3000));
    // Found at once (not a store at all), or left until the window asks, as its first page is shown.
    if (opened.message.empty()) {
      EXPECT_EQ(checked.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout) << c.name;
    }
    opened.store->BeginCheck();
    ASSERT_EQ(checked.wait_for(std::chrono::seconds(20)), std::future_status::ready) << c.name;
    const std::string told = opened.message + opened.store->TakeFault();
    const auto aside = SetAsideFiles(folder.path());
    if (c.damaged) {
      ASSERT_EQ(aside.size(), 1u) << c.name;
      EXPECT_EQ(ReadFileBytes(folder / aside[0]), c.bytes) << c.name;
      EXPECT_NE(told.find(aside[0]), std::string::npos) << c.name << ": " << told;
      EXPECT_NE(told.find("damaged"), std::string::npos) << told;
      EXPECT_TRUE(opened.store->AllBookmarks().empty()) << c.name;
    } else {
      EXPECT_TRUE(aside.empty()) << c.name;
      EXPECT_EQ(told, "") << c.name;
      EXPECT_EQ(opened.store->AllBookmarks().size(), 200u) << c.name;
    }
    EXPECT_EQ(opened.store->TakeFault(), "") << c.name;  // told once
    EXPECT_TRUE(opened.store->AddBookmark(Page(1000))) << c.name;
    EXPECT_EQ(opened.store->History({}).total, 1u) << c.name;
    opened.store.reset();

    OpenedStore again = OpenStore(folder.path());
    EXPECT_EQ(again.message, "") << c.name;
    EXPECT_EQ(again.store->AllBookmarks().size(), c.damaged ? 1u : 201u) << c.name;
    EXPECT_EQ(again.store->History({}).total, 1u) << c.name;
    EXPECT_EQ(SetAsideFiles(folder.path()).size(), aside.size()) << c.name;
  }
}

TEST(OpenStore, TheSetAsideNameCarriesTheLocalDateAndTime) {
  ScopedEnv zone("TZ", "UTC");
  EXPECT_EQ(SetAsideName("/d/vellumar.sqlite3", 1765636496), "/d/vellumar.sqlite3.corrupt-20251213-143456");
}

// A store of a newer version is read, never written or downgraded.
TEST(OpenStore, AStoreOfANewerVersionIsOnlyRead) {
  TempDir folder;
  const std::string path = folder / "vellumar.sqlite3";
  {
    auto store = SqliteStore::Open(path);
    store->AddBookmark(Page(1));
  }
  const std::string newer = std::to_string(kStoreSchemaVersion + 1);
  { RawConnection(path).Query("PRAGMA user_version = " + newer); }
  const std::string before = ReadFileBytes(path);

  OpenedStore opened = OpenStore(folder.path());
  EXPECT_EQ(opened.store->Mode(), StoreMode::ReadOnly);
  EXPECT_NE(opened.message.find("newer version"), std::string::npos) << opened.message;
  EXPECT_EQ(opened.store->AllBookmarks().at(0).entry, Page(1));
  EXPECT_THROW(opened.store->ToggleBookmark(Page(2)), StoreError);
  EXPECT_THROW(opened.store->SetSetting("zoom", "1"), StoreError);
  opened.store->RecordVisit(Page(3));
  auto& sqlite = dynamic_cast<SqliteStore&>(*opened.store);
  sqlite.Flush();
  EXPECT_NE(opened.store->TakeFault().find("newer version"), std::string::npos);
  opened.store.reset();
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(RawConnection(path).Query("PRAGMA user_version"), newer);
  EXPECT_TRUE(SetAsideFiles(folder.path()).empty());
}

// A full disk, made two ways: SQLite's own page limit (SQLITE_FULL), and the system refusing to let
// the file grow (RLIMIT_FSIZE: EFBIG, an I/O error to SQLite). The change fails with a message that
// says so; what was saved before is there, and the file is whole.
TEST(SqliteStore, AFullDiskGivesAClearMessageAndLeavesTheStoreWhole) {
  struct Case {
    std::string name, expected;
    bool systemLimit;
  };
  for (const Case& c : {Case{"page limit", "the disk is full", false},
                        Case{"file size limit", "the disk could not be written (", true}}) {
    TempDir folder;
    const std::string path = folder / "vellumar.sqlite3";
    { SqliteStore::Open(path); }
    std::vector<Entry> saved;
    std::string message;
    {
      SqliteStoreOptions options;
      if (!c.systemLimit) options.maxPageCount = 40;
      auto store = SqliteStore::Open(path, false, options);
      std::optional<ScopedFileSizeLimit> limit;
      if (c.systemLimit) {
        limit.emplace(160 * 1024);
        if (!limit->Enforced()) GTEST_SKIP() << "no file size limit here";
      }
      for (int i = 0; i < 2000 && message.empty(); ++i) {
        Entry entry = Page(i);
        entry.title += std::string(1000, 'x');
        try {
          store->AddBookmark(entry);
          saved.push_back(entry);
        } catch (const StoreError& error) {
          message = error.what();
        }
      }
    }
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find(path), std::string::npos) << message;
    ASSERT_GT(saved.size(), 3u) << c.name;
    auto store = SqliteStore::Open(path);
    EXPECT_EQ(store->AllBookmarks().size(), saved.size()) << c.name;
    store.reset();
    EXPECT_EQ(RawConnection(path).Query("PRAGMA integrity_check"), "ok") << c.name;
  }
}

// Clearing the history removes the titles from the file and its log, not just from view.
TEST(SqliteStore, ClearingTheHistoryRemovesItsTitlesFromTheFile) {
  TempDir folder;
  const std::string path = folder / "vellumar.sqlite3";
  const std::string marker = "Qzv-private-reading-";
  auto store = SqliteStore::Open(path);
  for (int i = 0; i < 300; ++i) {
    Entry visit = Page(i);
    visit.title = marker + std::to_string(i);
    store->RecordVisit(visit);
  }
  store->AddBookmark(Page(1));
  store->Flush();
  const auto fileBytes = [&] {
    std::string bytes = ReadFileBytes(path);
    if (fs::exists(path + "-wal")) bytes += ReadFileBytes(path + "-wal");
    return bytes;
  };
  ASSERT_NE(fileBytes().find(marker), std::string::npos);
  store->ClearHistory();
  EXPECT_EQ(fileBytes().find(marker), std::string::npos);
  EXPECT_EQ(store->AllBookmarks().size(), 1u);
}

// Another program holds the write lock: RecordVisit returns at once, and the visits are written once
// the lock is let go.
TEST(SqliteStore, RecordingAVisitNeverWaitsForABusyStore) {
  TempDir folder;
  const std::string path = folder / "vellumar.sqlite3";
  auto store = SqliteStore::Open(path);
  RawConnection other(path);
  other.Query("BEGIN EXCLUSIVE");
  other.Query("INSERT INTO settings(key, value) VALUES('other', 'yes')");
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 50; ++i) store->RecordVisit(Page(i, 5000 + i));
  const auto spent = std::chrono::steady_clock::now() - start;
  EXPECT_LT(spent, std::chrono::milliseconds(100));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  other.Query("COMMIT");
  store->Flush();
  EXPECT_EQ(store->History({}).total, 50u);
  EXPECT_EQ(store->Setting("other"), "yes");
  EXPECT_EQ(store->TakeFault(), "");
}

std::vector<std::string> Addresses(const EntrySlice& slice) {
  std::vector<std::string> addresses;
  for (const StoredEntry& e : slice.entries) addresses.push_back(e.entry.address);
  return addresses;
}

// Reading the history never waits for the worker: with another program holding the write lock, the
// visits just recorded are listed at once among those of the file, filtered and sliced; once written
// they are listed once, in the same places, with the ids they got.
TEST(SqliteStore, TheHistoryListsTheVisitsStillQueuedWithoutWaiting) {
  TempDir folder;
  const std::string path = folder / "vellumar.sqlite3";
  auto store = SqliteStore::Open(path);
  store->AddVisits({Page(1, 1000), Page(2, 3000), Page(12, 2000)});
  RawConnection other(path);
  other.Query("BEGIN EXCLUSIVE");
  store->RecordVisit(Page(3, 2000));  // the same second as one in the file: recorded later, so newer
  store->RecordVisit(Page(4, 4000));
  struct Case {
    EntryQuery query;
    std::vector<std::string> addresses;
    std::size_t total;
  };
  const std::vector<Case> cases{
      {{}, {"4.htm", "2.htm", "3.htm", "12.htm", "1.htm"}, 5},
      {{"", 1, 2}, {"2.htm", "3.htm"}, 5},
      {{"", 3, 10}, {"12.htm", "1.htm"}, 5},
      {{"", 0, 1}, {"4.htm"}, 5},
      {{"ARTICLE", 0, 100}, {"4.htm", "2.htm", "3.htm", "12.htm", "1.htm"}, 5},
      {{"article 1", 0, 100}, {"12.htm", "1.htm"}, 2},
      {{"e 3", 0, 100}, {"3.htm"}, 1},
      {{"article", 2, 2}, {"3.htm", "12.htm"}, 5},
  };
  const auto check = [&](const char* when) {
    for (const Case& c : cases) {
      const EntrySlice slice = store->History(c.query);
      EXPECT_EQ(Addresses(slice), c.addresses) << when << " '" << c.query.filter << "' " << c.query.start;
      EXPECT_EQ(slice.total, c.total) << when << " '" << c.query.filter << "' " << c.query.start;
    }
  };
  const auto start = std::chrono::steady_clock::now();
  check("queued");
  const std::vector<StoredEntry> queued = store->History({}).entries;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  other.Query("ROLLBACK");
  store->Flush();
  check("written");
  const std::vector<StoredEntry> written = store->History({}).entries;
  ASSERT_EQ(written.size(), queued.size());
  for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i].id, queued[i].id) << i;
  EXPECT_EQ(store->TakeFault(), "");
}

// Visits committed while the history is being read are listed once: never twice, never missing.
TEST(SqliteStore, TheHistoryReadWhileVisitsAreWrittenListsEachOnce) {
  TempDir folder;
  auto store = SqliteStore::Open(folder / "vellumar.sqlite3");
  constexpr int kVisits = 300;
  // Visits whose recording began, and those whose recording returned.
  std::atomic<int> begun{0};
  std::atomic<int> recorded{0};
  std::jthread recorder([&] {
    for (int i = 0; i < kVisits; ++i) {
      begun = i + 1;
      store->RecordVisit(Page(i, 1000 + i));
      recorded = i + 1;
      if (i % 5 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (int before = 0; before < kVisits;) {
    before = recorded;
    for (const std::string filter : {"", "article"}) {
      const EntrySlice slice = store->History({filter, 0, 1000});
      const int after = begun;
      const std::vector<std::string> addresses = Addresses(slice);
      ASSERT_EQ(slice.total, addresses.size()) << filter;
      ASSERT_GE(static_cast<int>(slice.total), before) << filter;
      ASSERT_LE(static_cast<int>(slice.total), after) << filter;
      // Newest first, each once: the visits recorded last, counting down.
      for (std::size_t i = 0; i < addresses.size(); ++i)
        ASSERT_EQ(addresses[i], std::to_string(addresses.size() - 1 - i) + ".htm") << filter << " " << i;
    }
  }
  recorder.join();  // joined on a failed ASSERT too, as a jthread
  store->Flush();
  EXPECT_EQ(store->History({}).total, static_cast<std::size_t>(kVisits));
}

// A lock held past the busy timeout loses the queued visits, and says so; the store goes on working.
TEST(SqliteStore, VisitsThatCannotBeSavedAreReported) {
  TempDir folder;
  const std::string path = folder / "vellumar.sqlite3";
  SqliteStoreOptions options;
  options.busyTimeoutMilliseconds = 50;
  auto store = SqliteStore::Open(path, false, options);
  {
    RawConnection other(path);
    other.Query("BEGIN EXCLUSIVE");
    store->RecordVisit(Page(1));
    store->Flush();
    EXPECT_NE(store->TakeFault().find("locked"), std::string::npos);
    other.Query("ROLLBACK");
  }
  store->RecordVisit(Page(2));
  store->Flush();
  EXPECT_EQ(store->TakeFault(), "");
  EXPECT_EQ(store->History({}).total, 1u);
}

// Two readers at once, each with its own connection: every bookmark of both is there.
TEST(SqliteStore, TwoConnectionsBothWrite) {
  TempDir folder;
  const std::string path = folder / "vellumar.sqlite3";
  auto first = SqliteStore::Open(path);
  auto second = SqliteStore::Open(path);
  std::thread other([&] {
    for (int i = 0; i < 40; ++i) second->AddBookmark(Page(1000 + i));
  });
  for (int i = 0; i < 40; ++i) first->AddBookmark(Page(i));
  other.join();
  EXPECT_EQ(first->AllBookmarks().size(), 80u);
  EXPECT_EQ(second->AllBookmarks().size(), 80u);
}

}  // namespace
}  // namespace vellumar::test
