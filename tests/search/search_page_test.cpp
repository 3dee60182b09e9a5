/*
 * Tests the keyword search pages. ShowSearchPage writes the search form to search.html when no
 * such file exists, then shows that file. RunKeywordSearch lower-cases the typed text, finds the
 * first keyword item equal to it, reads that keyword's postings, and writes a results page before
 * showing it. Each test builds a Reader over an in-memory database, with a temporary page folder
 * and a browser that records navigations; Loaded also fills the search lists first. Expected pages
 * are written out byte for byte. Damaged posting tables are made by patching elements of the
 * posting index in built files.
 */
#include "search/search_page.h"

#include <gtest/gtest.h>

#include <numeric>

#include "database/database_writer.h"
#include "database/stream.h"
#include "pages/page_names.h"
#include "search/unlisted_keyword_page.h"
#include "tests/support/counting_stream.h"
#include "tests/support/fixtures.h"
#include "tests/support/recording_browser.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

// The page texts spelled out in full, independently of the code's own constants.
const std::string kOpeningAndHead =
    "<html lang=en xml:lang=en xmlns=\"http://www.w3.org/1999/xhtml\">"
    "<head><meta content=\"text/html; charset=utf-8\" http-equiv=\"Content-Type\">"
    "<link rel=\"stylesheet\" href=\"orrindex.css\" type=\"text/css\"></head>"
    "<center><h2>Vellumar</h2></center><br>";

// The form page written when search.html is missing. Unlike the form on the results page, this one
// posts with method=post.
const std::string kSearchPageFile =
    kOpeningAndHead +
    "<center><form action=command_find method=post><input type=text name=search_keyword>"
    "<input type=submit name=search_submit value=\"Go\"></form></center>"
    "<center>Enter a keyword without accents.</center>"
    "<br><br>The search is performed in document title and document keywords. Please enter a single "
    "keyword without spaces and without accents.\r\n";

// The results file up to and including "<ol>"; `shown` is the keyword as the page holds it.
std::string ResultsFileStart(const std::string& shown) {
  // There is no line break anywhere before <ol>, so in a results page the first CRLF ends the
  // first hit.
  return kOpeningAndHead + "<center><form action=command_find><input type=text name=search_keyword value=\"" +
         shown +
         "\"><input type=submit name=search_submit value=\"Go\"></form></center>"
         "<center>Enter a keyword without accents.</center><hr><ol>";
}

// A reader over an in-memory database with an empty page folder.
struct Reader {
  explicit Reader(std::string bytes) : db(test::InMemory(std::move(bytes))) {}
  std::string SearchFile() const { return dir / "search.html"; }
  std::string Page() const { return test::ReadFileBytes(SearchFile()); }

  Database db;
  test::TempDir dir;
  test::RecordingBrowser web;
  // db, dir and web are declared before context, which is built from them, because members
  // initialise in declaration order.
  PageContext context{db, dir.path(), web, ""};
  SearchLists lists;
};

struct Loaded : Reader {
  explicit Loaded(std::string bytes) : Reader(std::move(bytes)) { LoadSearchLists(db, lists); }
};

// Position of posting-index element k in a built file.
std::size_t PostingIndexAt(const DatabaseContent& c, std::size_t k) {
  // Reads the posting index's offset back from the built file; each table element takes
  // kTableElementSize bytes.
  return test::InMemory(BuildDatabase(c)).positions().PostingIndexOffset + kTableElementSize * k;
}

TEST(ShowSearchPage, WritesTheFormWhenMissingAndShowsIt) {
  Reader r(test::SmallEncyclopedia().Bytes());
  // There is no search.html yet, so the form is written and shown once, and the lists are loaded
  // on the way.
  ShowSearchPage(r.context, r.lists);
  EXPECT_EQ(r.Page(), kSearchPageFile);
  EXPECT_EQ(r.web.navigations, std::vector<std::string>{r.SearchFile()});
  // The lists were loaded on the way.
  EXPECT_EQ(r.lists.Titles.At(2), "Alpha");  // article 1
  EXPECT_EQ(r.lists.Keywords.At(2), "alpha");
}

TEST(ShowSearchPage, LeavesAnExistingPageAsItIs) {
  Reader r(test::SmallEncyclopedia().Bytes());
  // An existing file is shown as it is, whatever it holds.
  test::WriteFileBytes(r.SearchFile(), "last results");
  ShowSearchPage(r.context, r.lists);
  EXPECT_EQ(r.Page(), "last results");
  EXPECT_EQ(r.web.navigations, std::vector<std::string>{r.SearchFile()});
}

