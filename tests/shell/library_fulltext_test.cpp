// Full-text search over the library: each database keeps its index while it is in the library, the
// search merges the hits of every ready index, names each one's database and opens it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/shell/find_box.h"
#include "fulltext/fulltext_search.h"
#include "fulltext/index_location.h"
#include "fulltext/results_page.h"
#include "pages/html_escape.h"
#include "pages/page_file.h"
#include "pages/page_names.h"
#include "store/library_address.h"
#include "store/memory_store.h"
#include "tests/fulltext/fulltext_fixture.h"
#include "tests/shell/shell_test_support.h"

namespace vellumar::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A second encyclopedia with the word "compiler" in one article, and words of its own.
Fixture OtherFullText() {
  // Starts from the full-text encyclopedia so both databases have the same page names. Only
  // articles 1 and 4 and their titles change, so "compiler" is found in article 1 of each
  // database, under two different titles.
  Fixture f = FullTextEncyclopedia();
  f.articles[1] =
      "<html><body><h1>Assembler</h1><p>An assembler is no compiler: it turns mnemonics into machine "
      "words.</p></body></html>";
  f.articles[4] = "<html><body><h1>Ocelot</h1><p>A wild cat of the Americas.</p></body></html>";
  f.titles[1] = "Assembler";
  f.titles[4] = "Ocelot";
  return f;
}

// This rig adds a store and a second database file to the reader rig. Its constructor opens the
// full-text encyclopedia and starts indexing under Root(). The progress callback counts only
// reports that show an index being built.
struct LibraryFullTextRig : ReaderRig {
  MemoryStore store;
  std::string other = dir / "other.orx";
  std::atomic<int> builds{0};  // progress reports that only a build makes (a percentage under way)

  LibraryFullTextRig() {
    reader.SetStore(store);
    reader.SetPagesRoot(dir / "cache/pages/");
    WriteFileBytes(other, OtherFullText().Bytes());
    Start(FullTextEncyclopedia());
    // A Preparing report at 0 percent does not count. Only a report with progress under way shows
    // that an index was built rather than found.
    reader.StartFullText(Root(), [this](FullTextState state, int percent) {
      if (state == FullTextState::Preparing && percent > 0) ++builds;
    });
  }
  // The trailing slash is needed because callers join index folder names to it with a plain string
  // +.
  std::string Root() { return dir / "index/"; }
  // The path of the database file beside the program. Switching to it returns to the database the
  // rig started with.
  std::string Beside() { return dir / "Orrindex.orx"; }
  // Polls every 5 ms for up to 120 s. It returns false as soon as the index is Unavailable, so a
  // failed build does not hold the test for the whole two minutes.
  bool WaitReady() {
    for (auto until = std::chrono::steady_clock::now() + 120s; std::chrono::steady_clock::now() < until;) {
      if (reader.FullTextStatus() == FullTextState::Ready) return true;
      if (reader.FullTextStatus() == FullTextState::Unavailable) return false;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  // Read again on each call, because every search rewrites this file in the current page folder.
  std::string Page() { return ReadFileBytes(reader.PageFolder() + "fulltext.htm"); }
  // The library's results page of `query`, once no database is left unsearched.
  std::string LibraryPageWhenAllSearched(const std::string& query) {
    for (auto until = std::chrono::steady_clock::now() + 120s; std::chrono::steady_clock::now() < until;) {
      reader.ShowLibraryFullTextResults(query, 0);
      if (Page().find("Not searched") == std::string::npos) break;
      std::this_thread::sleep_for(10ms);
    }
    return Page();
  }
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(LibraryIndexes, SwitchingBackUsesTheIndexKeptAndForgettingADatabaseRemovesItsIndex) {
  LibraryFullTextRig rig;
  ASSERT_TRUE(rig.WaitReady());
  // Captured while the first database is open, to check later that its index outlives a switch
  // away and the forgetting of another database.
  const std::string first = rig.Root() + IndexFolderNameOf(rig.reader.DatabaseIdentity());
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.other));
  ASSERT_TRUE(rig.WaitReady());
  const std::string otherIdentity = rig.reader.DatabaseIdentity();
  const std::string second = rig.Root() + IndexFolderNameOf(otherIdentity);
  EXPECT_TRUE(IsCompleteIndex(first)) << "the index of a database of the library is kept";

  // A stale layout of the same database is no index of the library.
  const std::string stale = rig.Root() + "v2-" + otherIdentity;
  fs::create_directories(stale);
  // Reset here so that only builds made after this point are counted.
  rig.builds = 0;
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.Beside()));
  ASSERT_TRUE(rig.WaitReady());
  EXPECT_EQ(rig.builds, 0) << "switching back rebuilt the index";
  EXPECT_TRUE(IsCompleteIndex(second));
  EXPECT_FALSE(fs::exists(stale));

  // After forgetting, full text is started again. The forgotten database's folder must then be
  // gone while the open database's index stays complete.
  ASSERT_TRUE(rig.reader.ForgetDatabase(otherIdentity));
  rig.reader.StartFullText(rig.Root(), {});
  ASSERT_TRUE(rig.WaitReady());
  EXPECT_FALSE(fs::exists(second)) << "the index of a database forgotten stays behind";
  EXPECT_TRUE(IsCompleteIndex(first));
}

