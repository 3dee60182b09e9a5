#include "app/shell/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "database/identity.h"
#include "search/search_page.h"
#include "tests/shell/shell_test_support.h"

namespace vellumar::test {
namespace {

namespace fs = std::filesystem;

// --- The list -----------------------------------------------------------------------------------

HistoryEntry Article(const std::string& name) { return {PageKind::Article, name}; }

// Steps: "+x" visits article x, "<" steps back, ">" steps forward.
struct ListCase {
  const char* label;
  std::vector<std::string> steps;
  std::vector<std::string> entries;  // article names, oldest first
  std::size_t position;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.label; }

class HistoryList : public ::testing::TestWithParam<ListCase> {};

TEST_P(HistoryList, MovesLikeABrowser) {
  const ListCase& c = GetParam();
  History history;
  for (const std::string& step : c.steps) {
    if (step == "<") {
      ASSERT_TRUE(history.CanGoBack());
      history.StepBack();
    } else if (step == ">") {
      ASSERT_TRUE(history.CanGoForward());
      history.StepForward();
    } else {
      history.Visit(Article(step.substr(1)));
    }
  }
  std::vector<std::string> names;
  for (const HistoryEntry& entry : history.Entries()) names.push_back(entry.name);
  EXPECT_EQ(names, c.entries);
  EXPECT_EQ(history.Position(), c.position);
  EXPECT_EQ(history.CanGoBack(), c.position > 0);
  EXPECT_EQ(history.CanGoForward(), c.position + 1 < c.entries.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HistoryList,
    ::testing::Values(
        ListCase{"Visits", {"+a", "+b", "+c"}, {"a", "b", "c"}, 2},
        ListCase{"BackTwice", {"+a", "+b", "+c", "<", "<"}, {"a", "b", "c"}, 0},
        ListCase{"BackThenForward", {"+a", "+b", "+c", "<", "<", ">"}, {"a", "b", "c"}, 1},
        ListCase{"NewPageDropsTheForwardPart", {"+a", "+b", "+c", "<", "<", "+d"}, {"a", "d"}, 1},
        ListCase{"SamePageTwiceIsOneEntry", {"+a", "+a", "+b", "+b"}, {"a", "b"}, 1},
        ListCase{"SamePageAfterBackKeepsTheForwardPart", {"+a", "+b", "<", "+a"}, {"a", "b"}, 0},
        ListCase{"ReturnToAnEarlierPageIsANewEntry", {"+a", "+b", "+a"}, {"a", "b", "a"}, 2}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(HistoryList, KeepsTheNewestEntriesUpToItsLimit) {
  History history;
  for (std::size_t i = 0; i < History::kLimit + 3; ++i) history.Visit(Article(std::to_string(i) + ".htm"));
  ASSERT_EQ(history.Entries().size(), History::kLimit);
  EXPECT_EQ(history.Entries().front().name, "3.htm");
  EXPECT_EQ(history.Entries().back().name, std::to_string(History::kLimit + 2) + ".htm");
  EXPECT_EQ(history.Position(), History::kLimit - 1);
}

// --- The reader with its history ------------------------------------------------------------------

// The view's scroll position: whatever the test set, and every request to move it.
class FakeScroll : public PageScroll {
 public:
  double ScrollPosition() override {
    if (fail) throw std::runtime_error("page cannot be asked");
    return position;
  }
  void ScrollTo(double y) override {
    scrolledTo.push_back(y);
    position = y;
  }
  double position = 0;
  bool fail = false;
  std::vector<double> scrolledTo;
};

// The shell rig, with the history between the reader and the stand-in browser, as in the window.
struct HistoryRig {
  TempDir dir;
  RecordingBrowser browser;
  FakeScroll scroll;
  BrowsingHistory history{browser, scroll};
  RecordingHost host;
  Reader reader{history, host};
  int changes = 0;

  HistoryRig() {
    history.Attach(reader);
    history.onChange = [this] { ++changes; };
    browser.beforeNavigate = [this](const std::string& url, bool& cancel) {
      history.BeforeNavigate(url, cancel);
    };
    WriteFileBytes(dir / "Orrindex.orx", SmallEncyclopedia().Bytes());
    if (!reader.OpenDatabase(dir.path())) throw std::runtime_error("start-up failed");
  }
  std::string Pages() const { return reader.PageFolder(); }
  // The address as a view reports it: file:///tmp/x/HTML/3.htm here, file:///C:/x/HTML/3.htm on Windows.
  std::string Url(const std::string& name) const {
    std::string path = Pages() + name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return (path.starts_with('/') ? "file://" : "file:///") + path;
  }
  // The view's event for `url` as a click in the page raises it; returns the cancel flag.
  bool Click(const std::string& url) {
    bool cancel = false;
    history.BeforeNavigate(url, cancel);
    return cancel;
  }
  void Submit(const std::string& typed) {
    browser.forms.formElementCount = 1;
    browser.forms.forms = {{{"search_keyword", typed}, {"search_submit", "Go"}}};
    Click(Url("command_find"));
  }
  std::string Read(const std::string& name) const { return ReadFileBytes(Pages() + name); }
  std::vector<std::pair<PageKind, std::string>> Entries() const {
    std::vector<std::pair<PageKind, std::string>> out;
    for (const HistoryEntry& e : history.history().Entries()) out.emplace_back(e.kind, e.name);
    return out;
  }
  std::string LastNavigation() const { return browser.navigations.empty() ? "" : browser.navigations.back(); }
};

using Kind = PageKind;

TEST(HistoryList, TheSamePageOfAnotherDatabaseIsAnotherPage) {
  HistoryEntry first = Article("3.htm");
  first.database = "00000000000000aa-1000";
  HistoryEntry other = first;
  other.database = "00000000000000bb-1000";
  EXPECT_FALSE(SamePage(first, other));
  History history;
  history.Visit(first);
  history.Visit(other);
  history.Visit(other);
  EXPECT_EQ(history.Entries().size(), 2u);
}

TEST(BrowsingHistory, EachEntryCarriesTheIdentityOfItsDatabase) {
  HistoryRig rig;
  rig.reader.ShowSubjects();
  EXPECT_TRUE(rig.Click(rig.Url("3.htm")));
  const std::string identity = DatabaseIdentity(rig.reader.DatabasePath());
  ASSERT_FALSE(identity.empty());
  EXPECT_EQ(rig.reader.DatabaseIdentity(), identity);
  ASSERT_EQ(rig.history.history().Entries().size(), 3u);
  for (const HistoryEntry& entry : rig.history.history().Entries()) EXPECT_EQ(entry.database, identity);
}

TEST(BrowsingHistory, AReaderWithoutADatabaseHasNoIdentity) {
  RecordingBrowser browser;
  RecordingHost host;
  Reader reader{browser, host};
  EXPECT_EQ(reader.DatabaseIdentity(), "") << "a file that cannot be read names no database";
}

TEST(BrowsingHistory, RecordsEveryKindOfPageTheReaderShows) {
  HistoryRig rig;
  EXPECT_EQ(rig.Entries(), (decltype(rig.Entries()){{Kind::Help, ""}}));
  rig.reader.ShowSubjects();
  EXPECT_TRUE(rig.Click(rig.Url("3.htm")));
  rig.reader.ShowSearch();
  rig.Submit("Greek");
  rig.Submit("nothing-like-this");  // not in the list: its no-results page is an entry too
  rig.reader.ShowRandomSubject();
  const std::string random = rig.reader.CurrentPage();
  EXPECT_EQ(rig.Entries(), (decltype(rig.Entries()){{Kind::Help, ""},
                                                    {Kind::Article, "2670.htm"},
                                                    {Kind::Article, "3.htm"},
                                                    {Kind::SearchForm, ""},
                                                    {Kind::KeywordResults, "greek"},
                                                    {Kind::KeywordResults, "nothing-like-this"},
                                                    {Kind::Article, random}}));
  EXPECT_TRUE(rig.history.CanGoBack());
  EXPECT_FALSE(rig.history.CanGoForward());
}

TEST(BrowsingHistory, BackAndForwardReplayEachPageThroughTheNormalRoad) {
  HistoryRig rig;
  const std::string help = rig.Read("help.html");
  rig.reader.ShowSubjects();
  rig.Click(rig.Url("2.htm"));  // an article with two images
  const std::string article = rig.Read("2.htm");
  const std::string image = rig.Read("1.jpg");
  rig.reader.ShowSearch();
  const std::string form = rig.Read("search.html");
  rig.Submit("Greek");
  const std::string results = rig.Read("search.html");
  ASSERT_NE(results, form);

  // Back to the form: the blank form again, though the file held the results.
  rig.history.GoBack();
  EXPECT_EQ(rig.LastNavigation(), rig.Pages() + "search.html");
  EXPECT_EQ(rig.Read("search.html"), form);
  // Back to the article: decoded again (the clean-up had not removed it yet, but it is written anew
  // with its images), exactly as first shown.
  fs::remove(rig.Pages() + "2.htm");
  fs::remove(rig.Pages() + "1.jpg");
  rig.history.GoBack();
  EXPECT_EQ(rig.LastNavigation(), rig.Pages() + "2.htm");
  EXPECT_EQ(rig.reader.CurrentPage(), "2.htm");
  EXPECT_EQ(rig.Read("2.htm"), article);
  EXPECT_EQ(rig.Read("1.jpg"), image);
  // Back to the subject index: the light clean-up removes the article, as any article change does.
  rig.history.GoBack();
  EXPECT_EQ(rig.LastNavigation(), rig.Pages() + "2670.htm");
  EXPECT_FALSE(fs::exists(rig.Pages() + "2.htm"));
  rig.history.GoBack();
  EXPECT_EQ(rig.LastNavigation(), rig.Pages() + "help.html");
  EXPECT_EQ(rig.Read("help.html"), help);
  EXPECT_FALSE(rig.history.CanGoBack());

  // Nowhere further back: nothing happens.
  const std::size_t asked = rig.browser.navigations.size();
  rig.history.GoBack();
  EXPECT_EQ(rig.browser.navigations.size(), asked);

  // Forward all the way: the results page is the search run again.
  for (int i = 0; i < 4; ++i) rig.history.GoForward();
  EXPECT_EQ(rig.LastNavigation(), rig.Pages() + "search.html");
  EXPECT_EQ(rig.Read("search.html"), results);
  EXPECT_FALSE(rig.history.CanGoForward());
  // Replays add no entries and every navigation the replays asked for went through.
  EXPECT_EQ(rig.Entries().size(), 5u);
  for (const bool cancelled : rig.browser.cancelled) EXPECT_FALSE(cancelled);
}

TEST(BrowsingHistory, FullTextResultsAreEntriesThatRunTheirQueryAgain) {
  HistoryRig rig;
  // No index was started here: the page says so, and still names its query.
  rig.reader.ShowFullTextResults("quantum <computing>", 0);
  // The page's "Next 50" link, as the view reports a click on it.
  EXPECT_TRUE(rig.Click(rig.Url("fulltext.htm?q=quantum%20%3Ccomputing%3E&start=50")));
  rig.reader.ShowSubjects();
  EXPECT_FALSE(fs::exists(rig.Pages() + "fulltext.htm"));
  EXPECT_EQ(rig.Entries(), (decltype(rig.Entries()){{Kind::Help, ""},
                                                    {Kind::FullTextResults, "quantum <computing>"},
                                                    {Kind::FullTextResults, "quantum <computing>"},
                                                    {Kind::Article, "2670.htm"}}));
  EXPECT_EQ(rig.history.history().Entries()[2].start, 50);

  rig.history.GoBack();
  EXPECT_EQ(rig.reader.CurrentPage(), "fulltext.htm");
  EXPECT_EQ(rig.LastNavigation(), rig.Pages() + "fulltext.htm");
  EXPECT_NE(rig.Read("fulltext.htm").find("quantum &lt;computing&gt;"), std::string::npos)
      << rig.Read("fulltext.htm");
  rig.history.GoBack();
  EXPECT_EQ(rig.history.history().Position(), 1u);
  rig.history.GoForward();
  rig.history.GoForward();
  EXPECT_EQ(rig.LastNavigation(), rig.Pages() + "2670.htm");
  EXPECT_EQ(rig.history.history().Entries().size(), 4u);
}

TEST(BrowsingHistory, ANewPageAfterGoingBackDropsTheForwardPart) {
  HistoryRig rig;
  rig.reader.ShowSubjects();
  rig.Click(rig.Url("3.htm"));
  rig.history.GoBack();
  rig.history.GoBack();
  ASSERT_TRUE(rig.history.CanGoForward());
  rig.reader.ShowTitles();
  EXPECT_FALSE(rig.history.CanGoForward());
  EXPECT_EQ(rig.Entries(), (decltype(rig.Entries()){{Kind::Help, ""}, {Kind::Article, "2537.htm"}}));
  // A link from there starts a new forward line.
  rig.Click(rig.Url("1.htm"));
  rig.history.GoBack();
  rig.history.GoForward();
  EXPECT_EQ(rig.reader.CurrentPage(), "1.htm");
}

TEST(BrowsingHistory, TheSearchCommandAfterASearchRecordsTheResultsItShows) {
  HistoryRig rig;
  rig.reader.ShowSearch();
  rig.Submit("letter");
  rig.reader.ShowSubjects();
  rig.reader.ShowSearch();  // shows the last results page, still in the page folder
  EXPECT_EQ(rig.Entries().back(), (std::pair<PageKind, std::string>{Kind::KeywordResults, "letter"}));
  // A search from a results page (GET, the keyword in the address) is recorded the same way.
  rig.browser.forms.formElementCount = 1;
  rig.browser.forms.forms = {{{"search_keyword", "ALPHA"}}};
  rig.Click(rig.Url("command_find?search_keyword=ALPHA"));
  EXPECT_EQ(rig.Entries().back(), (std::pair<PageKind, std::string>{Kind::KeywordResults, "alpha"}));
  rig.history.GoBack();
  EXPECT_NE(rig.Read("search.html").find("3.htm\">Gamma"), std::string::npos) << "the results for letter";
  EXPECT_EQ(rig.Read("search.html").find("1.htm\">Alpha"), std::string::npos);
}

TEST(BrowsingHistory, PagesTheViewGoesToByItselfAreRecordedOnce) {
  HistoryRig rig;
  rig.reader.ShowSubjects();
  rig.Click(rig.Url("3.htm"));
  rig.reader.ShowSearch();
  rig.Submit("greek");
  const std::size_t before = rig.Entries().size();
  // The results page links to the article shown last: the dispatcher lets the view show its file.
  EXPECT_FALSE(rig.Click(rig.Url("3.htm")));
  EXPECT_EQ(rig.Entries().size(), before + 1);
  EXPECT_EQ(rig.Entries().back(), (std::pair<PageKind, std::string>{Kind::Article, "3.htm"}));
  // Jumps within the page, web addresses and other folders are not pages of the history.
  for (const std::string& url : {rig.Url("3.htm#top"), std::string("https://foldoc.org/"),
                                 std::string("file:///usr/share/doc/x.html"), std::string("about:blank")}) {
    rig.Click(url);
  }
  EXPECT_EQ(rig.Entries().size(), before + 1);
  // The reader's own requests, whose events arrive after the request (as the real view raises
  // them), count once.
  rig.browser.beforeNavigate = nullptr;
  rig.reader.ShowTitles();
  EXPECT_FALSE(rig.Click(rig.Url("2537.htm")));
  EXPECT_EQ(rig.Entries().size(), before + 2);
  EXPECT_EQ(rig.Entries().back(), (std::pair<PageKind, std::string>{Kind::Article, "2537.htm"}));
  // Clicked again later, the same page is the view's own navigation: still the current entry.
  EXPECT_FALSE(rig.Click(rig.Url("2537.htm")));
  EXPECT_EQ(rig.Entries().size(), before + 2);
}

TEST(BrowsingHistory, LateEventsOfTheReadersOwnRequestsAddNothing) {
  HistoryRig rig;
  // The real view raises the event of a request from its event loop, after the request returned:
  // Back pressed right after a command sees the command's event arrive after its own request.
  rig.browser.beforeNavigate = nullptr;
  rig.reader.ShowSearch();
  rig.history.GoBack();
  ASSERT_TRUE(rig.history.CanGoForward());
  EXPECT_FALSE(rig.Click(rig.Url("search.html")));
  EXPECT_FALSE(rig.Click(rig.Url("help.html")));
  EXPECT_TRUE(rig.history.CanGoForward()) << "the late events must not count as new pages";
  EXPECT_EQ(rig.Entries(), (decltype(rig.Entries()){{Kind::Help, ""}, {Kind::SearchForm, ""}}));
  EXPECT_EQ(rig.history.history().Position(), 0u);
}

TEST(BrowsingHistory, EachEntryGetsItsScrollPositionBack) {
  HistoryRig rig;
  rig.reader.ShowSubjects();
  rig.scroll.position = 120;
  rig.Click(rig.Url("3.htm"));
  rig.scroll.position = 480;
  rig.reader.ShowSearch();
  rig.scroll.position = 0;

  rig.history.GoBack();
  // The position comes back once the page has loaded, not before, and not for another page.
  EXPECT_TRUE(rig.scroll.scrolledTo.empty());
  rig.history.PageLoaded(rig.Url("2670.htm"));
  EXPECT_TRUE(rig.scroll.scrolledTo.empty());
  rig.history.PageLoaded(rig.Url("3.htm"));
  EXPECT_EQ(rig.scroll.scrolledTo, std::vector<double>{480});
  rig.history.PageLoaded(rig.Url("3.htm"));  // a reload later keeps where the user is
  EXPECT_EQ(rig.scroll.scrolledTo.size(), 1u);

  rig.scroll.position = 500;
  rig.history.GoBack();
  rig.history.PageLoaded(rig.Url("2670.htm"));
  EXPECT_EQ(rig.scroll.scrolledTo, (std::vector<double>{480, 120}));
  // Forward again: the article where it was left the second time.
  rig.history.GoForward();
  rig.history.PageLoaded(rig.Url("3.htm"));
  EXPECT_EQ(rig.scroll.scrolledTo.back(), 500);
  // A page that cannot be asked keeps what was known; the top of a page needs no scrolling.
  rig.scroll.fail = true;
  rig.history.GoForward();
  rig.history.PageLoaded(rig.Url("search.html"));
  EXPECT_EQ(rig.scroll.scrolledTo.size(), 3u);
  rig.scroll.fail = false;
  rig.history.GoBack();
  rig.history.PageLoaded(rig.Url("3.htm"));
  EXPECT_EQ(rig.scroll.scrolledTo.back(), 500);
}

TEST(BrowsingHistory, TellsTheWindowWhenBackOrForwardMayHaveChanged) {
  HistoryRig rig;
  const int atStart = rig.changes;
  rig.reader.ShowSubjects();
  EXPECT_GT(rig.changes, atStart);
  const int afterVisit = rig.changes;
  rig.reader.ShowSubjects();  // the same page again
  EXPECT_EQ(rig.changes, afterVisit);
  rig.history.GoBack();
  EXPECT_GT(rig.changes, afterVisit);
}

}  // namespace
}  // namespace vellumar::test
