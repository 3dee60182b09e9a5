/*
 * Drives the reader's navigation handler through ReaderRig, whose fake browser records each
 * navigation the reader sends it, whether it was cancelled, and which forms it reports. A table of
 * addresses checks which ones become a ShowArticle of a page-folder page and which pass through.
 * Further tests cover the written article file, a navigation that throws, and percent-encoded
 * folder paths. Search submissions take the keyword from the reported forms, write search.html and
 * are cancelled, and the last tests check the toolbar's index and search commands. Each rig.Event
 * call returns the cancel flag the handler set.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "search/search_lists.h"
#include "tests/shell/shell_test_support.h"

namespace vellumar::test {
namespace {

namespace fs = std::filesystem;

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // Each search resumes after the inserted text, so a replacement that contains from is not
  // replaced again.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// --- Page links and pass-through -------------------------------------------------------------

struct LinkCase {
  const char* label;
  std::string url;          // "{pages}" stands for the page folder
  std::string currentPage;  // before the event
  std::string shown;        // the page name ShowArticle is called with, or "" for none
};

// Prints the label and the raw address, before {pages} is replaced.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.label << " " << c.url; }

class PageLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(PageLinks, DecidesFromTheAddressAndCurrentPage) {
  const LinkCase& c = GetParam();
  ReaderRig rig;
  rig.Start();
  // CurrentPage is set directly through the context so each case starts from its own current page
  // without showing it first.
  rig.reader.context().CurrentPage = c.currentPage;
  const std::string pages = rig.reader.PageFolder();

  const bool cancel = rig.Event(Replace(c.url, "{pages}", pages));

  // The event sent by rig.Event adds nothing to navigations; only calls from the reader to the
  // browser are recorded there.
  if (c.shown.empty()) {
    EXPECT_FALSE(cancel);
    EXPECT_TRUE(rig.browser.navigations.empty());
    EXPECT_EQ(rig.reader.CurrentPage(), c.currentPage);
  } else {
    EXPECT_TRUE(cancel);
    // ShowArticle's own navigation, raised nested, is let through.
    EXPECT_EQ(rig.browser.navigations, std::vector<std::string>{pages + c.shown});
    // The outer event was cancelled by the handler, and the single recorded navigation, the nested
    // one, went through uncancelled.
    EXPECT_EQ(rig.browser.cancelled, std::vector<bool>{false});
    EXPECT_EQ(rig.reader.CurrentPage(), c.shown);
  }
}

// Backslash and POSIX paths count by their last name even outside the page folder, and capitals
// are lowered. File URLs are percent-decoded, so %33.htm gives 3.htm, and a localhost host is
// accepted. The current page is not shown again, but an empty current page lets the first page
// through. Web addresses, fragments, queries, search.html, help.html, about:blank and a name
// without an extension pass through. Labels become test names, which gtest accepts only from
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, PageLinks,
    ::testing::Values(LinkCase{"EmptyAddress", "", "2670.htm", ""},
                      LinkCase{"BackslashPath", "C:\\Reader\\HTML\\123.htm", "2670.htm", "123.htm"},
                      LinkCase{"SamePageAsCurrent", "C:\\Reader\\HTML\\123.htm", "123.htm", ""},
                      LinkCase{"Capitals", "C:\\READER\\HTML\\3.HTM", "2670.htm", "3.htm"},
                      LinkCase{"FirstPageOfTheRun", "C:\\Reader\\HTML\\2670.htm", "", "2670.htm"},
                      LinkCase{"PosixPath", "/opt/vellumar/HTML/1.htm", "2670.htm", "1.htm"},
                      LinkCase{"FileUrl", "file://{pages}3.htm", "2670.htm", "3.htm"},
                      LinkCase{"FileUrlCapitals", "FILE://{pages}3.HTM", "2670.htm", "3.htm"},
                      LinkCase{"FileUrlSameAsCurrent", "file://{pages}3.htm", "3.htm", ""},
                      LinkCase{"FileUrlPercentEncoded", "file:///tmp/My%20Reader/HTML/%33.htm", "2670.htm",
                               "3.htm"},
                      LinkCase{"FileUrlLocalhost", "file://localhost/srv/HTML/2.htm", "2670.htm", "2.htm"},
                      LinkCase{"WebAddress", "http://example.org/3.htm", "2670.htm", ""},
                      LinkCase{"WebAddressCapitals", "HTTP://EXAMPLE.ORG/3.HTM", "2670.htm", ""},
                      LinkCase{"SecureWebAddress", "https://example.org/wiki/3.htm", "2670.htm", ""},
                      LinkCase{"SecureWebAddressWithPort", "https://example.org:8443/3.htm", "2670.htm", ""},
                      LinkCase{"Fragment", "C:\\Reader\\HTML\\3.htm#top", "2670.htm", ""},
                      LinkCase{"FileUrlFragment", "file://{pages}3.htm#top", "2670.htm", ""},
                      LinkCase{"Query", "file://{pages}3.htm?x=1", "2670.htm", ""},
                      LinkCase{"SearchPage", "file://{pages}search.html", "2670.htm", ""},
                      LinkCase{"HelpPage", "{pages}help.html", "2670.htm", ""},
                      LinkCase{"AboutBlank", "about:blank", "2670.htm", ""},
                      LinkCase{"NoExtension", "file://{pages}", "2670.htm", ""}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(Dispatcher, FollowedLinkWritesTheArticleIntoThePageFolder) {
  ReaderRig rig;
  rig.Start();
  EXPECT_TRUE(rig.Event("file://" + rig.reader.PageFolder() + "1.htm"));
  // Article 1 of the small encyclopedia holds "Alpha", so the written page proves the article's
  // own text reached the folder.
  EXPECT_NE(ReadFileBytes(rig.reader.PageFolder() + "1.htm").find("Alpha"), std::string::npos);
}

TEST(Dispatcher, FailureOfShowArticleLeavesTheHandlerWithoutCancelling) {
  ReaderRig rig;
  rig.Start();
  // With refuseNavigate the fake browser throws, and the handler is called directly so the cancel
  // argument itself can be checked.
  rig.browser.refuseNavigate = true;
  bool cancel = false;
  EXPECT_ANY_THROW(rig.reader.WebBeforeNavigate2("C:\\Reader\\HTML\\3.htm", cancel));
  EXPECT_FALSE(cancel);
  // CurrentPage already reads 3.htm, so the reader records the page before asking the browser to
  // show it.
  EXPECT_EQ(rig.reader.CurrentPage(), "3.htm");
}

// The web view reports the program's own navigations as percent-encoded file URLs; they must come
// back to the dispatcher as the very page names ShowArticle recorded.
TEST(Dispatcher, FileUrlsOfAFolderWithABlankRoundTrip) {
  ReaderRig rig;
  // The fake browser now reports blanks as %20, as a web view does for the program's own file
  // navigations.
  rig.browser.addressOf = [](const std::string& path) { return "file://" + Replace(path, " ", "%20"); };
  const std::string folder = rig.dir / "My Reader/";
  ASSERT_TRUE(ForceDirectories(folder));
  WriteFileBytes(folder + "Orrindex.orx", SmallEncyclopedia().Bytes());
  ASSERT_TRUE(rig.reader.OpenDatabase(folder));
  rig.reader.ShowSubjects();
  const std::string pages = folder + "HTML/";
  EXPECT_TRUE(rig.Event("file://" + Replace(pages, " ", "%20") + "1.htm"));
  // help.html is the first navigation after OpenDatabase and precedes the subjects page; all three
  // go through, and the third proves the encoded address was decoded back to 1.htm.
  EXPECT_EQ(rig.browser.navigations,
            (std::vector<std::string>{pages + "help.html", pages + "2670.htm", pages + "1.htm"}));
  EXPECT_EQ(rig.browser.cancelled, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(rig.reader.CurrentPage(), "1.htm");
}

// --- Search submissions ----------------------------------------------------------------------

DocumentForms Forms(std::vector<std::vector<FormControl>> forms) {
  DocumentForms d;
  // formElementCount follows the number of forms; the no-form test sets it to 0 apart from the
  // list.
  d.formElementCount = static_cast<int>(forms.size());
  d.forms = std::move(forms);
  return d;
}

// In the small encyclopedia "alpha" is carried by article 1 only, "letter" by 3 and 2.
bool ResultsFor(const std::string& page, const std::string& keyword) {
  const bool one = page.find("\"1.htm\"") != std::string::npos;
  const bool three = page.find("\"3.htm\"") != std::string::npos;
  // Any keyword other than "alpha" is judged as "letter"; matching the quoted names avoids hits
  // inside longer names such as 13.htm.
  return keyword == "alpha" ? one && !three : three && !one;
}

struct SearchRig : ReaderRig {
  std::vector<std::string> resultsShown;  // search.html as it was at each navigation to it
  SearchRig() {
    Start();
    // The search lists are loaded up front so submissions search without loading them on demand.
    LoadSearchLists(reader.database(), reader.lists());
    // Every search writes the same search.html, so each navigation to it copies the file before a
    // later search overwrites it.
    browser.onNavigate = [this](const std::string& path) {
      if (path == reader.PageFolder() + "search.html") resultsShown.push_back(ReadFileBytes(path));
    };
  }
};

struct SubmissionCase {
  const char* label;
  std::string url;
};

void PrintTo(const SubmissionCase& c, std::ostream* os) { *os << c.url; }

class Submissions : public ::testing::TestWithParam<SubmissionCase> {};

// The keyword comes from the shown form, never from the address.
TEST_P(Submissions, ReadTheKeywordFromTheShownFormAndCancel) {
  SearchRig rig;
  rig.browser.forms = Forms({{{"search_keyword", "Alpha"}, {"search_submit", "Go"}}});
  EXPECT_TRUE(rig.Event(Replace(GetParam().url, "{pages}", rig.reader.PageFolder())));
  EXPECT_EQ(rig.browser.readFormsCalls, 1);
  ASSERT_EQ(rig.resultsShown.size(), 1u);
  EXPECT_TRUE(ResultsFor(rig.resultsShown[0], "alpha"));
  EXPECT_EQ(rig.reader.CurrentPage(), "");
}

// The last case is a backslash path with command_find as a folder and a page name after it; it is
// still read as a submission.
INSTANTIATE_TEST_SUITE_P(
    Table, Submissions,
    ::testing::Values(SubmissionCase{"Post", "file://{pages}command_find"},
                      SubmissionCase{"Get", "file://{pages}command_find?search_keyword=letter"},
                      SubmissionCase{"Capitals", "FILE://{pages}COMMAND_FIND"},
                      SubmissionCase{"EndingInHtm", "C:\\Reader\\HTML\\command_find\\3.htm"}),
    [](const auto& p) { return std::string(p.param.label); });

// Both layouts, one form with two keyword controls or two forms, run one search per matching
// control in order; the submit control is ignored.
TEST(Search, EveryMatchingControlSearchesInDocumentOrder) {
  for (bool twoForms : {false, true}) {
    SearchRig rig;
    rig.browser.forms =
        twoForms
            ? Forms({{{"search_keyword", "letter"}}, {{"search_keyword", "alpha"}}})
            : Forms({{{"search_keyword", "letter"}, {"search_submit", "Go"}, {"search_keyword", "alpha"}}});
    EXPECT_TRUE(rig.Event("file://" + rig.reader.PageFolder() + "command_find"));
    ASSERT_EQ(rig.resultsShown.size(), 2u) << "two forms: " << twoForms;
    EXPECT_TRUE(ResultsFor(rig.resultsShown[0], "letter"));
    EXPECT_TRUE(ResultsFor(rig.resultsShown[1], "alpha"));
  }
}

TEST(Search, NoFormElementLetsTheNavigationProceed) {
  SearchRig rig;
  // A zero element count wins over the listed forms: no search runs and nothing is cancelled.
  rig.browser.forms.formElementCount = 0;
  rig.browser.forms.forms = {{{"search_keyword", "alpha"}}};
  EXPECT_FALSE(rig.Event("file://" + rig.reader.PageFolder() + "command_find"));
  EXPECT_TRUE(rig.browser.navigations.empty());
}

TEST(Search, NamesDifferingInCaseOrByABlankDoNotMatchButTheSubmissionIsCancelled) {
  SearchRig rig;
  // Control names are compared exactly, so neither control searches, yet the event is still
  // cancelled.
  rig.browser.forms = Forms({{{"Search_Keyword", "alpha"}, {"search_keyword ", "alpha"}}});
  EXPECT_TRUE(rig.Event("file://" + rig.reader.PageFolder() + "command_find"));
  EXPECT_TRUE(rig.browser.navigations.empty());
}

TEST(Search, UnreadableDocumentIsSwallowedAndTheAddressJudgedAsALink) {
  SearchRig rig;
  rig.browser.failReadForms = true;
  // With no forms to read, "command_find" has no extension and is no page link either, so it
  // passes through.
  EXPECT_FALSE(rig.Event("file://" + rig.reader.PageFolder() + "command_find"));
  EXPECT_TRUE(rig.browser.navigations.empty());

  EXPECT_TRUE(rig.Event("C:\\Reader\\HTML\\command_find\\3.htm"));
  // Both events asked for the forms; the second then fell back to judging its address as the link
  // 3.htm.
  EXPECT_EQ(rig.browser.readFormsCalls, 2);
  EXPECT_EQ(rig.browser.navigations, std::vector<std::string>{rig.reader.PageFolder() + "3.htm"});
  EXPECT_EQ(rig.reader.CurrentPage(), "3.htm");
}

// A search that fails part-way keeps what the searches before it did; the address is then judged
// as a page link.
TEST(Search, FailingSearchKeepsEarlierResultsAndFallsThroughToThePageLink) {
  Fixture fixture = SmallEncyclopedia();
  // Article 9999 has no title, so searching "broken" fails after the alpha search has already
  // written search.html.
  fixture.keywords.push_back({"broken", {9999}});  // a posting without a title
  ReaderRig rig;
  rig.Start(fixture);
  LoadSearchLists(rig.reader.database(), rig.reader.lists());
  rig.browser.forms = Forms({{{"search_keyword", "alpha"}}, {{"search_keyword", "broken"}}});

  EXPECT_TRUE(rig.Event("C:\\Reader\\HTML\\command_find\\3.htm"));

  const std::string pages = rig.reader.PageFolder();
  EXPECT_EQ(rig.browser.navigations, (std::vector<std::string>{pages + "search.html", pages + "3.htm"}));
  EXPECT_TRUE(ResultsFor(ReadFileBytes(pages + "search.html"), "alpha"));
  EXPECT_EQ(rig.reader.CurrentPage(), "3.htm");
}

// --- Toolbar ---------------------------------------------------------------------------------

TEST(Toolbar, IndexCommandsAlwaysShowTheirArticle) {
  ReaderRig rig;
  rig.Start();
  const std::string pages = rig.reader.PageFolder();
  rig.reader.ShowSubjects();
  // Showing the subjects twice navigates twice, uncancelled, even though 2670.htm is then the
  // current page, unlike a followed link to the current page.
  rig.reader.ShowSubjects();
  EXPECT_EQ(rig.browser.navigations, (std::vector<std::string>{pages + "2670.htm", pages + "2670.htm"}));
  EXPECT_EQ(rig.browser.cancelled, (std::vector<bool>{false, false}));
  EXPECT_NE(ReadFileBytes(pages + "2670.htm").find("Subjects Index"), std::string::npos);

  rig.reader.ShowTitles();
  EXPECT_EQ(rig.browser.navigations.back(), pages + "2537.htm");
  EXPECT_EQ(rig.reader.CurrentPage(), "2537.htm");
  EXPECT_NE(ReadFileBytes(pages + "2537.htm").find("Title Index"), std::string::npos);
  // Showing the titles removed the previous index page from the folder.
  EXPECT_FALSE(fs::exists(pages + "2670.htm"));
}

TEST(Toolbar, SearchShowsTheFormWithoutChangingCurrentPage) {
  ReaderRig rig;
  rig.Start();
  rig.reader.ShowTitles();
  rig.reader.ShowSearch();
  const std::string pages = rig.reader.PageFolder();
  EXPECT_EQ(rig.browser.navigations.back(), pages + "search.html");
  EXPECT_EQ(rig.browser.cancelled.back(), false);
  EXPECT_NE(ReadFileBytes(pages + "search.html").find("search_keyword"), std::string::npos);
  // ShowSearch loads the keyword lists, which were not loaded by Start here.
  EXPECT_FALSE(rig.reader.lists().Keywords.Empty());
  EXPECT_EQ(rig.reader.CurrentPage(), "2537.htm");
}

}  // namespace
}  // namespace vellumar::test
