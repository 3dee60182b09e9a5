// Opening other databases: the switch is whole or nothing, each database has its own page folder,
// Back and Forward cross databases, the library page lists, opens and forgets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/shell/address.h"
#include "app/shell/find_box.h"
#include "app/shell/history.h"
#include "app/shell/memory.h"
#include "database/identity.h"
#include "pages/html_escape.h"
#include "search/search_page.h"
#include "store/library_address.h"
#include "store/library_page.h"
#include "store/memory_store.h"
#include "tests/shell/shell_test_support.h"

namespace vellumar::test {
namespace {

namespace fs = std::filesystem;

// A scroll that always reports position 0 and ignores requests, so history entries never depend on
// where a page was scrolled.
class StillScroll : public PageScroll {
 public:
  double ScrollPosition() override { return 0; }
  void ScrollTo(double) override {}
};

// A second encyclopedia: the same page names as the small one, other words in them.
Fixture OtherEncyclopedia(const std::string& word = "Zeta") {
  // Keeps the small encyclopedia's page names, so the same page number exists in both databases
  // and its text shows which one answered.
  Fixture f = SmallEncyclopedia();
  f.articles[1] = "<html><body><h1>" + word + " one</h1></body></html>";
  f.articles[3] = "<html><body><h1>" + word + " three</h1><p>Other text.</p></body></html>";
  f.articles[2670] = "<html><body><h1>" + word + " subjects</h1><a href=\"3.htm\">three</a></body></html>";
  // Titles and keywords are replaced whole. "greek" is no keyword here, so a search that still
  // finds Gamma was answered by the old lists.
  f.titles = {{1, word + " one"}, {3, word + " three"}, {2537, "Title Index"}, {2670, "Subjects Index"}};
  f.keywords = {{"zeta", {1, 3}}, {"only", {3}}};
  return f;
}

// Wires a recording browser, the history, a recording host and the reader together. It writes two
// databases into a temporary folder and opens that folder. It throws if opening fails, so no test
// runs on a half-built reader.
struct LibraryRig {
  TempDir dir;
  RecordingBrowser browser;
  StillScroll scroll;
  // Members are built in the order declared: history needs browser and scroll, and reader needs
  // history and host.
  BrowsingHistory history{browser, scroll};
  RecordingHost host;
  Reader reader{history, host};
  MemoryStore store;

  LibraryRig() {
    history.Attach(reader);
    // Routes the recording browser's navigation hook into the history, so navigations reach the
    // same check that clicks do.
    browser.beforeNavigate = [this](const std::string& url, bool& cancel) {
      history.BeforeNavigate(url, cancel);
    };
    reader.SetStore(store);
    reader.SetPagesRoot(dir / "cache/pages/");
    WriteFileBytes(dir / "Orrindex.orx", SmallEncyclopedia().Bytes());
    WriteFileBytes(dir / "other.orx", OtherEncyclopedia().Bytes());
    if (!reader.OpenDatabase(dir.path())) throw std::runtime_error("start-up failed");
  }
  std::string Read(const std::string& name) const { return ReadFileBytes(reader.PageFolder() + name); }
  // Offers an address inside the current page folder to the history and returns whether it was
  // cancelled. The tests expect true for every address the reader handles itself, article pages
  // included.
  bool Click(const std::string& address) {
    bool cancel = false;
    history.BeforeNavigate(reader.PageFolder() + address, cancel);
    return cancel;
  }
  // What the reader shows now, as a fingerprint of everything a page could come from.
  struct State {
    // All four are compared together: a failed switch or refused request must leave each of them
    // unchanged.
    std::string path, folder, identity, current;
    friend bool operator==(const State&, const State&) = default;
  };
  State Now() {
    return {reader.DatabasePath(), reader.PageFolder(), reader.DatabaseIdentity(), reader.CurrentPage()};
  }
};

TEST(SwitchDatabase, SwapsDatabaseListsAndPageFolderTogether) {
  LibraryRig rig;
  // Kept to check at the end that no page of the other database was written into this folder.
  const std::string besideFolder = rig.reader.PageFolder();
  rig.reader.ShowTitles();
  // The old lists are loaded before the switch: the new database must not be searched with them.
  LoadSearchLists(rig.reader.database(), rig.reader.lists());
  RunKeywordSearch(rig.reader.context(), rig.reader.lists(), "greek");
  ASSERT_NE(rig.Read("search.html").find("3.htm"), std::string::npos);

  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.dir / "other.orx"));
  // A successful switch reports no message.
  EXPECT_TRUE(rig.host.messages.empty());
  const std::string identity = DatabaseIdentity(rig.dir / "other.orx");
  EXPECT_EQ(rig.reader.DatabaseIdentity(), identity);
  // A database opened by switching gets a page folder named by its identity under the pages root.
  EXPECT_EQ(rig.reader.PageFolder(), rig.dir / ("cache/pages/" + identity + "/"));
  // Switching shows the new database's help page, with the stylesheet copied into its folder.
  EXPECT_EQ(rig.browser.navigations.back(), rig.reader.PageFolder() + "help.html");
  EXPECT_TRUE(fs::exists(rig.reader.PageFolder() + "orrindex.css"));