TEST(LibraryFullText, MergesTheHitsOfEveryDatabaseNamesThemAndOpensTheirDatabase) {
  LibraryFullTextRig rig;
  ASSERT_TRUE(rig.WaitReady());
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.other));
  ASSERT_TRUE(rig.WaitReady());
  const std::string otherIdentity = rig.reader.DatabaseIdentity();
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.Beside()));
  ASSERT_TRUE(rig.WaitReady());

  // Until the other indexes are asked for, the other database is named, not silently missing.
  rig.reader.ShowLibraryFullTextResults("mnemonics", 0);
  EXPECT_TRUE(Contains(rig.Page(), "No article of the library contains all of these words.")) << rig.Page();
  EXPECT_TRUE(Contains(rig.Page(), "<li>other: waiting to be indexed</li>")) << rig.Page();

  rig.reader.SetIndexEveryDatabase(true);
  const std::string page = rig.LibraryPageWhenAllSearched("compiler");
  EXPECT_FALSE(Contains(page, "Not searched")) << page;
  // Every hit of both, counted together.
  const FullTextIndex alone(rig.Root() + IndexFolderNameOf(rig.reader.DatabaseIdentity()), rig.Beside());
  const std::uint32_t here = alone.Search("compiler", 0, 50).matches;
  const FullTextIndex theOther(rig.Root() + IndexFolderNameOf(otherIdentity), rig.other);
  const std::uint32_t there = theOther.Search("compiler", 0, 50).matches;
  ASSERT_GT(there, 0u);
  EXPECT_TRUE(Contains(page, std::to_string(here + there) + " articles match in the library")) << page;
  // A hit in the open database links by its plain page name. A hit in another database links
  // through a library open address, which is HTML-escaped in the page.
  EXPECT_TRUE(Contains(page, "<a href=\"1.htm\">Compiler</a> <i>(Orrindex)</i>")) << page;
  const std::string address = LibraryOpenAddress(otherIdentity, "1.htm");
  EXPECT_TRUE(Contains(page, "<a href=\"" + EscapeHtml(address) + "\">Assembler</a> <i>(other)</i>")) << page;
  // Merged by rank: the article whose title is the query comes first.
  EXPECT_LT(page.find(">Compiler</a>"), page.find(">Assembler</a>"));

  // Its link opens the other database and the article there.
  EXPECT_TRUE(rig.Event("file://" + rig.reader.PageFolder() + address));
  EXPECT_EQ(rig.reader.DatabasePath(), rig.other);
  EXPECT_EQ(rig.reader.CurrentPage(), "1.htm");
  EXPECT_TRUE(Contains(ReadFileBytes(rig.reader.PageFolder() + "1.htm"), "mnemonics"));
}

TEST(LibraryFullText, TheFindBoxsScopeChangesWhileItIsOpen) {
  LibraryFullTextRig rig;
  // Visiting the other database makes it known to the library. The test goes back without waiting
  // for that database's index.
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.other));
  ASSERT_TRUE(rig.reader.SwitchDatabase(rig.Beside()));
  ASSERT_TRUE(rig.WaitReady());  // the full-text row's label follows the index
  FindBox box(rig.reader, [](const std::string&) {});
  box.Open();
  box.SetText("assem");
  // The only row is the full-text row, because no title of the open database begins with "assem".
  ASSERT_EQ(box.Rows().size(), 1u) << "the open database has no such title";
  box.SetScope(FindScope::Library);
  // The library scope adds the other database's matching title, marked with that database's name,
  // before the library full-text row.
  ASSERT_EQ(box.Rows().size(), 2u);
  EXPECT_EQ(box.Rows()[0].label, "Assembler \xE2\x80\x94 other");
  EXPECT_EQ(box.Rows()[1].label, LibraryFullTextRowLabel("assem"));
  box.SetScope(FindScope::OpenDatabase);
  ASSERT_EQ(box.Rows().size(), 1u);
  EXPECT_EQ(box.Rows()[0].label, FullTextRowLabel("assem"));
}

TEST(LibraryFullText, TheDispatcherRunsTheLibrarysAddressAndItsPagerKeepsTheScope) {
  LibraryFullTextRig rig;
  ASSERT_TRUE(rig.WaitReady());
  // Both addresses carry the same query. Only the library one gives a page that says "in the
  // library".
  EXPECT_TRUE(rig.Event("file://" + rig.reader.PageFolder() + LibraryFullTextAddress("compiler", 0)));
  EXPECT_TRUE(Contains(rig.Page(), "in the library")) << rig.Page();
  EXPECT_TRUE(rig.Event("file://" + rig.reader.PageFolder() + FullTextAddress("compiler", 0)));
  EXPECT_FALSE(Contains(rig.Page(), "in the library")) << rig.Page();

  // in=library counts only as a whole query parameter of fulltext.htm. It may come in any order
  // and may be followed by a fragment. As part of another value, with extra letters, or on another
  // page, it does not count.
  const struct {
    const char* path;
    bool library;
  } cases[] = {{"/p/fulltext.htm?q=a&start=0&in=library", true},
               {"/p/fulltext.htm?in=library&q=a", true},
               {"/p/fulltext.htm?q=a&in=library#top", true},
               {"/p/fulltext.htm?q=in=library", false},
               {"/p/fulltext.htm?q=a&in=libraryx", false},
               {"/p/fulltext.htm?q=a", false},
               {"/p/in=library", false}};
  for (const auto& c : cases) EXPECT_EQ(IsLibraryFullTextAddress(c.path), c.library) << c.path;

  // With 50 as the start and 120 as the total, the pager must link back to start 0 and on to start
  // 100. Both links must keep the library scope.
  std::vector<LibraryPageHit> hits(50, LibraryPageHit{{1, "T", "s"}, "1.htm", "db"});
  const std::string text = LibraryFullTextPageText("x y", 50, 120, hits, {});
  EXPECT_TRUE(Contains(text, EscapeHtml(LibraryFullTextAddress("x y", 0)))) << text;
  EXPECT_TRUE(Contains(text, EscapeHtml(LibraryFullTextAddress("x y", 100)))) << text;
}

}  // namespace
}  // namespace vellumar::test
