// What every store does, checked on the in-memory one and, where SQLite is built, on the SQLite one:
// the two must agree, as tests of the shell use the first in place of the second.
#include <gtest/gtest.h>

#include <memory>

#include "store/memory_store.h"
#include "tests/support/temp_dir.h"
#ifdef VELLUMAR_STORE_SQLITE
#include "store/sqlite_store.h"
#endif

namespace vellumar::test {
namespace {

// Builds an entry whose database is named after its identity, so Page("a", "1.htm", "One", 100)
// lies in database {"a", "/data/a.orx", "a.orx"}; two calls with the same identity give the same
// database.
Entry Page(const std::string& identity, const std::string& address, const std::string& title,
           std::int64_t time) {
  return Entry{{identity, "/data/" + identity + ".orx", identity + ".orx"}, address, title, time};
}

// Keeps only the addresses, in the order the store returned them, so one comparison checks both
// which entries came back and their order.
std::vector<std::string> Addresses(const std::vector<StoredEntry>& entries) {
  std::vector<std::string> addresses;
  for (const auto& e : entries) addresses.push_back(e.entry.address);
  return addresses;
}

// Each test gets a new, empty store held only in memory.
struct MemoryMaker {
  std::unique_ptr<Store> Make() { return std::make_unique<MemoryStore>(); }
};

#ifdef VELLUMAR_STORE_SQLITE
// Each fixture has its own folder, so each test opens a new database file and sees none of the
// rows of another test.
struct SqliteMaker {
  TempDir folder;
  std::unique_ptr<Store> Make() { return SqliteStore::Open(folder / "vellumar.sqlite3"); }
};
using Makers = ::testing::Types<MemoryMaker, SqliteMaker>;
#else
using Makers = ::testing::Types<MemoryMaker>;
#endif

template <typename Maker>
class StoreContract : public ::testing::Test {
 protected:
  // Declared before the store, because the store's initializer calls maker.Make(); members are
  // destroyed in reverse order, so the folder outlives the store that was opened in it.
  Maker maker;
  std::unique_ptr<Store> store = maker.Make();
};
// Runs every test below once for each maker type, so both stores must pass the same expectations.
TYPED_TEST_SUITE(StoreContract, Makers);

// Sorted by time, the entries are 300 (a/2.htm), 200 (a/3.htm), 200 (b/1.htm, added later) and 100
// (a/1.htm); the tie puts b/1.htm ahead of a/3.htm.
TYPED_TEST(StoreContract, BookmarksAreKeptOncePerDatabaseAndAddressNewestFirst) {
  Store& s = *this->store;
  EXPECT_TRUE(s.AddBookmark(Page("a", "1.htm", "One", 100)));
  EXPECT_TRUE(s.AddBookmark(Page("a", "2.htm", "Two", 300)));
  EXPECT_TRUE(s.AddBookmark(Page("a", "3.htm", "Three", 200)));
  EXPECT_TRUE(s.AddBookmark(Page("b", "1.htm", "One elsewhere", 200)));  // same address, other database
  // The database and address are already stored, so the add is refused even with a new title and
  // time.
  EXPECT_FALSE(s.AddBookmark(Page("a", "1.htm", "One again", 400)));
  // Newest first; of the same time, the one added last first.
  EXPECT_EQ(Addresses(s.AllBookmarks()), (std::vector<std::string>{"2.htm", "1.htm", "3.htm", "1.htm"}));
  EXPECT_EQ(s.AllBookmarks()[2].entry, Page("a", "3.htm", "Three", 200));
  // The refused add left the first title in place.
  EXPECT_EQ(s.AllBookmarks()[3].entry.title, "One");
  EXPECT_TRUE(s.IsBookmarked("b", "1.htm"));
  EXPECT_FALSE(s.IsBookmarked("b", "2.htm"));

  // Skips one entry and takes two, giving b/1.htm and a/3.htm; the total still counts all four
  // matches, not only the two returned.
  const EntrySlice slice = s.Bookmarks({"", 1, 2});
  EXPECT_EQ(Addresses(slice.entries), (std::vector<std::string>{"1.htm", "3.htm"}));
  EXPECT_EQ(slice.total, 4u);
  // The filter ignores case: it matches "One" and "One elsewhere" but none of the other titles,
  // and b's entry at time 200 comes before a's at 100.
  const EntrySlice filtered = s.Bookmarks({"ONE", 0, 10});
  EXPECT_EQ(filtered.total, 2u);
  EXPECT_EQ(filtered.entries.at(0).entry.database.identity, "b");

  // Several at once: each added unless there, in one change.
  EXPECT_EQ(
      s.AddBookmarks({Page("c", "9.htm", "N", 1), Page("c", "9.htm", "N", 2), Page("a", "1.htm", "x", 3)}),
      1u);
  // Only c/9.htm was new; its repeat within the same batch and the existing a/1.htm were skipped,
  // so four plus one.
  EXPECT_EQ(s.AllBookmarks().size(), 5u);
}

TYPED_TEST(StoreContract, RemovingAndTogglingAffectOnlyThatPage) {
  Store& s = *this->store;
  s.AddBookmark(Page("a", "1.htm", "One", 100));
  s.AddBookmark(Page("b", "1.htm", "One", 100));
  // A removal affects only the named database: b's page at the same address stays.
  EXPECT_TRUE(s.RemoveBookmark("a", "1.htm"));
  EXPECT_FALSE(s.RemoveBookmark("a", "1.htm"));
  EXPECT_TRUE(s.IsBookmarked("b", "1.htm"));

  // The toggle returns true when it adds the page and false when it removes it; the second toggle
  // matches the page by database and address even though its time differs.
  EXPECT_TRUE(s.ToggleBookmark(Page("a", "7.htm", "Seven", 500)));
  EXPECT_TRUE(s.IsBookmarked("a", "7.htm"));
  EXPECT_FALSE(s.ToggleBookmark(Page("a", "7.htm", "Seven", 600)));
  EXPECT_FALSE(s.IsBookmarked("a", "7.htm"));

  // At this point only b/1.htm is left.
  const std::int64_t id = s.AllBookmarks().at(0).id;
  EXPECT_TRUE(s.RemoveBookmarkById(id));
  EXPECT_FALSE(s.RemoveBookmarkById(id));
  EXPECT_TRUE(s.AllBookmarks().empty());
}

TYPED_TEST(StoreContract, HistoryIsNewestFirstFilteredByTitleAndSliced) {
  Store& s = *this->store;
  s.RecordVisit(Page("a", "1.htm", "Binary tree", 100));
  s.RecordVisit(Page("a", "2.htm", "LINKED list", 300));
  s.RecordVisit(Page("a", "3.htm", "Hash table", 200));
  // Unlike bookmarks, visits are not made unique, so this repeat becomes a fifth row.
  s.RecordVisit(Page("a", "2.htm", "LINKED list", 300));  // the same page again, the same second
  s.RecordVisit(Page("b", "fulltext.htm?q=tree&start=0", "Full-text search for tree", 50));

  EntrySlice all = s.History({});
  EXPECT_EQ(all.total, 5u);
  EXPECT_EQ(Addresses(all.entries),
            (std::vector<std::string>{"2.htm", "2.htm", "3.htm", "1.htm", "fulltext.htm?q=tree&start=0"}));
  // The two visits at time 300 are ordered by id, so the one recorded later comes first.
  EXPECT_GT(all.entries[0].id, all.entries[1].id);

  struct Case {
    std::string filter;
    std::vector<std::string> addresses;
  };
  // The filter matches any part of the title, ignoring case, and spaces count as part of the text;
  // "%" and "_" are taken literally rather than as wildcards, so they match nothing.
  for (const Case& c : std::vector<Case>{{"tree", {"1.htm", "fulltext.htm?q=tree&start=0"}},
                                         {"Linked L", {"2.htm", "2.htm"}},
                                         {"HASH", {"3.htm"}},
                                         {"%", {}},
                                         {"_", {}},
                                         {"nothing", {}}}) {
    const EntrySlice slice = s.History({c.filter});
    EXPECT_EQ(Addresses(slice.entries), c.addresses) << c.filter;
    EXPECT_EQ(slice.total, c.addresses.size()) << c.filter;
  }

  // An offset of 1 skips the first 2.htm; a count of 2 then gives the second 2.htm and 3.htm.
  const EntrySlice middle = s.History({"", 1, 2});
  EXPECT_EQ(Addresses(middle.entries), (std::vector<std::string>{"2.htm", "3.htm"}));
  EXPECT_EQ(middle.total, 5u);
  // An offset past the end gives an empty slice, not an error.
  EXPECT_TRUE(s.History({"", 9, 2}).entries.empty());
}

TYPED_TEST(StoreContract, ClearingAndForgettingRemoveVisitsButNotBookmarks) {
  Store& s = *this->store;
  for (int i = 0; i < 5; ++i) s.RecordVisit(Page("a", std::to_string(i) + ".htm", "T", 100 * i));
  s.AddBookmark(Page("a", "1.htm", "T", 100));
  // The visits are at times 0, 100, 200, 300 and 400; only those strictly before 200 go, so 2.htm
  // stays.
  s.ForgetVisitsBefore(200);
  EXPECT_EQ(Addresses(s.History({}).entries), (std::vector<std::string>{"4.htm", "3.htm", "2.htm"}));
  s.ClearHistory();
  EXPECT_EQ(s.History({}).total, 0u);
  EXPECT_EQ(s.AllBookmarks().size(), 1u);
}

TYPED_TEST(StoreContract, AddedVisitsSkipThoseAlreadyThere) {
  Store& s = *this->store;
  s.RecordVisit(Page("a", "1.htm", "One", 100));
  // The first item is identical to the visit already recorded and is skipped; the other two differ
  // in time or database, so they are added.
  s.AddVisits(
      {Page("a", "1.htm", "One", 100), Page("a", "1.htm", "One", 101), Page("b", "1.htm", "One", 100)});
  s.AddVisits({Page("a", "1.htm", "One", 101)});
  EXPECT_EQ(s.History({}).total, 3u);
}

TYPED_TEST(StoreContract, TextsAreKeptByteForByte) {
  Store& s = *this->store;
  constexpr char kTitle[] = "<b>\"Quotes\" & 'more'</b>\0tail\xff\x01";
  // Subtracting one drops only the final terminator, so the embedded NUL and the bytes after it
  // stay part of the title.
  const std::string title(kTitle, sizeof kTitle - 1);
  // The identity holds an embedded NUL, the path has backslashes and a space, and the time is
  // negative.
  const Entry entry{{std::string("id\0x", 4), "C:\\data\\a b.orx", "a b.orx"}, "12.htm", title, -5};
  s.AddBookmark(entry);
  s.RecordVisit(entry);
  s.SetSetting("window", title);
  EXPECT_EQ(s.AllBookmarks().at(0).entry, entry);
  EXPECT_EQ(s.History({}).entries.at(0).entry, entry);
  EXPECT_EQ(s.Setting("window"), title);
}

TYPED_TEST(StoreContract, SettingsAndKnownDatabases) {
  Store& s = *this->store;
  EXPECT_EQ(s.Setting("zoom"), std::nullopt);
  s.SetSetting("zoom", "120");
  // A second set of the same key replaces its value.
  s.SetSetting("zoom", "90");
  s.SetSetting("history", "on");
  EXPECT_EQ(s.Setting("zoom"), "90");
  EXPECT_EQ(s.Setting("history"), "on");
  // One call both overwrites an existing key and adds a new one.
  s.SetSettings({{"zoom", "110"}, {"colours", "dark"}});
  EXPECT_EQ(s.Setting("zoom"), "110");
  EXPECT_EQ(s.Setting("colours"), "dark");

  const KnownDatabase a{{"a", "/x/a.orx", "a.orx"}, "Alpha", 10, 100};
  const KnownDatabase b{{"b", "/x/b.orx", "b.orx"}, "Beta", 20, 200};
  KnownDatabase movedA{{"a", "/y/a2.orx", "a2.orx"}, "Alpha", 10, 300};
  s.RememberDatabase(a);
  s.RememberDatabase(b);
  // Listed by the last field, largest first: b's 200 comes before a's 100.
  EXPECT_EQ(s.KnownDatabases(), (std::vector<KnownDatabase>{b, a}));
  s.RememberDatabase(movedA);
  // A database with the same identity replaces the old record, with its new path and file name, so
  // the list stays at two.
  EXPECT_EQ(s.KnownDatabases(), (std::vector<KnownDatabase>{movedA, b}));
}

TYPED_TEST(StoreContract, ForgottenDatabaseGoesAndTheOthersStay) {
  Store& s = *this->store;
  const KnownDatabase a{{"a", "/x/a.orx", "a.orx"}, "Alpha", 10, 100};
  const KnownDatabase b{{"b", "/x/b.orx", "b.orx"}, "Beta", 20, 200};
  const Entry bookmark{a.database, "3.htm", "Gamma", 150};
  s.RememberDatabase(a);
  s.RememberDatabase(b);
  s.AddBookmark(bookmark);
  // Forgetting succeeds only the first time, and it fails for an identity that was never
  // remembered.
  EXPECT_TRUE(s.ForgetDatabase("a"));
  EXPECT_FALSE(s.ForgetDatabase("a"));
  EXPECT_FALSE(s.ForgetDatabase("nobody"));
  EXPECT_EQ(s.KnownDatabases(), (std::vector<KnownDatabase>{b}));
  // What the user kept of it stays.
  EXPECT_TRUE(s.IsBookmarked("a", "3.htm"));
}

}  // namespace
}  // namespace vellumar::test