  rig.reader.ShowSubjects();
  EXPECT_NE(rig.Read("2670.htm").find("Zeta subjects"), std::string::npos);
  RunKeywordSearch(rig.reader.context(), rig.reader.lists(), "zeta");
  const std::string results = rig.Read("search.html");
  EXPECT_NE(results.find("Zeta three"), std::string::npos) << results;
  RunKeywordSearch(rig.reader.context(), rig.reader.lists(), "greek");
  // Only the old database's keywords hold "greek". Gamma's absence shows that the lists were
  // replaced along with the database.
  EXPECT_EQ(rig.Read("search.html").find("Gamma"), std::string::npos) << "an old list answered";
  // The specified folder beside the program got none of the other database's pages.
  EXPECT_FALSE(fs::exists(besideFolder + "2670.htm"));
}

TEST(SwitchDatabase, TheFindBoxSuggestsTheNewDatabasesTitles) {
  LibraryRig rig;
  FindBox box(rig.reader, [](const std::string&) {});
  box.Open();
  box.SetText("gam");
  // The title match plus the full-text row.
  ASSERT_EQ(box.Rows().size(), 2u);
  EXPECT_EQ(box.Rows()[0].label, "Gamma");
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.dir / "other.orx"));
  box.Open();
  box.SetText("gam");
  // After the switch, "gam" matches no title, so only the full-text row is left.
  EXPECT_EQ(box.Rows().size(), 1u) << "only the full-text row: no title of the old database";
  box.SetText("zeta th");
  ASSERT_EQ(box.Rows().size(), 2u);
  EXPECT_EQ(box.Rows()[0].label, "Zeta three");
  EXPECT_EQ(box.Rows()[0].article, 3);
}

TEST(LibraryScope, SuggestsTitlesOfEveryDatabaseMergedByRankAndOpensTheirDatabase) {
  LibraryRig rig;
  // A third database whose titles begin with "Gammazeta", so the prefix "gam" matches in two
  // databases.
  WriteFileBytes(rig.dir / "third.orx", OtherEncyclopedia("Gammazeta").Bytes());
  // Each visit makes the database known to the library. The last switch returns to Orrindex.orx.
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.dir / "third.orx"));
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.dir / "other.orx"));
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.dir / "Orrindex.orx"));
  FindBox box(rig.reader, [](const std::string&) {});
  box.SetScope(FindScope::Library);
  box.Open();
  box.SetText("gam");
  std::vector<std::string> labels;
  for (const FindRow& row : box.Rows()) labels.push_back(row.label);
  // Prefix matches before word matches; shorter first; the open database's own title unmarked.
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Gamma", "Gammazeta one \xE2\x80\x94 third",
                                      "Gammazeta three \xE2\x80\x94 third", LibraryFullTextRowLabel("gam")}));
  // Only titles of the other database begin with "zeta t". The first row carries the identity of
  // the database it opens.
  box.SetText("zeta t");
  ASSERT_GE(box.Rows().size(), 2u);
  EXPECT_EQ(box.Rows()[0].label, "Zeta three \xE2\x80\x94 other");
  EXPECT_EQ(box.Rows()[0].database, DatabaseIdentity(rig.dir / "other.orx"));

  // Choosing it opens its database, then its article.
  EXPECT_TRUE(box.Choose(0));
  EXPECT_EQ(rig.reader.DatabasePath(), rig.dir / "other.orx");
  EXPECT_EQ(rig.reader.CurrentPage(), "3.htm");
  EXPECT_NE(rig.Read("3.htm").find("Zeta three"), std::string::npos);

  // The open database's scope stays as it was.
  box.SetScope(FindScope::OpenDatabase);
  box.Open();
  box.SetText("gam");
  // In the open database's scope, "gam" again gives only the full-text row, even though the
  // library holds Gammazeta titles.
  EXPECT_EQ(box.Rows().size(), 1u);
}