TEST(ShowSearchPage, AfterASearchShowsThatSearchsResults) {
  Reader r(test::SmallEncyclopedia().Bytes());
  ShowSearchPage(r.context, r.lists);
  RunKeywordSearch(r.context, r.lists, "alpha");
  const std::string results = r.Page();
  ShowSearchPage(r.context, r.lists);
  EXPECT_EQ(r.Page(), results);
  EXPECT_EQ(results.rfind(ResultsFileStart("alpha"), 0), 0u);
  // Show, search and show again give three navigations, each to search.html.
  EXPECT_EQ(r.web.navigations.size(), 3u);
}

TEST(ShowSearchPage, UnwritablePageFailsWithTheFileNameAndShowsNothing) {
  Reader r(test::SmallEncyclopedia().Bytes());
  // A page folder that does not exist, so the file cannot be created.
  r.context.PageFolder = r.dir / "missing/";
  try {
    ShowSearchPage(r.context, r.lists);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot create file \"" + r.dir / "missing/search.html\"."),
              std::string::npos)
        << e.what();
  }
  // The error comes before any navigation.
  EXPECT_TRUE(r.web.navigations.empty());
}

TEST(RunKeywordSearch, WritesTheResultsPageByteForByte) {
  const struct {
    std::string typed;
    std::string shown;
    std::string rest;  // the file after "<ol>"
  } cases[] = {
      {"alpha", "alpha", " <a href=\"1.htm\">Alpha</a><br>\r\n</ol>\r\n"},
      {"GrEEk", "greek",
       " <a href=\"1.htm\">Alpha</a><br>\r\n <a href=\"2.htm\">Beta</a><br>\r\n"
       " <a href=\"3.htm\">Gamma</a><br>\r\n</ol>\r\n"},
      // Posting order, not article order.
      {"LETTER", "letter",
       " <a href=\"3.htm\">Gamma</a><br>\r\n <a href=\"2.htm\">Beta</a><br>\r\n</ol>\r\n"},
      // Start equal to end.
      {"Empty", "empty", "No results for empty</ol>\r\n"},
  };
  // Each case gets a fresh reader. The field shows the typing lower-cased, and each hit is one
  // CRLF-ended line in posting order.
  for (const auto& c : cases) {
    Loaded r(test::SmallEncyclopedia().Bytes());
    RunKeywordSearch(r.context, r.lists, c.typed);
    EXPECT_EQ(r.Page(), ResultsFileStart(c.shown) + c.rest) << c.typed;
    EXPECT_EQ(r.web.navigations, std::vector<std::string>{r.SearchFile()}) << c.typed;
  }
}

TEST(RunKeywordSearch, TwoHitsMakeThreeLines) {
  Loaded r(test::SmallEncyclopedia().Bytes());
  RunKeywordSearch(r.context, r.lists, "letter");
  const std::string page = r.Page();
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = page.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(page.substr(at, end - at));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], " <a href=\"2.htm\">Beta</a><br>");
  EXPECT_EQ(lines[2], "</ol>");
}

