/*
 * Tests the reader's memory of visits and bookmarks, and the command line that exports and imports
 * it. MemoryRig wires a recording browser, the browsing history, a Reader and a ReaderMemory onto
 * one store, then opens a small encyclopedia written to a temporary folder. Each click goes
 * through the history's BeforeNavigate, as a real link would. The tests then check the store and
 * the pages ReaderMemory writes into the page folder. The command-line tests run RunMemoryCommand
 * on store folders and check its exit status and what it prints.
 */
#include "app/shell/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/shell/memory_command.h"
#include "store/exchange.h"
#include "store/memory_store.h"
#include "store/null_store.h"
#include "store/open_store.h"
#include "tests/shell/shell_test_support.h"

namespace vellumar::test {
namespace {

namespace fs = std::filesystem;

// A fixed clock handed to ReaderMemory, so recorded visit times equal it exactly and the pruning
// test can place visits a given number of days before it.
constexpr std::int64_t kNow = 1765000000;

// The view's scroll position never matters here.
class StillScroll : public PageScroll {
 public:
  double ScrollPosition() override { return 0; }
  void ScrollTo(double) override {}
};

// The window's arrangement without the window: the stand-in browser, the history between it and the
// reader, the memory on a store, and the bottom panel's lines.
struct MemoryRig {
  TempDir dir;
  RecordingBrowser browser;
  StillScroll scroll;
  BrowsingHistory history{browser, scroll};
  RecordingHost host;
  Reader reader{history, host};
  // Owns the store, while store is the reference the rest of the rig uses; owned is declared
  // first, so it is filled before store binds to it.
  std::unique_ptr<Store> owned;
  Store& store;
  std::vector<std::string> said;
  // Declared last so it is built after the reader, history, store and said it refers to, since
  // members are built in declaration order.
  ReaderMemory memory;