TEST(SwitchDatabase, EachDatabaseHasItsOwnPageFolderCleanedAtOpening) {
  LibraryRig rig;
  WriteFileBytes(rig.dir / "third.orx", OtherEncyclopedia("Omega").Bytes());
  // PageFolderFor gives a database's folder without opening it, so both folders are known before
  // any switch.
  const std::string second = rig.reader.PageFolderFor(DatabaseIdentity(rig.dir / "other.orx"));
  const std::string third = rig.reader.PageFolderFor(DatabaseIdentity(rig.dir / "third.orx"));
  ASSERT_NE(second, third);
  fs::create_directories(third);
  // A leftover page planted to prove that the folder is emptied when its database is opened.
  WriteFileBytes(third + "77.htm", "left from an earlier run");

  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.dir / "other.orx"));
  // Writes 2670.htm into the second folder, to check that the next switch leaves that folder
  // alone.
  rig.reader.ShowSubjects();
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.dir / "third.orx"));
  EXPECT_EQ(rig.reader.PageFolder(), third);
  EXPECT_FALSE(fs::exists(third + "77.htm")) << "the full clean-up of a start-up";
  EXPECT_TRUE(fs::exists(second + "2670.htm")) << "another database's folder is not touched";
  rig.reader.ShowSubjects();
  EXPECT_NE(rig.Read("2670.htm").find("Omega subjects"), std::string::npos);
}

// One bad-file case: a name for the case, a maker that builds the bad file at a path from a good
// database's bytes, and text the failure message must contain.
struct BadFile {
  const char* label;
  std::function<void(const std::string& path, const std::string& good)> make;
  const char* reason;
};

// Lets gtest print a case by its label instead of the bytes of its members.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.label; }

class SwitchToBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(SwitchToBadFile, LeavesTheOpenDatabaseAsItWasAndSaysWhichFileAndWhy) {
  LibraryRig rig;
  rig.reader.ShowSubjects();
  const std::string path = rig.dir / "bad.orx";
  // The Missing case writes nothing, so the path does not exist.
  GetParam().make(path, ReadFileBytes(rig.dir / "other.orx"));
  // State, navigation count and a generated page are captured before the failing switch, to
  // compare afterwards.
  const LibraryRig::State before = rig.Now();
  const std::size_t navigations = rig.browser.navigations.size();
  const std::string page = rig.Read("2670.htm");