TEST(RunKeywordSearch, UnlistedTextWritesNoResultsWithAFullTextLink) {
  test::Fixture f = test::SmallEncyclopedia();
  f.keywords.push_back({"Paris", {1}});  // holds capitals: never found
  // A keyword listed with blanks at both ends.
  f.keywords.push_back({" pad ", {2}});
  const std::string kOpenQuote = "\xE2\x80\x9C", kCloseQuote = "\xE2\x80\x9D";
  struct Case {
    std::string typed;
    std::string shown;  // in the field
    std::string rest;   // the file after "<ol>"
  };
  // Unlisted typing gets the no-results line and a full-text link. The field and that line show
  // the typing lower-cased and escaped, while the link text and address keep it as typed. Typing
  // made only of blanks gets no link.
  std::vector<Case> cases = {
      {"Paris", "paris",
       "No results for paris<br><br><a href=\"fulltext.htm?q=Paris&amp;start=0\">Search all articles for " +
           kOpenQuote + "Paris" + kCloseQuote + "</a></ol>\r\n"},
      {" greek", " greek",
       "No results for  greek<br><br><a href=\"fulltext.htm?q=%20greek&amp;start=0\">Search all articles "
       "for " +
           kOpenQuote + " greek" + kCloseQuote + "</a></ol>\r\n"},
      // Several words, escaped in the text and percent-encoded (UTF-8 bytes as they are) in the address.
      {"Quantum <b>&\xC3\xA9", "quantum &lt;b&gt;&amp;\xC3\xA9",
       "No results for quantum &lt;b&gt;&amp;\xC3\xA9<br><br><a "
       "href=\"fulltext.htm?q=Quantum%20%3Cb%3E%26%C3%A9"
       "&amp;start=0\">Search all articles for " +
           kOpenQuote + "Quantum &lt;b&gt;&amp;\xC3\xA9" + kCloseQuote + "</a></ol>\r\n"},
      // Nothing to search for in blanks: the no-results line alone.
      {"  ", "  ", "No results for   </ol>\r\n"},
  };
  // Words that are not listed as typed: lower case of a listed capital word, an absent word, and
  // listed words with a blank moved or missing. Each gets the same page as any unlisted text.
  for (const auto& [typed, address] : std::vector<std::pair<std::string, std::string>>{
           {"paris", "paris"}, {"nothing", "nothing"}, {"greek ", "greek%20"}, {" pad", "%20pad"}}) {
    cases.push_back({typed, typed,
                     "No results for " + typed + "<br><br><a href=\"fulltext.htm?q=" + address +
                         "&amp;start=0\">Search all articles for " + kOpenQuote + typed + kCloseQuote +
                         "</a></ol>\r\n"});
  }
  // search.html exists beforehand and is overwritten by the results page.
  for (const Case& c : cases) {
    Loaded r(f.Bytes());
    test::WriteFileBytes(r.SearchFile(), "shown before");
    RunKeywordSearch(r.context, r.lists, c.typed);
    EXPECT_EQ(r.Page(), ResultsFileStart(c.shown) + c.rest) << '"' << c.typed << '"';
    EXPECT_EQ(r.web.navigations, std::vector<std::string>{r.SearchFile()}) << '"' << c.typed << '"';
  }
}

TEST(FullTextAddress, PercentEncodesEveryReservedByte) {
  // Letters, digits and - _ . ~ pass through. Every other byte, UTF-8 included, becomes % with two
  // upper-case hex digits, and start follows as a number. The page escapes the & separator as
  // &amp; when it writes the address.
  EXPECT_EQ(FullTextAddress("compilr", 0), "fulltext.htm?q=compilr&start=0");
  EXPECT_EQ(FullTextAddress("a-b_c.d~e", 50), "fulltext.htm?q=a-b_c.d~e&start=50");
  EXPECT_EQ(FullTextAddress("\"x y\"&q=1#/%+", 0), "fulltext.htm?q=%22x%20y%22%26q%3D1%23%2F%25%2B&start=0");
  EXPECT_EQ(FullTextAddress("caf\xC3\xA9*", 100), "fulltext.htm?q=caf%C3%A9%2A&start=100");
}

TEST(RunKeywordSearch, BlanksAreComparedLikeAnyOtherByte) {
  test::Fixture f = test::SmallEncyclopedia();
  f.keywords.push_back({" pad ", {2}});
  Loaded r(f.Bytes());
  // Upper case is lowered and the blanks are kept, so the typing matches the item with both
  // blanks.
  RunKeywordSearch(r.context, r.lists, " PAD ");
  EXPECT_EQ(r.Page(), ResultsFileStart(" pad ") + " <a href=\"2.htm\">Beta</a><br>\r\n</ol>\r\n");
}

TEST(RunKeywordSearch, KeywordIsEscapedWhereThePageShowsIt) {
  const struct {
    std::string item;
    std::string typed;
    std::string shown;
  } cases[] = {
      {"\"><script>alert('x')</script>&", "\"><SCRIPT>alert('x')</SCRIPT>&",
       "&quot;&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;"},
      // Template markers in the typing go in literally.
      {"100%s%d", "100%s%d", "100%s%d"},
  };
  for (const auto& c : cases) {
    test::Fixture f = test::SmallEncyclopedia();
    // Listed with no postings, so the page is the no-results line without a full-text link. The
    // keyword is escaped, with apostrophes as &#39;, and printf-style markers are written
    // literally.
    f.keywords.push_back({c.item, {}});
    Loaded r(f.Bytes());
    RunKeywordSearch(r.context, r.lists, c.typed);
    EXPECT_EQ(r.Page(), ResultsFileStart(c.shown) + "No results for " + c.shown + "</ol>\r\n") << c.item;
    EXPECT_EQ(r.Page().find("<script>"), std::string::npos);
  }
}

