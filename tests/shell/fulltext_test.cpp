// Full-text search in the shell: the address the dispatcher takes first, the results page written
// into the page folder, and the worker that prepares the index.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/shell/find_box.h"
#include "app/shell/fulltext_address.h"
#include "pages/page_file.h"
#include "tests/fulltext/fulltext_fixture.h"
#include "tests/shell/shell_test_support.h"

namespace vellumar::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// True when piece occurs anywhere in text. The results pages are checked for fragments, not
// compared whole.
bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// --- The address ---------------------------------------------------------------------------------

struct AddressCase {
  const char* label;
  std::string path;
  // Whether ParseFullTextAddress should return a request at all. When it is false, query and start
  // are not checked.
  bool request;
  std::string query;
  int start;
};

// Prints the label and the path, so a failing row shows the address it parsed.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.label << " " << c.path; }

class FullTextAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(FullTextAddresses, Parse) {
  const AddressCase& c = GetParam();
  const auto request = ParseFullTextAddress(c.path);
  // ASSERT ends the row here, so a missing request is never dereferenced below.
  ASSERT_EQ(request.has_value(), c.request);
  if (!request) return;
  EXPECT_EQ(request->query, c.query);
  EXPECT_EQ(request->start, c.start);
}

// Rows cover the following: %20 and '+' both decode to a space; encoded '&', '=' and '+' stay
// inside the query; parameter order does not matter; a negative start becomes 0 and an oversized
// one is clamped to kMaxFullTextStart; a fragment is dropped; an empty q is still a request; the
// file name matches regardless of case. Other names, a missing q and web addresses give no
// request.
INSTANTIATE_TEST_SUITE_P(
    Table, FullTextAddresses,
    ::testing::Values(AddressCase{"Plain", "/r/HTML/fulltext.htm?q=compiler&start=50", true, "compiler", 50},
                      AddressCase{"PercentAndPlus", "/r/HTML/fulltext.htm?q=quantum%20computing+now&start=0",
                                  true, "quantum computing now", 0},
                      AddressCase{"EncodedSeparators", "/r/HTML/fulltext.htm?q=a%26start%3D9%2B&start=3",
                                  true, "a&start=9+", 3},
                      AddressCase{"Utf8", "/r/HTML/fulltext.htm?q=caf%C3%A9", true, "caf\xC3\xA9", 0},
                      AddressCase{"StartFirst", "/r/HTML/fulltext.htm?start=100&q=x", true, "x", 100},
                      AddressCase{"BadStart", "/r/HTML/fulltext.htm?q=x&start=-5", true, "x", 0},
                      AddressCase{"HugeStart", "/r/HTML/fulltext.htm?q=x&start=99999999999", true, "x",
                                  kMaxFullTextStart},
                      AddressCase{"Fragment", "/r/HTML/fulltext.htm?q=x&start=2#top", true, "x", 2},
                      AddressCase{"EmptyQuery", "/r/HTML/fulltext.htm?q=", true, "", 0},
                      AddressCase{"Capitals", "/r/HTML/FullText.HTM?q=x", true, "x", 0},
                      AddressCase{"NoQuery", "/r/HTML/fulltext.htm", false, "", 0},
                      AddressCase{"NoQParameter", "/r/HTML/fulltext.htm?x=1", false, "", 0},
                      AddressCase{"OtherPage", "/r/HTML/12.htm?q=x", false, "", 0},
                      AddressCase{"LongerName", "/r/HTML/myfulltext.htm?q=x", false, "", 0},
                      AddressCase{"WebAddress", "http://example.org/fulltext.htm?q=x", false, "", 0}),
    [](const auto& p) { return std::string(p.param.label); });

// --- The reader ----------------------------------------------------------------------------------