  EXPECT_FALSE(rig.reader.SwitchDatabase(path));
  ASSERT_EQ(rig.host.messages.size(), 1u);
  const std::string& message = rig.host.messages[0];
  // The message must quote the path and contain the case's reason.
  EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
  EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
  // A failed switch does not ask the program to quit.
  EXPECT_EQ(rig.host.quitRequests, 0);
  EXPECT_EQ(rig.Now(), before);
  EXPECT_EQ(rig.browser.navigations.size(), navigations) << "no page was shown";
  // The old database still answers, from its own lists.
  rig.reader.ShowTitles();
  // Regenerated pages still come from the old database's lists, with no Zeta text.
  EXPECT_NE(rig.Read("2537.htm").find("Title Index"), std::string::npos);
  EXPECT_EQ(rig.Read("2537.htm").find("Zeta"), std::string::npos);
  EXPECT_EQ(page.find("Zeta"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SwitchToBadFile,
    ::testing::Values(
        BadFile{"Missing", [](const std::string&, const std::string&) {}, "does not exist"},
        BadFile{"NotThisFormat",
                [](const std::string& path, const std::string&) {
                  // 4000 filler bytes followed by an HTML page. The message must say the read went
                  // past the end of the file.
                  WriteFileBytes(path,
                                 std::string(4000, 'x') + "<html>a web page saved under another name</html>");
                },
                "past the end of the file"},
        BadFile{"TooShort", [](const std::string& path, const std::string&) { WriteFileBytes(path, "ORX"); },
                "too short"},
        BadFile{"Truncated",
                [](const std::string& path, const std::string& good) {
                  // Only the first half of a valid file.
                  WriteFileBytes(path, good.substr(0, good.size() / 2));
                },
                "damaged"},
        BadFile{"HeaderWithoutArticles",
                [](const std::string& path, const std::string& good) {
                  std::string bytes = good;
                  // Overwrites four bytes at a fixed offset of an otherwise valid copy. The
                  // message must say there are no articles.
                  std::fill_n(bytes.begin() + 220 + 4, 4, '\0');
                  WriteFileBytes(path, bytes);
                },
                "no articles"},
        BadFile{"AFolder", [](const std::string& path, const std::string&) { fs::create_directories(path); },
                "does not exist"}));

TEST(SwitchDatabase, AFileThatCannotBeReadIsReported) {
  LibraryRig rig;
  const std::string path = rig.dir / "locked.orx";
  WriteFileBytes(path, ReadFileBytes(rig.dir / "other.orx"));
  // Removes every permission so that opening the file fails.
  fs::permissions(path, fs::perms::none);
  // Some users can read a file regardless of its permissions. For them the case cannot be built,
  // so the test is skipped.
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    GTEST_SKIP() << "this user reads files without permission";
  }
  const LibraryRig::State before = rig.Now();
  EXPECT_FALSE(rig.reader.SwitchDatabase(path));
  ASSERT_EQ(rig.host.messages.size(), 1u);
  EXPECT_NE(rig.host.messages[0].find(path), std::string::npos);
  EXPECT_EQ(rig.Now(), before);
}

TEST(SwitchDatabase, BackAndForwardCrossDatabases) {
  LibraryRig rig;
  const std::string beside = rig.reader.DatabasePath();
  rig.reader.ShowSubjects();
  // Clicks on article pages are handled by the reader, so the history cancels them.
  EXPECT_TRUE(rig.Click("3.htm"));
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.dir / "other.orx"));
  rig.reader.ShowSubjects();
  EXPECT_TRUE(rig.Click("3.htm"));
  EXPECT_NE(rig.Read("3.htm").find("Zeta three"), std::string::npos);

  rig.history.GoBack();  // the other database's subjects
  rig.history.GoBack();  // its help page
  rig.history.GoBack();  // the first database's article 3
  EXPECT_EQ(rig.reader.DatabasePath(), beside);
  // The first database's page folder is HTML/ beside it, not one under the cache.
  EXPECT_EQ(rig.reader.PageFolder(), rig.dir / "HTML/");
  EXPECT_EQ(rig.reader.CurrentPage(), "3.htm");
  EXPECT_NE(rig.Read("3.htm").find("Gamma"), std::string::npos);
  // The title list answers from the first database again.
  EXPECT_EQ(rig.reader.lists().Titles.At(4), "Gamma") << "the lists are the first database's again";

  rig.history.GoForward();
  rig.history.GoForward();
  // Forward retraces the other database's help page, its subjects and its article 3, ending the
  // history.
  rig.history.GoForward();
  EXPECT_EQ(rig.reader.DatabasePath(), rig.dir / "other.orx");
  EXPECT_EQ(rig.reader.CurrentPage(), "3.htm");
  EXPECT_NE(rig.Read("3.htm").find("Zeta three"), std::string::npos);
  EXPECT_FALSE(rig.history.CanGoForward());
  EXPECT_TRUE(rig.host.messages.empty());
}