TEST(RunKeywordSearch, TitlesGoInUnchanged) {
  test::Fixture f = test::SmallEncyclopedia();
  f.titles[3] = "<b>Gamma</b> & \"co\"";
  Loaded r(f.Bytes());
  RunKeywordSearch(r.context, r.lists, "letter");
  EXPECT_EQ(r.Page(), ResultsFileStart("letter") +
                          " <a href=\"3.htm\"><b>Gamma</b> & \"co\"</a><br>\r\n"
                          " <a href=\"2.htm\">Beta</a><br>\r\n</ol>\r\n");
}

TEST(RunKeywordSearch, LowerOfTwoEqualPositionsWins) {
  test::Fixture f = test::SmallEncyclopedia();
  // With two equal items, the first in list order is used, giving posting 1.
  f.keywords = {{"dup", {1}}, {"dup", {2}}};
  Loaded r(f.Bytes());
  RunKeywordSearch(r.context, r.lists, "dup");
  EXPECT_EQ(r.Page(), ResultsFileStart("dup") + " <a href=\"1.htm\">Alpha</a><br>\r\n</ol>\r\n");
}

TEST(RunKeywordSearch, PositionZeroIsNeverFoundAndAnEmptyWordFindsAnEmptyItem) {
  DatabaseContent c;
  c.titlesBlock = "`Zero`One`Two";
  c.keywordsBlock = "`k1`";  // "", "k1", "": the empty item at 0 is skipped, the one at 2 is found
  c.postings = {{2}};
  Loaded r(BuildDatabase(c));
  // Item 0 is never matched. The empty item at position 2 is matched, and its range is the first
  // postings list, holding article 2, which is title item 3.
  RunKeywordSearch(r.context, r.lists, "");
  EXPECT_EQ(r.Page(), ResultsFileStart("") + " <a href=\"2.htm\">Two</a><br>\r\n</ol>\r\n");

  c.keywordsBlock = "zero`k1";
  Loaded noEmpty(BuildDatabase(c));
  // Not found: the page for text that is not in the list (its bytes are checked above).
  for (const std::string typed : {"zero", ""}) {
    RunKeywordSearch(noEmpty.context, noEmpty.lists, typed);
    EXPECT_EQ(noEmpty.Page(), UnlistedKeywordPageText(typed) + "\r\n") << typed;
  }
}

TEST(RunKeywordSearch, PositionOneStartsFourBytesBeforeTheTable) {
  DatabaseContent c;
  c.titlesBlock = "`Zero`One`Two`Three";
  c.keywordsBlock = "`first`second";
  c.postings = {{3, 1, 0, 0}};  // its last four bytes are 0: the start of item 1's range
  std::string bytes = BuildDatabase(c);
  // Keyword position p reads its start from element p - 2 and its end from element p - 1. For
  // position 1 the start is the four bytes before the table, which here are the last two postings,
  // both 0. Setting element 0 to 4 gives "first" bytes 0 to 4, postings 3 and 1. It gives "second"
  // bytes 4 to element 1, the end of the list, which are postings 0 and 0.
  PutU32(bytes, PostingIndexAt(c, 0), 4);  // end of item 1's range, start of item 2's
  Loaded r(bytes);
  RunKeywordSearch(r.context, r.lists, "first");
  EXPECT_EQ(r.Page(), ResultsFileStart("first") +
                          " <a href=\"3.htm\">Three</a><br>\r\n <a href=\"1.htm\">One</a><br>\r\n</ol>\r\n");
  RunKeywordSearch(r.context, r.lists, "second");
  EXPECT_EQ(r.Page(), ResultsFileStart("second") +
                          " <a href=\"0.htm\">Zero</a><br>\r\n <a href=\"0.htm\">Zero</a><br>\r\n</ol>\r\n");
}

