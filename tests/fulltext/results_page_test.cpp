/*
 * Checks the full-text search's generated pages. FullTextAddress builds a results-page address
 * from a query and a start offset. FullTextPageText, FullTextPreparingPageText and
 * FullTextUnavailablePageText turn a query plus results, progress or a reason into HTML. Hits
 * fakes a FullTextResults with consecutive article numbers, and Contains searches the output. Two
 * tests write the page with WritePageFile into a temporary folder and read the bytes back, so they
 * check the file on disk as well as the returned string.
 */
#include "fulltext/results_page.h"

#include <gtest/gtest.h>

#include "pages/html_escape.h"
#include "pages/page_file.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

// Only checks whether a piece appears somewhere; where it appears is checked separately, as with
// the page opening.
bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// Letters, digits and '-', '_', '.' and '~' pass unchanged. A space becomes %20, not '+'. '&',
// '=', '#', '?', '+' and '%' are encoded, so a query cannot add a start of its own or cut the
// address short. Multi-byte UTF-8 is encoded one byte at a time.
TEST(FullTextAddress, PercentEncodesEverythingButUnreservedBytes) {
  const struct {
    std::string query;
    std::uint32_t start;
    std::string address;
  } cases[] = {
      {"compiler", 0, "fulltext.htm?q=compiler&start=0"},
      {"quantum computing", 50, "fulltext.htm?q=quantum%20computing&start=50"},
      {"\"a b\" c*", 0, "fulltext.htm?q=%22a%20b%22%20c%2A&start=0"},
      {"x&start=9#y?z+%", 100, "fulltext.htm?q=x%26start%3D9%23y%3Fz%2B%25&start=100"},
      {"caf\xC3\xA9 A-Z_0.9~", 0, "fulltext.htm?q=caf%C3%A9%20A-Z_0.9~&start=0"},
  };
  // Streaming the query names the failing case in the report.
  for (const auto& c : cases) EXPECT_EQ(FullTextAddress(c.query, c.start), c.address) << c.query;
}

// Claims `matches` in total and holds `count` hits numbered from `first`; for example, Hits(120,
// 51, 50) holds articles 51 to 100. Each title is "Title n", and every snippet keeps its <b>
// markup, which the page is expected to pass through unescaped.
FullTextResults Hits(std::uint32_t matches, std::uint32_t first, std::uint32_t count) {
  FullTextResults results;
  results.matches = matches;
  for (std::uint32_t n = first; n < first + count; ++n)
    results.hits.push_back(
        {static_cast<std::int32_t>(n), "Title " + std::to_string(n), "a <b>word</b> here"});
  return results;
}

TEST(FullTextPage, StartsLikeTheOtherGeneratedPagesAndEscapesTheQuery) {
  // Tags, double and single quotes and an ampersand together, so the escaped form must appear and
  // the raw <script> must not.
  const std::string query = "<script>alert(\"x\")</script> & 'y'";
  const std::string page = FullTextPageText(query, 0, Hits(1, 7, 1));
  // rfind from position 0 can only match at the very start, so this holds only when the page
  // begins with kPageOpening.
  EXPECT_EQ(page.rfind(std::string(kPageOpening), 0), 0u);
  EXPECT_TRUE(Contains(page, "href=\"orrindex.css\""));
  EXPECT_TRUE(Contains(page, EscapeHtml(query)));
  EXPECT_FALSE(Contains(page, "<script>"));
  // A single match takes the singular wording.
  EXPECT_TRUE(Contains(page, "1 article matches"));
  // The hit's number becomes the link target, so article 7 links to 7.htm.
  EXPECT_TRUE(Contains(page, "<a href=\"7.htm\">Title 7</a><br>a <b>word</b> here"));
}

// Pages hold 50 hits. At start 0 only Next (to 50) appears; at 50 both Previous (to 0) and Next
// (to 100); at 100, with 20 of 120 left, only Previous. Inside an href the '&' between parameters
// is written as &amp;.
TEST(FullTextPage, ListsTheWindowAndLinksToTheNeighbouringPages) {
  const std::string first = FullTextPageText("common", 0, Hits(120, 1, 50));
  EXPECT_TRUE(Contains(first, "120 articles match, 1 to 50 shown."));
  // The list numbering starts at start + 1, so it continues across pages.
  EXPECT_TRUE(Contains(first, "<ol start=1>"));
  EXPECT_TRUE(Contains(first, "<a href=\"fulltext.htm?q=common&amp;start=50\">Next 50</a>"));
  EXPECT_FALSE(Contains(first, "Previous"));

  const std::string middle = FullTextPageText("common", 50, Hits(120, 51, 50));
  EXPECT_TRUE(Contains(middle, "<ol start=51>"));
  EXPECT_TRUE(Contains(middle, "<a href=\"fulltext.htm?q=common&amp;start=0\">Previous 50</a>"));
  EXPECT_TRUE(Contains(middle, "<a href=\"fulltext.htm?q=common&amp;start=100\">Next 50</a>"));

  const std::string last = FullTextPageText("common", 100, Hits(120, 101, 20));
  EXPECT_TRUE(Contains(last, "120 articles match, 101 to 120 shown."));
  EXPECT_FALSE(Contains(last, "Next"));
}