TEST(SwitchDatabase, BackToADatabaseWhoseFileIsGoneSaysWhereItWasLastSeen) {
  LibraryRig rig;
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.dir / "other.orx"));
  rig.reader.ShowSubjects();
  WriteFileBytes(rig.dir / "third.orx", OtherEncyclopedia("Omega").Bytes());
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.dir / "third.orx"));
  // Removed after leaving it, so the history still points at a file that is no longer there.
  fs::remove(rig.dir / "other.orx");
  // The history cursor is kept to check that a failed Back does not move it.
  const std::size_t position = rig.history.history().Position();
  const LibraryRig::State before = rig.Now();

  // Going back into the removed database fails with a message quoting the path where it was last
  // seen.
  rig.history.GoBack();
  ASSERT_EQ(rig.host.messages.size(), 1u);
  EXPECT_NE(rig.host.messages[0].find("last seen at \"" + rig.dir / "other.orx" + "\""), std::string::npos)
      << rig.host.messages[0];
  EXPECT_EQ(rig.Now(), before);
  EXPECT_EQ(rig.history.history().Position(), position) << "the cursor stays on the page shown";

  // A file that holds other bytes now is not taken for the database it replaced.
  WriteFileBytes(rig.dir / "other.orx", OtherEncyclopedia("Sigma").Bytes());
  rig.history.GoBack();
  ASSERT_EQ(rig.host.messages.size(), 2u);
  EXPECT_NE(rig.host.messages[1].find("holds another database now"), std::string::npos)
      << rig.host.messages[1];
  EXPECT_EQ(rig.Now(), before);
}

// A page does not choose the database: a link or a refresh to a database file, however its address
// is spelled, is cancelled (the view neither loads it nor passes it on) and opens nothing, not even a
// message. A file the user drops reaches the window, which opens it by its path (SwitchDatabase).
struct PageAddressOfADatabase {
  const char* label;
  std::string url;  // "{dir}" stands for the folder that holds other.orx, as a file URL's path
};

void PrintTo(const PageAddressOfADatabase& c, std::ostream* os) { *os << c.label << " " << c.url; }

class PageLinkToADatabase : public ::testing::TestWithParam<PageAddressOfADatabase> {};

TEST_P(PageLinkToADatabase, IsCancelledAndOpensNothing) {
  LibraryRig rig;
  rig.reader.ShowSubjects();
  const LibraryRig::State before = rig.Now();
  const std::size_t shown = rig.browser.navigations.size();
  std::string url = GetParam().url;
  // Turns the temporary folder into a file URL, then drops the scheme and the closing slash, so
  // "{dir}/" rebuilds a path inside it.
  std::string dir = FileUrlFromPath(rig.dir.path()).substr(std::string("file://").size());
  dir.pop_back();  // the folder's closing slash
  // 5 is the length of "{dir}".
  url.replace(url.find("{dir}"), 5, dir);

  bool cancel = false;
  rig.history.BeforeNavigate(url, cancel);
  EXPECT_TRUE(cancel) << "the view must not load the file nor hand it on";
  EXPECT_EQ(rig.Now(), before);
  EXPECT_EQ(rig.browser.navigations.size(), shown);
  // gtest evaluates the streamed text only on failure, when messages is not empty.
  EXPECT_TRUE(rig.host.messages.empty()) << rig.host.messages.front();
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageLinkToADatabase,
    ::testing::Values(PageAddressOfADatabase{"Link", "file://{dir}/other.orx"},
                      PageAddressOfADatabase{"Capitals", "FILE://{dir}/OTHER.ORX"},
                      PageAddressOfADatabase{"EncodedExtension", "file://{dir}/other.%6Frx"},
                      PageAddressOfADatabase{"LocalHost", "file://localhost{dir}/other.orx"},
                      PageAddressOfADatabase{"Missing", "file://{dir}/gone.orx"},
                      PageAddressOfADatabase{"BesideTheProgram", "file://{dir}/Orrindex.orx"}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(Library, ListsEveryDatabaseOpenedTheOneUsedLastFirst) {
  LibraryRig rig;
  const std::string first = rig.reader.DatabaseIdentity();
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.dir / "other.orx"));
  const std::string second = rig.reader.DatabaseIdentity();
  WriteFileBytes(rig.dir / "third.orx", OtherEncyclopedia("Omega").Bytes());
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.dir / "third.orx"));
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.dir / "Orrindex.orx"));
  // Switching back to the database beside the program gives it its HTML/ folder again rather than
  // one under the cache.
  EXPECT_EQ(rig.reader.PageFolder(), rig.dir / "HTML/") << "the database beside the program keeps its folder";

  rig.reader.ShowLibrary();
  EXPECT_EQ(rig.reader.CurrentPage(), "library.htm");
  const std::string page = rig.Read("library.htm");
  const auto at = [&](const std::string& text) { return page.find(text); };
  // The open database is shown in bold and marked as open, not as a link.
  ASSERT_NE(at("<b>Orrindex</b> (open now)"), std::string::npos) << page;
  ASSERT_NE(at(">third</a>"), std::string::npos) << page;
  ASSERT_NE(at(">other</a>"), std::string::npos) << page;
  // Ordered by last use: Orrindex, then third, then other.
  EXPECT_LT(at("Orrindex"), at(">third</a>"));
  EXPECT_LT(at(">third</a>"), at(">other</a>"));
  EXPECT_NE(at(EscapeHtml(LibraryOpenAddress(second))), std::string::npos);
  // The other database's entry shows its file size and its article count.
  EXPECT_NE(at(SizeText(static_cast<std::int64_t>(fs::file_size(rig.dir / "other.orx")))), std::string::npos)
      << page;
  EXPECT_NE(at("2671 articles"), std::string::npos) << page;
  // The store keeps all three for the next run.
  std::vector<std::string> kept;
  for (const KnownDatabase& known : rig.store.KnownDatabases()) kept.push_back(known.database.identity);
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> opened{first, second, DatabaseIdentity(rig.dir / "third.orx")};
  std::sort(opened.begin(), opened.end());
  EXPECT_EQ(kept, opened);
}