TEST(RunKeywordSearch, OddShortAndReversedRanges) {
  DatabaseContent c;
  c.titlesBlock = "`Zero`One`Two`Three";
  c.keywordsBlock = "``odd`short";
  c.postings = {{1, 2}, {3}};  // elements 0, 4, 6
  const struct {
    std::uint32_t element1;
    std::uint32_t element2;
    std::string oddRest;
    std::string shortRest;
  } cases[] = {
      // 5 bytes give 2 postings; the last byte is dropped. 1 byte gives none.
      {5, 6, " <a href=\"1.htm\">One</a><br>\r\n <a href=\"2.htm\">Two</a><br>\r\n</ol>\r\n",
       "No results for short</ol>\r\n"},
      // An end before its start (a damaged table) holds no postings.
      {6, 4,
       " <a href=\"1.htm\">One</a><br>\r\n <a href=\"2.htm\">Two</a><br>\r\n <a "
       "href=\"3.htm\">Three</a><br>\r\n</ol>\r\n",
       "No results for short</ol>\r\n"},
  };
  for (const auto& k : cases) {
    std::string bytes = BuildDatabase(c);
    // odd, at position 2, spans elements 0 to 1, and short, at position 3, spans elements 1 to 2.
    // Postings take two bytes each, and a trailing odd byte is ignored.
    PutU32(bytes, PostingIndexAt(c, 1), k.element1);
    PutU32(bytes, PostingIndexAt(c, 2), k.element2);
    Loaded r(bytes);
    RunKeywordSearch(r.context, r.lists, "odd");
    EXPECT_EQ(r.Page(), ResultsFileStart("odd") + k.oddRest) << k.element1;
    RunKeywordSearch(r.context, r.lists, "short");
    EXPECT_EQ(r.Page(), ResultsFileStart("short") + k.shortRest) << k.element1;
  }
}

TEST(RunKeywordSearch, ArticleNumber65535TakesTitlePosition65536) {
  DatabaseContent c;
  // 65536 separators give 65537 items, so "Last" sits at item 65536, the title of article 65535,
  // the largest 16-bit posting.
  c.titlesBlock = std::string(65536, '`') + "Last";
  c.keywordsBlock = "``max";
  c.postings = {{65535}};
  Loaded r(BuildDatabase(c));
  ASSERT_EQ(r.lists.Titles.Count(), 65537);
  RunKeywordSearch(r.context, r.lists, "max");
  EXPECT_EQ(r.Page(), ResultsFileStart("max") + " <a href=\"65535.htm\">Last</a><br>\r\n</ol>\r\n");
}

TEST(RunKeywordSearch, PostingWithoutTitleFailsAndWritesNothing) {
  DatabaseContent c;
  c.titlesBlock = "`Zero`One";
  c.keywordsBlock = "``word";
  // Posting 65535 has no title item, since 65536 is past the three items. The error comes before
  // the file is written, even though posting 1 was valid.
  c.postings = {{1, 65535}};
  Loaded r(BuildDatabase(c));
  test::WriteFileBytes(r.SearchFile(), "shown before");
  try {
    RunKeywordSearch(r.context, r.lists, "word");
    ADD_FAILURE() << "no error";
  } catch (const ListIndexError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (65536)");
  }
  EXPECT_EQ(r.Page(), "shown before");
  EXPECT_TRUE(r.web.navigations.empty());
}

TEST(LookUpKeyword, RangePastTheEndOfTheFileGivesThePostingsThere) {
  DatabaseContent c;  // no articles, no images: the file ends with two zero table elements
  c.titlesBlock = "`Zero";
  c.keywordsBlock = "``w";
  c.postings = {{7}};
  std::string bytes = BuildDatabase(c);
  const std::uint32_t postingsOffset = test::InMemory(bytes).positions().PostingsOffset;
  // The number of bytes from the postings start to the end of the file.
  const auto toEnd = static_cast<std::uint32_t>(bytes.size()) - postingsOffset;
  // The range starts two bytes before the file's end, where a zero posting lies, and ends eight
  // bytes past it. Only the whole posting inside the file is read, giving article 0.
  PutU32(bytes, PostingIndexAt(c, 0), toEnd - 2);
  PutU32(bytes, PostingIndexAt(c, 1), toEnd + 8);
  Database db = test::InMemory(bytes);
  SearchLists lists;
  LoadSearchLists(db, lists);
  std::vector<SearchHit> hits;
  ASSERT_TRUE(LookUpKeyword(db, lists, "w", hits));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].number, 0u);
  EXPECT_EQ(hits[0].title, "Zero");
}

}  // namespace
}  // namespace vellumar