struct FullTextRig : ReaderRig {
  // The rig starts the reader on the fixture while it is being constructed, so each test begins
  // with a database open.
  explicit FullTextRig(const Fixture& fixture = FullTextEncyclopedia()) { Start(fixture); }
  // The index folder under the rig's temporary directory. StartIndex passes it to StartFullText,
  // and the stop test lists it afterwards.
  std::string Root() { return dir / "index/"; }
  void StartIndex(FullTextService::ProgressHandler progress = {}) {
    reader.StartFullText(Root(), std::move(progress));
  }
  // Polls every 5 ms for up to 120 s. It returns false as soon as the status is Unavailable, so a
  // failed build ends the wait early.
  bool WaitReady() {
    for (auto until = std::chrono::steady_clock::now() + 120s; std::chrono::steady_clock::now() < until;) {
      if (reader.FullTextStatus() == FullTextState::Ready) return true;
      if (reader.FullTextStatus() == FullTextState::Unavailable) return false;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  // The results page as written into the page folder. It is re-read after every request.
  std::string Page() { return ReadFileBytes(reader.PageFolder() + "fulltext.htm"); }
};

// The ranking is checked by the order in which the three article links appear in the page.
TEST(FullTextReader, ResultsPageListsRankedHitsWithSnippetsAndEscapesTheQuery) {
  FullTextRig rig;
  rig.StartIndex();
  ASSERT_TRUE(rig.WaitReady());

  rig.reader.ShowFullTextResults("compiling <&>", 0);
  const std::string pages = rig.reader.PageFolder();
  EXPECT_EQ(rig.browser.navigations, std::vector<std::string>{pages + "fulltext.htm"});
  // The reader's navigation to its own results file must not be cancelled.
  EXPECT_EQ(rig.browser.cancelled, std::vector<bool>{false}) << "its own navigation passes";
  EXPECT_EQ(rig.reader.CurrentPage(), "fulltext.htm");
  // "<&>" holds no word, so the query is the stem of "compiling": 1 (title), 8, 2.
  const std::string page = rig.Page();
  // rfind at position 0 acts as a prefix test: the page must begin with kPageOpening.
  EXPECT_EQ(page.rfind(std::string(kPageOpening), 0), 0u);
  EXPECT_TRUE(Contains(page,
                       "Full-text search for \xE2\x80\x9C"
                       "compiling &lt;&amp;&gt;\xE2\x80\x9D"));
  EXPECT_TRUE(Contains(page, "3 articles match, 1 to 3 shown."));
  const auto first = page.find("<a href=\"1.htm\">Compiler</a>");
  const auto second = page.find("<a href=\"8.htm\">Lexer</a>");
  const auto third = page.find("<a href=\"2.htm\">Interpreter</a>");
  ASSERT_NE(first, std::string::npos) << page;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_TRUE(Contains(page, "<b>compiling</b>")) << page;
  EXPECT_TRUE(Contains(page, "\r\n")) << "written as page files are, in CR LF lines";
}

TEST(FullTextReader, TheDispatcherRunsTheAddressFirstAndLetsThePageItselfThrough) {
  FullTextRig rig;
  rig.StartIndex();
  ASSERT_TRUE(rig.WaitReady());
  const std::string pages = rig.reader.PageFolder();
  // The current page is set to an article so that the change to fulltext.htm can be seen.
  rig.reader.context().CurrentPage = "3.htm";

  // A link on a page, as WebKit reports it: a file: URL with the query kept encoded.
  EXPECT_TRUE(rig.Event("file://" + pages + "fulltext.htm?q=%22quantum%20computing%22&start=0"));
  EXPECT_EQ(rig.reader.CurrentPage(), "fulltext.htm");
  EXPECT_TRUE(Contains(rig.Page(), "1 article matches"));
  EXPECT_TRUE(Contains(rig.Page(), "<a href=\"3.htm\">Quantum computing</a>"));

  // Arriving at the written page itself is no request.
  EXPECT_FALSE(rig.Event("file://" + pages + "fulltext.htm"));
  // A web page of that name is the browser's business.
  rig.browser.navigations.clear();
  // A web address is neither handled nor turned into a navigation.
  EXPECT_FALSE(rig.Event("http://example.org/fulltext.htm?q=x&start=0"));
  EXPECT_TRUE(rig.browser.navigations.empty());
  // A result link leads to the article, and the light clean-up removes the results page.
  EXPECT_TRUE(rig.Event(pages + "3.htm"));
  EXPECT_FALSE(fs::exists(pages + "fulltext.htm"));
}

// With 60 matches, the first page shows 50 and links to start=50. That page shows 51 to 60 and
// numbers its list from 51.
TEST(FullTextReader, NextAndDidYouMeanLinksRunTheirSearches) {
  FullTextRig rig(ManyArticles(60));
  rig.StartIndex();
  ASSERT_TRUE(rig.WaitReady());
  const std::string pages = rig.reader.PageFolder();

  rig.reader.ShowFullTextResults("common", 0);
  // The '&' in the href is written as &amp; because the link is HTML-escaped.
  EXPECT_TRUE(Contains(rig.Page(), "<a href=\"fulltext.htm?q=common&amp;start=50\">Next 50</a>"));
  EXPECT_TRUE(rig.Event("file://" + pages + "fulltext.htm?q=common&start=50"));
  EXPECT_TRUE(Contains(rig.Page(), "60 articles match, 51 to 60 shown."));
  EXPECT_TRUE(Contains(rig.Page(), "<ol start=51>"));

  // The misspelled query must bring a link that runs the suggested spelling from start=0.
  EXPECT_TRUE(rig.Event("file://" + pages + "fulltext.htm?q=comon&start=0"));
  const std::string page = rig.Page();
  EXPECT_TRUE(Contains(page, "Did you mean <a href=\"fulltext.htm?q=common&amp;start=0\">common</a>?"))
      << page;
}

// Three phases are checked: before the index is started, while the worker is held at 50 %, and
// after it is released and ready.
TEST(FullTextReader, UntilTheIndexIsReadyThePageSaysItIsBeingPrepared) {
  FullTextRig rig(ManyArticles(200));
  EXPECT_FALSE(rig.reader.FullTextReady());
  rig.reader.ShowFullTextResults("common", 0);
  EXPECT_TRUE(Contains(rig.Page(), "Full-text search is not available"));

  // The worker is held at 50 % until the page has been shown.
  std::mutex mutex;
  std::condition_variable changed;
  bool atHalf = false, release = false;
  std::vector<int> percents;
  // The handler records every Preparing percent. At 50 it blocks its calling thread until release
  // is set, while the test thread waits for atHalf.
  rig.StartIndex([&](FullTextState state, int percent) {
    std::unique_lock lock(mutex);
    if (state == FullTextState::Preparing) percents.push_back(percent);
    if (state == FullTextState::Preparing && percent == 50) {
      atHalf = true;
      changed.notify_all();
      changed.wait(lock, [&] { return release; });
    }
  });
  {
    std::unique_lock lock(mutex);
    // wait_for with a predicate and a 60 s limit makes a worker that never reaches 50 fail the
    // test instead of hanging it.
    ASSERT_TRUE(changed.wait_for(lock, 60s, [&] { return atHalf; }));
  }
  EXPECT_FALSE(rig.reader.FullTextReady());
  rig.reader.ShowFullTextResults("common", 0);
  EXPECT_TRUE(Contains(rig.Page(), "Full-text search is being prepared")) << rig.Page();
  EXPECT_TRUE(Contains(rig.Page(), "(50 %)"));
  // The find box's full-text row says so too.
  FindBox box(rig.reader, [](const std::string&) {});
  box.Open();
  box.SetText("common");
  // The last row is the full-text row, and it reports the preparation state as well.
  EXPECT_TRUE(Contains(box.Rows().back().label, "full-text search is being prepared"))
      << box.Rows().back().label;
  {
    // release is set under the mutex before the notify, so the blocked handler's predicate sees
    // it.
    const std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  ASSERT_TRUE(rig.WaitReady());
  EXPECT_TRUE(rig.reader.FullTextReady());
  box.SetText("common");
  EXPECT_EQ(box.Rows().back().label, FullTextRowLabel("common"));
  rig.reader.ShowFullTextResults("common", 0);
  EXPECT_TRUE(Contains(rig.Page(), "200 articles match"));
  // Progress rose step by step to 100.
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_EQ(percents.back(), 100);
}

TEST(FullTextReader, StopEndsABuildPromptlyAndLeavesNoIndex) {
  FullTextRig rig(ManyArticles(4000));
  std::atomic<int> reached{0};
  // The value is atomic because the worker writes it while the test thread polls it.
  rig.StartIndex([&](FullTextState, int percent) { reached = percent; });
  for (auto until = std::chrono::steady_clock::now() + 60s;
       reached < 5 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(1ms);
  ASSERT_GE(reached, 5);
  const auto before = std::chrono::steady_clock::now();
  // Stopping must return within 1 s and must leave the status Unavailable, with progress short of
  // 100.
  rig.reader.StopFullText();
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_LT(took, 1s);
  EXPECT_EQ(rig.reader.FullTextStatus(), FullTextState::Unavailable);
  EXPECT_LT(reached, 100);
  std::set<std::string> left = FolderNames(rig.Root());
  // The database's identity may be kept there (on a slow run); no index is.
  std::erase_if(left, [](const std::string& name) { return name.rfind("identity-", 0) == 0; });
  EXPECT_TRUE(left.empty()) << "the half-built index is removed";
}

}  // namespace
}  // namespace vellumar::test