TEST(Library, ItsLinksOpenAPageOfAnotherDatabaseAndForgetOnlyWithTheRunsKey) {
  LibraryRig rig;
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.dir / "other.orx"));
  const std::string other = rig.reader.DatabaseIdentity();
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.dir / "Orrindex.orx"));
  rig.reader.ShowLibrary();

  // As a bookmark of the other database links to its article.
  EXPECT_TRUE(rig.Click(LibraryOpenAddress(other, "3.htm")));
  EXPECT_EQ(rig.reader.DatabaseIdentity(), other);
  EXPECT_EQ(rig.reader.CurrentPage(), "3.htm");
  EXPECT_NE(rig.Read("3.htm").find("Zeta three"), std::string::npos);

  rig.reader.ShowLibrary();
  // Opening the database beside the program through the library shows its help page from HTML/.
  EXPECT_TRUE(rig.Click(LibraryOpenAddress(DatabaseIdentity(rig.dir / "Orrindex.orx"))));
  EXPECT_EQ(rig.browser.navigations.back(), rig.dir / "HTML/help.html");
  rig.reader.ShowLibrary();
  // The address is still handled, but with a wrong key the store keeps both databases.
  EXPECT_TRUE(rig.Click(LibraryForgetAddress(other, "not-the-key")));
  EXPECT_EQ(rig.store.KnownDatabases().size(), 2u);
  // With the run's key the entry is removed and the library page is rewritten without it.
  EXPECT_TRUE(rig.Click(LibraryForgetAddress(other, rig.reader.LibraryKey())));
  ASSERT_EQ(rig.store.KnownDatabases().size(), 1u);
  EXPECT_EQ(rig.Read("library.htm").find(">other</a>"), std::string::npos);
  // The open database cannot be forgotten.
  EXPECT_TRUE(rig.Click(LibraryForgetAddress(rig.reader.DatabaseIdentity(), rig.reader.LibraryKey())));
  EXPECT_EQ(rig.store.KnownDatabases().size(), 1u);
  EXPECT_TRUE(rig.host.messages.empty());
}

TEST(Library, TheBookmarksPageLeadsToIt) {
  LibraryRig rig;
  // The memory is started before it shows the bookmarks page.
  ReaderMemory memory(rig.reader, rig.history, rig.store, [](const std::string&) {});
  memory.Start();
  memory.ShowBookmarks();
  ASSERT_EQ(rig.reader.CurrentPage(), "bookmarks.htm");
  ASSERT_NE(rig.Read("bookmarks.htm").find("<a href=\"library.htm\">"), std::string::npos);
  EXPECT_TRUE(rig.Click("library.htm"));
  EXPECT_EQ(rig.reader.CurrentPage(), "library.htm");
  EXPECT_EQ(rig.browser.navigations.back(), rig.reader.PageFolder() + "library.htm");
  EXPECT_NE(rig.Read("library.htm").find("<b>Orrindex</b> (open now)"), std::string::npos);
}