  // Defaults to an in-memory store; a test can pass a NullStore or a store seeded beforehand. Each
  // line ReaderMemory reports is appended to said, and its clock always returns kNow.
  explicit MemoryRig(std::unique_ptr<Store> s = std::make_unique<MemoryStore>())
      : owned(std::move(s)),
        store(*owned),
        memory(
            reader, history, store, [this](const std::string& line) { said.push_back(line); },
            [] { return kNow; }) {
    history.Attach(reader);
    // Navigations started by the reader or by ReaderMemory pass through the same dispatcher as the
    // test's clicks.
    browser.beforeNavigate = [this](const std::string& url, bool& cancel) {
      history.BeforeNavigate(url, cancel);
    };
    // The database must be in place before OpenDatabase runs.
    WriteFileBytes(dir / "Orrindex.orx", SmallEncyclopedia().Bytes());
    // Construction alone is what the pruning test checks, so old visits must already be forgotten
    // once these steps end.
    memory.Start();
    // Stops here rather than letting a test run without an open database.
    if (!reader.OpenDatabase(dir.path())) throw std::runtime_error("start-up failed");
  }
  // The address as a view reports it: file:///tmp/x/HTML/3.htm here, file:///C:/x/HTML/3.htm on Windows.
  std::string Url(const std::string& address) const {
    std::string path = reader.PageFolder() + address;
    std::replace(path.begin(), path.end(), '\\', '/');
    return (path.starts_with('/') ? "file://" : "file:///") + path;
  }
  // Returns the history's cancel flag: true means the dispatcher took the link and navigated
  // itself, as for memory-page and filter links.
  bool Click(const std::string& address) {
    bool cancel = false;
    history.BeforeNavigate(Url(address), cancel);
    return cancel;
  }
  std::string Read(const std::string& name) const { return ReadFileBytes(reader.PageFolder() + name); }
  // Addresses in the store's order, which the first test shows is newest first.
  std::vector<std::string> HistoryAddresses() {
    std::vector<std::string> out;
    for (const StoredEntry& e : store.History(EntryQuery{}).entries) out.push_back(e.entry.address);
    return out;
  }
  std::string LastNavigation() const { return browser.navigations.empty() ? "" : browser.navigations.back(); }
  std::string Said() const { return said.empty() ? "" : said.back(); }
};

// Titles come from the database: 1.htm is Alpha and 3.htm is Gamma.
TEST(ReaderMemory, RecordsEachArticleShownWithItsTitleAndDatabase) {
  MemoryRig rig;
  rig.Click("1.htm");
  rig.Click("3.htm");
  const EntrySlice history = rig.store.History(EntryQuery{});
  ASSERT_EQ(history.total, 2u);
  EXPECT_EQ(history.entries[0].entry.address, "3.htm");
  EXPECT_EQ(history.entries[0].entry.title, "Gamma");
  EXPECT_EQ(history.entries[1].entry.title, "Alpha");
  EXPECT_EQ(history.entries[0].entry.database.identity, rig.reader.DatabaseIdentity());
  EXPECT_EQ(history.entries[0].entry.database.name, "Orrindex.orx");
  EXPECT_EQ(history.entries[0].entry.time, kNow);
  // The help page of the start and the memory pages are not pages of the database.
  rig.memory.ShowHistory();
  // Navigating to history.htm added no entry of its own.
  EXPECT_EQ(rig.HistoryAddresses(), (std::vector<std::string>{"3.htm", "1.htm"}));
}

// Turning history off is also saved in the store, which LoadPreferences reads back.
TEST(ReaderMemory, RecordsNothingWhileHistoryIsOff) {
  MemoryRig rig;
  Preferences off;
  off.rememberHistory = false;
  rig.memory.ChangePreferences(off);
  rig.Click("1.htm");
  EXPECT_TRUE(rig.HistoryAddresses().empty());
  EXPECT_FALSE(LoadPreferences(rig.store).rememberHistory);
}

// Before any article is shown the toggle refuses and stores nothing; toggling the same article a
// second time removes its bookmark.
TEST(ReaderMemory, TogglesTheBookmarkOfTheArticleShownAndSaysSo) {
  MemoryRig rig;
  rig.memory.ToggleBookmark();
  EXPECT_EQ(rig.Said(), "Only an article can be bookmarked.");
  EXPECT_TRUE(rig.store.AllBookmarks().empty());
  rig.Click("2.htm");
  rig.memory.ToggleBookmark();
  EXPECT_EQ(rig.Said(), "Bookmarked: Beta");
  ASSERT_EQ(rig.store.AllBookmarks().size(), 1u);
  EXPECT_EQ(rig.store.AllBookmarks()[0].entry.address, "2.htm");
  rig.memory.ToggleBookmark();
  EXPECT_EQ(rig.Said(), "Bookmark removed");
  EXPECT_TRUE(rig.store.AllBookmarks().empty());
}

// The store's reason is reported once across three visits, yet again at each bookmark attempt.
TEST(ReaderMemory, AStoreThatCannotSaveSaysWhyOnceForVisitsAndAtEveryBookmark) {
  MemoryRig rig(std::make_unique<NullStore>("Cannot save to \"/x/\": permission denied."));
  EXPECT_TRUE(rig.said.empty()) << "start-up without a store says nothing";
  rig.Click("1.htm");
  rig.Click("2.htm");
  rig.Click("3.htm");
  EXPECT_EQ(rig.said, (std::vector<std::string>{"Cannot save to \"/x/\": permission denied."}));
  rig.memory.ToggleBookmark();
  EXPECT_EQ(rig.Said(), "Cannot save to \"/x/\": permission denied.");
  // The pages still show, empty.
  rig.memory.ShowBookmarks();
  EXPECT_NE(rig.Read("bookmarks.htm").find("No bookmarks yet"), std::string::npos);
}

// The bookmark is made from 1.htm, and both memory pages then list it by title.
TEST(ReaderMemory, ShowsTheBookmarksAndHistoryPagesFromThePageFolder) {
  MemoryRig rig;
  rig.Click("1.htm");
  rig.memory.ToggleBookmark();
  rig.memory.ShowBookmarks();
  EXPECT_EQ(rig.LastNavigation(), rig.reader.PageFolder() + "bookmarks.htm");
  EXPECT_EQ(rig.reader.CurrentPage(), "bookmarks.htm");
  EXPECT_NE(rig.Read("bookmarks.htm").find("<a href=\"1.htm\">Alpha</a>"), std::string::npos);
  // The article's own file went with the light clean-up, as for the results page.
  EXPECT_FALSE(fs::exists(rig.reader.PageFolder() + "1.htm"));
  rig.memory.ShowHistory();
  EXPECT_EQ(rig.LastNavigation(), rig.reader.PageFolder() + "history.htm");
  EXPECT_NE(rig.Read("history.htm").find("<a href=\"1.htm\">Alpha</a>"), std::string::npos);
  // A link of the page leads to its article through the dispatcher.
  EXPECT_TRUE(rig.Click("1.htm"));
  EXPECT_EQ(rig.LastNavigation(), rig.reader.PageFolder() + "1.htm");
}

// The filter "GAM" matches "Gamma" whatever the case, and the page echoes the filter into its
// input's value.
TEST(ReaderMemory, TheFilterNarrowsTheHistoryByTitle) {
  MemoryRig rig;
  for (const char* page : {"1.htm", "2.htm", "3.htm"}) rig.Click(page);
  rig.memory.ShowHistory();
  EXPECT_TRUE(rig.Click("history.htm?q=GAM"));
  const std::string page = rig.Read("history.htm");
  EXPECT_NE(page.find("Gamma"), std::string::npos);
  EXPECT_EQ(page.find("Alpha"), std::string::npos);
  EXPECT_NE(page.find("value=\"GAM\""), std::string::npos);
  // "All pages" (the plain address, while the filtered page is shown) shows them all again.
  EXPECT_TRUE(rig.Click("history.htm"));
  EXPECT_NE(rig.Read("history.htm").find("Alpha"), std::string::npos);
}

// rightKey picks the key read from the page or some other key, and acts says whether clearing and
// removing should happen.
struct KeyCase {
  const char* label;
  bool rightKey;
  bool acts;
};

class KeyedRequest : public ::testing::TestWithParam<KeyCase> {};

// Only this run's pages carry the key: a link in an article cannot clear or remove anything.
TEST_P(KeyedRequest, ClearsAndRemovesOnlyWithTheRunsKey) {
  MemoryRig rig;
  rig.Click("1.htm");
  rig.memory.ToggleBookmark();
  rig.memory.ShowHistory();
  std::string key;
  {
    const std::string page = rig.Read("history.htm");
    const auto at = page.find("key=");
    ASSERT_NE(at, std::string::npos);
    // Takes the text after "key=" up to the next double quote: the length is the quote's position
    // minus at minus the four characters of "key=".
    key = page.substr(at + 4, page.find('"', at) - at - 4);
  }
  const std::string used = GetParam().rightKey ? key : "0123456789abcdef0123456789abcdef";
  rig.Click("1.htm");  // from an article, as a hostile link would be
  // The request is taken by the dispatcher with either key; only the store shows whether it acted.
  EXPECT_TRUE(rig.Click("history.htm?clear=1&key=" + used));
  EXPECT_EQ(rig.HistoryAddresses().empty(), GetParam().acts);
  const std::int64_t id = rig.store.AllBookmarks().at(0).id;
  EXPECT_TRUE(rig.Click("bookmarks.htm?key=" + used + "&remove=" + std::to_string(id)));
  EXPECT_EQ(rig.store.AllBookmarks().empty(), GetParam().acts);
  // Either way the bookmarks page is what is shown afterwards.
  EXPECT_EQ(rig.reader.CurrentPage(), "bookmarks.htm");
}

// Each instance is named by its label, giving RunsKey and OtherKey.
INSTANTIATE_TEST_SUITE_P(Table, KeyedRequest,
                         ::testing::Values(KeyCase{"RunsKey", true, true}, KeyCase{"OtherKey", false, false}),
                         [](const auto& p) { return std::string(p.param.label); });

// Going back makes history.htm again from the store, so Beta, visited after the page was first
// made, now appears.
TEST(ReaderMemory, BackToAMemoryPageMakesItAgainFromTheStore) {
  MemoryRig rig;
  rig.Click("1.htm");
  rig.memory.ShowHistory();
  rig.Click("2.htm");
  ASSERT_TRUE(rig.history.CanGoBack());
  rig.history.GoBack();
  EXPECT_EQ(rig.LastNavigation(), rig.reader.PageFolder() + "history.htm");
  const std::string page = rig.Read("history.htm");
  EXPECT_NE(page.find("Beta"), std::string::npos) << "the page shows the visit made after it";
  rig.history.GoBack();
  EXPECT_EQ(rig.LastNavigation(), rig.reader.PageFolder() + "1.htm");
}

// With seven days kept, a visit 8 days old (kNow minus 691200 seconds) is dropped and one 6 days
// old stays.
TEST(ReaderMemory, StartForgetsVisitsOlderThanTheKeptDays) {
  auto store = std::make_unique<MemoryStore>();
  const DatabaseRef db{"id", "/x/Orrindex.orx", "Orrindex.orx"};
  Preferences week;
  week.keepHistoryDays = 7;
  SavePreferences(*store, week);
  store->AddVisits({{db, "1.htm", "old", kNow - 8 * 86400}, {db, "2.htm", "recent", kNow - 6 * 86400}});
  MemoryRig rig(std::move(store));
  EXPECT_EQ(rig.HistoryAddresses(), (std::vector<std::string>{"2.htm"}));
}

// --- The command line -------------------------------------------------------------------------------

TEST(MemoryCommand, ExportsAndImportsThroughTheStoreFolder) {
  TempDir dir;
  const std::string from = dir.path() + "from/", to = dir.path() + "to/", file = dir.path() + "memory.json";
  {
    OpenedStore store = OpenStore(from);
    // Without a writable store nothing is kept to export, so the test cannot run.
    if (store.store->Mode() != StoreMode::Writable) GTEST_SKIP() << "a build without SQLite keeps nothing";
    // A title with markup must come back as the same raw text after the round trip.
    store.store->AddBookmark({{"id", "/x/Orrindex.orx", "Orrindex.orx"}, "3.htm", "Gamma <b>", kNow});
  }
  std::ostringstream out, error;
  // The same streams serve both runs, so out holds the import's summary too.
  EXPECT_EQ(RunMemoryCommand({"--export-memory", file}, from, out, error), 0) << error.str();
  EXPECT_EQ(RunMemoryCommand({"--import-memory", file}, to, out, error), 0) << error.str();
  EXPECT_NE(out.str().find("1 bookmark added"), std::string::npos) << out.str();
  OpenedStore imported = OpenStore(to);
  ASSERT_EQ(imported.store->AllBookmarks().size(), 1u);
  EXPECT_EQ(imported.store->AllBookmarks()[0].entry.title, "Gamma <b>");
}

// One takes the singular noun; zero and more take the plural.
TEST(MemoryCommand, ImportSummaryCountsInWords) {
  const struct {
    std::size_t bookmarks, visits;
    const char* said;
  } cases[] = {
      {0, 0, "0 bookmarks added and 0 visits read from m.json"},
      {1, 1, "1 bookmark added and 1 visit read from m.json"},
      {2, 12, "2 bookmarks added and 12 visits read from m.json"},
  };
  for (const auto& c : cases) EXPECT_EQ(ImportSummary({c.bookmarks, c.visits}, "m.json"), c.said);
}

// An empty status means the arguments are not a memory command at all, so nothing runs.
struct CommandCase {
  const char* label;
  std::vector<std::string> arguments;
  std::optional<int> status;
};

class MemoryCommandLine : public ::testing::TestWithParam<CommandCase> {};

TEST_P(MemoryCommandLine, RunsOnlyWhatItIsAskedAndSaysWhyItCannot) {
  TempDir dir;
  // A truncated JSON object, for the unreadable-file case.
  WriteFileBytes(dir / "not-json.json", "{\"format\": 1");
  std::vector<std::string> arguments = GetParam().arguments;
  for (std::string& argument : arguments) {
    // A leading "@" stands for a file inside the temporary folder.
    if (argument.starts_with("@")) argument = dir.path() + argument.substr(1);
  }
  std::ostringstream out, error;
  EXPECT_EQ(RunMemoryCommand(arguments, dir.path() + "store/", out, error), GetParam().status);
  // Failures must start with "vellumar: " and, when a single file is named, name that file.
  if (GetParam().status.value_or(0) != 0) {
    EXPECT_NE(error.str().find("vellumar: "), std::string::npos);
    if (arguments.size() == 2) {
      EXPECT_NE(error.str().find(arguments[1]), std::string::npos) << error.str();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MemoryCommandLine,
    ::testing::Values(CommandCase{"NoArguments", {}, std::nullopt},
                      CommandCase{"OtherArgument", {"--help"}, std::nullopt},
                      CommandCase{"ExportWithoutFile", {"--export-memory"}, 2},
                      CommandCase{"ImportTwoFiles", {"--import-memory", "a", "b"}, 2},
                      CommandCase{"ImportMissingFile", {"--import-memory", "@missing.json"}, 2},
                      CommandCase{"ImportBadFile", {"--import-memory", "@not-json.json"}, 2},
                      CommandCase{"ExportIntoMissingFolder", {"--export-memory", "@no/such/out.json"}, 2}),
    [](const auto& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace vellumar::test