// The suggestion's address goes through FullTextAddress with start 0, and its shown text is
// HTML-escaped. With no suggestion at all, no "Did you mean" line appears.
TEST(FullTextPage, NoMatchOffersTheSuggestionAsALink) {
  FullTextResults results;
  results.suggestion = "mancala <games>";
  const std::string page = FullTextPageText("mancla <games>", 0, results);
  EXPECT_TRUE(Contains(page, "No article contains all of these words."));
  EXPECT_TRUE(Contains(page,
                       "Did you mean <a href=\"fulltext.htm?q=mancala%20%3Cgames%3E&amp;start=0\">mancala "
                       "&lt;games&gt;</a>?"));
  EXPECT_FALSE(Contains(FullTextPageText("zzz", 0, FullTextResults{}), "Did you mean"));
}

// Titles and snippets come from the database: a NUL once ended the written page after the first
// entry, and a title's markup covered the page with a link.
TEST(FullTextPage, TitlesAndSnippetsCanNeitherEndThePageNorCarryMarkup) {
  // NUL, bell, escape, backspace and delete are dropped. CR, LF and tab each become one space, so
  // "\r\n" gives two spaces. Markup and '&' are escaped.
  const struct {
    std::string title;
    std::string shown;
  } cases[] = {
      {std::string("nul\0inside", 10), "nulinside"},
      {"bell\a esc\x1b[2J bs\b del\x7f", "bell esc[2J bs del"},
      {"line\r\nbreak\ttab", "line  break tab"},
      {"<a style=\"position:fixed;inset:0\" href=\"9.htm\">cover</a>",
       "&lt;a style=&quot;position:fixed;inset:0&quot; href=&quot;9.htm&quot;&gt;cover&lt;/a&gt;"},
      {"AT&T", "AT&amp;T"},
  };
  FullTextResults results;
  // 199 matches but only five hits: the "1 to 5" window follows the hits held, not the total.
  results.matches = 199;
  for (const auto& c : cases)
    results.hits.push_back({static_cast<std::int32_t>(results.hits.size() + 1), c.title,
                            std::string("snip\0pet <b>word</b>", 20)});
  test::TempDir dir;
  WritePageFile(dir / "fulltext.htm", FullTextPageText("q", 0, results));
  // Reading the file back is what shows whether a NUL cut the written page short.
  const std::string written = test::ReadFileBytes(dir / "fulltext.htm");
  EXPECT_TRUE(Contains(written, "199 articles match, 1 to 5 shown."));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_TRUE(Contains(written, "<li><a href=\"" + std::to_string(i + 1) + ".htm\">" + cases[i].shown +
                                      "</a><br>snippet <b>word</b></li>"))
        << "entry " << i + 1;
  EXPECT_TRUE(Contains(written, "</ol>")) << "the page goes on to its end";
  EXPECT_FALSE(Contains(written, "<a style")) << "a title's markup stays text";
}

TEST(FullTextPage, AQueryOrAReasonWithControlBytesDoesNotEndThePage) {
  test::TempDir dir;
  // The query's NUL is dropped, so "a\0b" shows as ab.
  WritePageFile(dir / "a.htm", FullTextPreparingPageText(std::string("a\0b", 3), 10));
  EXPECT_TRUE(Contains(test::ReadFileBytes(dir / "a.htm"),
                       "\xE2\x80\x9C"
                       "ab\xE2\x80\x9D"));
  EXPECT_TRUE(Contains(test::ReadFileBytes(dir / "a.htm"), "(10 %)"));
  // The reason's NUL is dropped too, giving diskfull.
  WritePageFile(dir / "b.htm", FullTextUnavailablePageText("q", std::string("disk\0full", 9)));
  EXPECT_TRUE(Contains(test::ReadFileBytes(dir / "b.htm"), "available: diskfull</p>"));
}

TEST(FullTextPage, PreparingAndUnavailablePagesEscapeToo) {
  const std::string preparing = FullTextPreparingPageText("<b>", 35);
  EXPECT_TRUE(Contains(preparing, "Full-text search is being prepared"));
  EXPECT_TRUE(Contains(preparing, "(35 %)"));
  EXPECT_TRUE(Contains(preparing, "&lt;b&gt;"));
  const std::string unavailable = FullTextUnavailablePageText("q", "<disk full>");
  EXPECT_TRUE(Contains(unavailable, "&lt;disk full&gt;"));
}

}  // namespace
}  // namespace vellumar