TEST(Library, AnUnknownIdentityIsReportedAndNothingChanges) {
  LibraryRig rig;
  rig.reader.ShowSubjects();
  const LibraryRig::State before = rig.Now();
  // The identity has a valid form, but no database of the library has it. The message names it and
  // nothing changes.
  EXPECT_TRUE(rig.Click(LibraryOpenAddress("0123456789abcdef-99", "3.htm")));
  ASSERT_EQ(rig.host.messages.size(), 1u);
  EXPECT_NE(rig.host.messages[0].find("0123456789abcdef-99"), std::string::npos);
  EXPECT_EQ(rig.Now(), before);
}

struct AddressCase {
  const char* label;
  const char* address;
  std::optional<LibraryRequest::Action> action;  // nullopt: no request
  const char* identity;
  const char* page;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.label; }

class LibraryAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(LibraryAddresses, AreReadBackOnlyWhenWellFormed) {
  const AddressCase& c = GetParam();
  // A case without an action expects no request. The other cases compare action, identity and
  // page.
  const std::optional<LibraryRequest> request = ParseLibraryAddress(c.address);
  ASSERT_EQ(request.has_value(), c.action.has_value());
  if (!request) return;
  EXPECT_EQ(request->action, *c.action);
  EXPECT_EQ(request->identity, c.identity);
  EXPECT_EQ(request->page, c.page);
}

using A = LibraryRequest::Action;
// Identities must be hexadecimal, a dash and digits, with no path in them. A page that leaves the
// folder or has a scheme is dropped to empty while the open request is kept. Any other page name
// or a web address gives no request.
INSTANTIATE_TEST_SUITE_P(
    Table, LibraryAddresses,
    ::testing::Values(
        AddressCase{"ThePage", "/tmp/x/HTML/library.htm", A::Show, "", ""},
        AddressCase{"AnyCase", "C:\\x\\HTML\\Library.HTM", A::Show, "", ""},
        AddressCase{"Open", "/p/library.htm?open=00ff-12&page=3.htm", A::Open, "00ff-12", "3.htm"},
        AddressCase{"PageWithQuery", "/p/library.htm?open=00ff-12&page=fulltext.htm%3Fq%3Da%2Bb", A::Open,
                    "00ff-12", "fulltext.htm?q=a+b"},
        AddressCase{"PageLeavingTheFolder", "/p/library.htm?open=00ff-12&page=..%2F..%2Fetc%2Fpasswd",
                    A::Open, "00ff-12", ""},
        AddressCase{"PageWithAScheme", "/p/library.htm?open=00ff-12&page=http:x.htm", A::Open, "00ff-12", ""},
        AddressCase{"Forget", "/p/library.htm?forget=00ff-12&key=k", A::Forget, "00ff-12", ""},
        AddressCase{"IdentityNotHex", "/p/library.htm?open=zz-12", std::nullopt, "", ""},
        AddressCase{"IdentityWithAPath", "/p/library.htm?open=..%2F00ff-12", std::nullopt, "", ""},
        AddressCase{"WebAddress", "http://example.org/library.htm?open=00ff-12", std::nullopt, "", ""},
        AddressCase{"OtherPage", "/p/libraryx.htm?open=00ff-12", std::nullopt, "", ""}));

TEST(LibraryAddresses, RoundTripAPageAddress) {
  // A page with non-ASCII bytes, spaces, an ampersand and quotes must survive encoding into the
  // address and come back unchanged.
  const std::string page = "fulltext.htm?q=caf\xc3\xa9 & \"x\"&start=50";
  // The address is parsed after a folder prefix, as a clicked address inside a page folder would
  // be.
  const auto request = ParseLibraryAddress("/f/" + LibraryOpenAddress("abc-10", page));
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->identity, "abc-10");
  EXPECT_EQ(request->page, page);
}

}  // namespace
}  // namespace vellumar::test
