// bookmarks.htm and history.htm, produced without a display, and the addresses they lead to.
#include "store/memory_pages.h"

#include <gtest/gtest.h>

#include "pages/page_file.h"
#include "tests/support/temp_dir.h"

namespace vellumar::test {
namespace {

// A calendar of the tests' own: day n starts at n * 86400, in January 2026.
CalendarTime TestCalendar(std::int64_t time) {
  CalendarTime t;
  t.year = 2026;
  t.month = 1;
  // Times past January simply give day numbers above 31. Example: 86400 + 7200 + 120 gives day 2,
  // hour 2, minute 2, which the history page below shows as 2026-01-02 and 02:02.
  t.day = 1 + static_cast<int>(time / 86400);
  t.hour = static_cast<int>(time % 86400 / 3600);
  t.minute = static_cast<int>(time % 3600 / 60);
  return t;
}

// The "cur" identity marks entries as belonging to the database shown, and "K3y" is the key every
// removal and clearing link must carry.
MemoryPageContext Context() { return MemoryPageContext{"cur", "K3y", TestCalendar}; }

// The database path and file name are derived from the identity; for example, "other" gives
// /d/other.orx and other.orx.
StoredEntry Stored(std::int64_t id, const std::string& identity, const std::string& address,
                   const std::string& title, std::int64_t time) {
  return StoredEntry{id,
                     Entry{{identity, "/d/" + identity + ".orx", identity + ".orx"}, address, title, time}};
}

// The search restarts one character past each hit, so overlapping matches are counted too.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(BookmarksPage, ListsEachBookmarkWithItsDatabaseDateAndRemovalLink) {
  // The arguments are an empty query, a slice of two entries whose total is 2, and the test
  // context.
  const std::string page = BookmarksPageText(
      {},
      {{Stored(7, "cur", "12.htm", "Binary tree", 86400 * 2 + 60), Stored(3, "other", "5.htm", "Hash", 0)},
       2},
      Context());
  // The page must begin with the shared page opening.
  EXPECT_EQ(page.rfind(std::string(kPageOpening), 0), 0u);
  // An entry of the current database links to its address and shows the database file name, the
  // date from TestCalendar (86400 * 2 + 60 gives 2026-01-03), and a removal link carrying the key
  // and the entry's id, with & written as &amp; in the attribute.
  EXPECT_NE(page.find("<li><a href=\"12.htm\">Binary tree</a> &middot; cur.orx &middot; 2026-01-03 &middot; "
                      "<a href=\"bookmarks.htm?key=K3y&amp;remove=7\">Remove</a></li>"),
            std::string::npos)
      << page;
  // Another database's entry: its name, no link to an article of the database shown.
  EXPECT_NE(page.find("<li>Hash &middot; other.orx &middot; 2026-01-01 &middot; "
                      "<a href=\"bookmarks.htm?key=K3y&amp;remove=3\">Remove</a></li>"),
            std::string::npos)
      << page;
  // Entries appear in the order of the slice.
  EXPECT_LT(page.find("Binary tree"), page.find("Hash"));
  // The other database's address never appears as a link.
  EXPECT_EQ(Count(page, "<a href=\"5.htm\""), 0u);
  // The slice holds the whole total, so there is no link to older bookmarks.
  EXPECT_EQ(page.find("Older bookmarks"), std::string::npos);
  EXPECT_NE(BookmarksPageText({}, {}, Context()).find("No bookmarks yet"), std::string::npos);
}

TEST(BookmarksPage, LinksToTheLibraryWithOrWithoutBookmarks) {
  const std::string link = "<p><a href=\"library.htm\">The library</a>: every database opened so far.</p>";
  const std::string empty = BookmarksPageText({}, {}, Context());
  // The library link appears exactly once whether or not there are bookmarks.
  EXPECT_EQ(Count(empty, link), 1u) << empty;
  const std::string listed =
      BookmarksPageText({}, {{Stored(7, "cur", "12.htm", "Binary tree", 0)}, 1}, Context());
  EXPECT_EQ(Count(listed, link), 1u) << listed;
  // Comparing positions puts the library link after the list's closing tag.
  EXPECT_GT(listed.find(link), listed.find("</ul>")) << "after the list";
}

TEST(BookmarksPage, AnotherDatabasesEntryLinksThroughTheLibrary) {
  const std::string page = BookmarksPageText(
      {}, {{Stored(3, "00ab-99", "5.htm", "Hash", 0), Stored(4, "00ab-99", "../x.htm", "Away", 0)}, 2},
      Context());
  // The library opens that database first, then its page.
  EXPECT_NE(
      page.find("<li><a href=\"library.htm?open=00ab-99&amp;page=5.htm\">Hash</a> &middot; 00ab-99.orx"),
      std::string::npos)
      << page;
  // An address that would leave the page folder stays text, whichever database it is of.
  EXPECT_NE(page.find("<li>Away &middot;"), std::string::npos) << page;
}

// Titles, names and addresses come from databases and imported files: nothing in them may become
// markup, leave the page folder, or cut the page short when it is written.
TEST(MemoryPages, HostileTextsAreEscapedAndNeverCutThePage) {
  // This title holds markup, double and single quotes, an ampersand, an embedded NUL, control
  // bytes, DEL and a tab.
  constexpr char kHostile[] = "<script>alert(\"x\")</script>\0'&\x01\x7f\tend";
  const std::string hostile(kHostile, sizeof kHostile - 1);
  // The addresses include a javascript: scheme, a web address, an absolute path and one that tries
  // to close the attribute; one identity carries markup; the plain last entry must still appear
  // after all of them.
  const std::vector<StoredEntry> entries{Stored(1, "cur", "javascript:alert(1)", hostile, 10),
                                         Stored(2, "cur", "http://example.com/", "Web", 10),
                                         Stored(3, "cur", "/etc/passwd", "Abs", 10),
                                         Stored(4, "cur", "1.htm\"><script>", "Quote", 10),
                                         Stored(5, "x\"><b>", "2.htm", "Other", 10),
                                         Stored(6, "cur", "99.htm", "Last one", 10)};
  const EntrySlice slice{entries, entries.size()};
  TempDir folder;
  // The bookmarks page and a history page whose filter holds markup must pass the same checks.
  for (const std::string& page :
       {BookmarksPageText({}, slice, Context()), HistoryPageText({"<i>\"f\"</i>"}, slice, Context())}) {
    EXPECT_EQ(page.find("<script"), std::string::npos) << page;
    EXPECT_EQ(page.find("<b>"), std::string::npos) << page;
    EXPECT_EQ(page.find("<i>"), std::string::npos) << page;
    EXPECT_EQ(page.find('\0'), std::string::npos);
    EXPECT_EQ(page.find('\x01'), std::string::npos);
    // After the escaped closing tag come an escaped single quote and ampersand; the NUL, the
    // control bytes and the tab leave just one space before "end".
    EXPECT_NE(page.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&#39;&amp; end"), std::string::npos)
        << page;
    // Addresses with a scheme or an absolute path get no link at all.
    EXPECT_EQ(page.find("href=\"javascript"), std::string::npos);
    EXPECT_EQ(page.find("href=\"http"), std::string::npos);
    EXPECT_EQ(page.find("href=\"/etc"), std::string::npos);
    // A relative address stays a link, its quote and angle brackets escaped so the attribute
    // cannot close early.
    EXPECT_NE(page.find("<a href=\"1.htm&quot;&gt;&lt;script&gt;\">Quote</a>"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"99.htm\">Last one</a>"), std::string::npos);
    // Written to a file and read back, the page still holds its last entry, so no byte in it cut
    // the write short.
    WritePageFile(folder / "page.htm", page);
    EXPECT_NE(ReadFileBytes(folder / "page.htm").find("Last one"), std::string::npos);
  }
}

TEST(HistoryPage, GroupsVisitsByDayNewestFirstWithFilterAndClearing) {
  // The slice is already newest first: two visits on the second day and one, of another database,
  // on the first.
  const EntrySlice slice{{Stored(9, "cur", "3.htm", "Third", 86400 + 7200 + 120),
                          Stored(8, "cur", "fulltext.htm?q=a%20b&start=0", "Search a b", 86400 + 60),
                          Stored(4, "other", "1.htm", "First", 600)},
                         3};
  const std::string page = HistoryPageText({}, slice, Context());
  EXPECT_EQ(page.rfind(std::string(kPageOpening), 0), 0u);
  // Each day gets a heading followed by a list whose items show hour:minute and end with a
  // carriage return. The other database's visit is plain text followed by its file name.
  EXPECT_NE(page.find("<h3>2026-01-02</h3><ul><li>02:02 <a href=\"3.htm\">Third</a></li>\r"
                      "<li>00:01 <a href=\"fulltext.htm?q=a%20b&amp;start=0\">Search a b</a></li>\r</ul>"
                      "<h3>2026-01-01</h3><ul><li>00:10 First &middot; other.orx</li>\r</ul>"),
            std::string::npos)
      << page;
  // With no filter, the filter form's value is empty.
  EXPECT_NE(page.find("<form action=\"history.htm\" method=get><input type=text name=q value=\"\">"),
            std::string::npos);
  // Clearing the history also needs the key in its link.
  EXPECT_NE(page.find("<a href=\"history.htm?clear=1&amp;key=K3y\">Clear history</a>"), std::string::npos);
  EXPECT_EQ(page.find("Older pages"), std::string::npos);
  EXPECT_EQ(page.find("Newer pages"), std::string::npos);
  // An empty slice gives the empty-history text.
  EXPECT_NE(HistoryPageText({}, {}, Context()).find("No pages in the history."), std::string::npos);
}

TEST(HistoryPage, LinksToOlderAndNewerSlicesKeepTheFilter) {
  std::vector<StoredEntry> visits;
  // One full slice of visits is reused for every case, so only start and total vary.
  for (int i = 0; i < static_cast<int>(kHistoryPerPage); ++i)
    visits.push_back(Stored(i, "cur", "1.htm", "T", 0));
  struct Case {
    std::size_t start, total;
    bool newer, older;
  };
  // Out of 450, the older link is expected at starts 0 and 200 but not at 250, and the newer link
  // at 200 and 250 but not at 0.
  for (const Case& c : {Case{0, 450, false, true}, Case{200, 450, true, true}, Case{250, 450, true, false}}) {
    // The filter "a b" must appear as a%20b in every link.
    const std::string page = HistoryPageText({"a b", c.start, kHistoryPerPage}, {visits, c.total}, Context());
    const std::size_t older = c.start + kHistoryPerPage;
    // Newer goes back one slice but never below 0, and a newer slice at 0 is linked without any
    // start parameter.
    const std::size_t newer = c.start > kHistoryPerPage ? c.start - kHistoryPerPage : 0;
    EXPECT_EQ(page.find("<a href=\"history.htm?q=a%20b&amp;start=" + std::to_string(older) +
                        "\">Older pages</a>") != std::string::npos,
              c.older)
        << c.start;
    const std::string newerLink = newer == 0
                                      ? "history.htm?q=a%20b\""
                                      : "history.htm?q=a%20b&amp;start=" + std::to_string(newer) + "\"";
    EXPECT_EQ(page.find("<a href=\"" + newerLink + ">Newer pages</a>") != std::string::npos, c.newer) << page;
    // The count shown is the total, not the size of the slice.
    EXPECT_NE(page.find(std::to_string(c.total) + " pages whose title holds \xE2\x80\x9C"
                                                  "a b"),
              std::string::npos);
    EXPECT_NE(page.find("value=\"a b\""), std::string::npos);
  }
}

TEST(BookmarksPage, LinksToOlderAndNewerSlices) {
  std::vector<StoredEntry> bookmarks;
  for (int i = 0; i < static_cast<int>(kBookmarksPerPage); ++i)
    bookmarks.push_back(Stored(i, "cur", std::to_string(i) + ".htm", "T", 0));
  // The slice starts at 200 out of a total of 450.
  const std::string page = BookmarksPageText({"", 200, kBookmarksPerPage}, {bookmarks, 450}, Context());
  // Stepping back from 200 reaches the first slice, which is linked as bare bookmarks.htm; the
  // older link starts at 400.
  EXPECT_NE(page.find("<p><a href=\"bookmarks.htm\">Newer bookmarks</a> &middot; "
                      "<a href=\"bookmarks.htm?start=400\">Older bookmarks</a></p>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("450 bookmarks"), std::string::npos);
  // BookmarksAddress builds an address that parses back to the same start.
  EXPECT_EQ(ParseMemoryPageAddress(BookmarksAddress(400))->start, 400u);
}

TEST(MemoryPageAddress, ReadsWhatTheLinksAndTheFormAskFor) {
  using P = MemoryPageRequest::Page;
  struct Case {
    std::string path;
    bool request;
    P page;
    std::string filter;
    std::size_t start;
    bool clear;
    std::optional<std::int64_t> remove;
    std::string key;
  };
  // Full paths in any letter case are accepted. A + reads as a space, %26 as &, a broken %ZZ stays
  // text and the fragment is dropped. A start with trailing text reads as 0 and an overflowing one
  // is capped at kMaxHistoryStart. Clear is taken only as 1, and remove only as a non-negative
  // number. Backslash paths work, but web addresses and other file names are not requests.
  const std::vector<Case> cases{
      {"history.htm", true, P::History, "", 0, false, std::nullopt, ""},
      {"/tmp/x/HTML/History.HTM?q=a+b%26c%ZZ&start=400#top",
       true,
       P::History,
       "a b&c%ZZ",
       400,
       false,
       {},
       ""},
      {"history.htm?start=12x", true, P::History, "", 0, false, {}, ""},
      {"history.htm?start=99999999999999999999999", true, P::History, "", kMaxHistoryStart, false, {}, ""},
      {"history.htm?clear=1&key=K3y", true, P::History, "", 0, true, {}, "K3y"},
      {"history.htm?clear=yes", true, P::History, "", 0, false, {}, ""},
      {"C:\\Reader\\HTML\\bookmarks.htm", true, P::Bookmarks, "", 0, false, {}, ""},
      {"bookmarks.htm?remove=17&key=a%20b", true, P::Bookmarks, "", 0, false, 17, "a b"},
      {"bookmarks.htm?remove=-3", true, P::Bookmarks, "", 0, false, {}, ""},
      {"http://example.com/history.htm?clear=1", false, P::History, "", 0, false, {}, ""},
      {"12.htm", false, P::History, "", 0, false, {}, ""},
      {"myhistory.htm", false, P::History, "", 0, false, {}, ""},
  };
  for (const Case& c : cases) {
    const auto request = ParseMemoryPageAddress(c.path);
    ASSERT_EQ(request.has_value(), c.request) << c.path;
    // A path that is not a request has no fields to compare.
    if (!request) continue;
    EXPECT_EQ(request->page, c.page) << c.path;
    EXPECT_EQ(request->filter, c.filter) << c.path;
    EXPECT_EQ(request->start, c.start) << c.path;
    EXPECT_EQ(request->clear, c.clear) << c.path;
    EXPECT_EQ(request->remove, c.remove) << c.path;
    EXPECT_EQ(request->key, c.key) << c.path;
  }
  // The pages' own links read back as what they were made from.
  const auto back = ParseMemoryPageAddress(HistoryAddress("\xC3\xA9t\xC3\xA9 & \"x\"", 600));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->filter, "\xC3\xA9t\xC3\xA9 & \"x\"");
  EXPECT_EQ(back->start, 600u);
}

}  // namespace
}  // namespace vellumar::test
