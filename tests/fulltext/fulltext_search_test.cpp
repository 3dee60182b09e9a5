// Queries against an index of a small fixture: each query form, ranking, snippets, paging, spelling.
#include "fulltext/fulltext_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "fulltext/index_build.h"
#include "tests/fulltext/fulltext_fixture.h"
#include "tests/support/temp_dir.h"

namespace vellumar::test {
namespace {

// Keeps the hit numbers in the order Search returned them, so cases can compare ranking and not
// just membership.
std::vector<std::int32_t> Numbers(const FullTextResults& results) {
  std::vector<std::int32_t> numbers;
  for (const auto& hit : results.hits) numbers.push_back(hit.number);
  return numbers;
}

// All tests of the suite share one index built from FullTextEncyclopedia. SetUpTestSuite writes
// the database into a temporary folder, builds the index there and opens it once, and
// TearDownTestSuite deletes the open index before the folder holding its files.
class FullTextQueries : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    WriteFileBytes(*dir_ / "db.orx", FullTextEncyclopedia().Bytes());
    // The build report is kept so one test can check the indexed and skipped counts after the
    // fact.
    report_ = BuildIndex(*dir_ / "db.orx", *dir_ / "index");
    index_ = new FullTextIndex(*dir_ / "index");
  }
  static void TearDownTestSuite() {
    delete index_;
    delete dir_;
  }
  // Asks for 50 hits, more than the six indexed articles, so hits always hold every match and the
  // tests can compare full lists.
  static FullTextResults Run(const std::string& query) { return index_->Search(query, 0, 50); }

  static TempDir* dir_;
  static FullTextIndex* index_;
  static BuildReport report_;
};
// Static members live outside the instances and stay null until SetUpTestSuite runs.
TempDir* FullTextQueries::dir_ = nullptr;
FullTextIndex* FullTextQueries::index_ = nullptr;
BuildReport FullTextQueries::report_;

TEST_F(FullTextQueries, IndexHoldsTheArticlesAndCountsTheDamagedOne) {
  EXPECT_TRUE(report_.complete);
  // 1 2 3 4 5 8: the style sheet, the unused 7 and the two index articles are no articles; 6 is damaged.
  EXPECT_EQ(report_.indexed, 6u);
  // Only article 6, whose raw bytes are no valid stored article, counts as skipped; the unused
  // number 7 is not counted at all.
  EXPECT_EQ(report_.skipped, 1u);
  EXPECT_EQ(index_->ArticleCount(), 6u);
}

// ordered false means the test sorts the hit numbers before comparing, for cases where ranking
// among the matches is not the point.
struct QueryCase {
  const char* label;
  std::string query;
  std::vector<std::int32_t> numbers;  // in rank order where it matters, else sorted
  bool ordered;
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.label << " [" << c.query << "]"; }

// Adds the parameter interface to the shared-index suite, so every table row queries the same
// index without rebuilding it.
class QueryForms : public FullTextQueries, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(QueryForms, FindTheRightArticles) {
  const QueryCase& c = GetParam();
  const FullTextResults results = Run(c.query);
  std::vector<std::int32_t> numbers = Numbers(results);
  if (!c.ordered) std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, c.numbers);
  // matches must equal the expected count as well as the hits, since the 50-hit window never cuts
  // this fixture short.
  EXPECT_EQ(results.matches, c.numbers.size());
}

// Worked examples: "compiling" reaches 1 and 8 through their "compiler" and 2 through its
// "compiling", since all share a stem. "compiler" ranks 1 (title) above 8 (four body mentions)
// above 2 (one stemmed mention). "zebrafish" appears only in the two index articles and in article
// 4's script, so it finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, QueryForms,
    ::testing::Values(QueryCase{"OneWord", "qubits", {3}, true},
                      QueryCase{"CapitalsDoNotMatter", "QUBITS", {3}, true},
                      QueryCase{"SeveralWordsMeanAll", "quantum computing", {3, 5}, false},
                      QueryCase{"AllWordsMustAppear", "quantum compiler", {}, false},
                      QueryCase{"QuotesMeanAPhrase", "\"quantum computing\"", {3}, true},
                      QueryCase{"PhraseInTheOtherOrder", "\"computing quantum\"", {}, false},
                      QueryCase{"StemmingFindsOtherForms", "compiling", {1, 2, 8}, false},
                      QueryCase{"StemmingTheOtherWay", "computer", {3, 5}, false},
                      QueryCase{"TrailingStarIsAPrefix", "mancal*", {4}, true},
                      QueryCase{"PrefixOfSeveralWords", "interp*", {2}, true},
                      QueryCase{"TitleRanksAboveBodyMentions", "compiler", {1, 8, 2}, true},
                      QueryCase{"IndexArticlesAreLeftOut", "zebrafish", {}, false},
                      QueryCase{"DecodedReferencesAreWords", "fridays", {4}, true},
                      QueryCase{"LoneQuoteIsHarmless", "\"", {}, false},
                      QueryCase{"OnlySpaces", "   ", {}, false}),
    [](const auto& p) { return std::string(p.param.label); });

// The hit's title is the listed title with its markup kept as given, while the snippet is escaped
// text whose only markup is the bold around matches.
TEST_F(FullTextQueries, HitsCarryTitleAsListedAndEscapedSnippetWithBoldMatches) {
  const FullTextResults results = Run("mancala");
  ASSERT_EQ(results.hits.size(), 1u);
  EXPECT_EQ(results.hits[0].title, "<i>Mancala</i>");
  const std::string& snippet = results.hits[0].snippet;
  EXPECT_NE(snippet.find("<b>mancala</b>"), std::string::npos) << snippet;
  // The article's own "<script>" text comes back as text, never as markup.
  EXPECT_NE(snippet.find("&lt;script&gt;"), std::string::npos) << snippet;
  EXPECT_EQ(snippet.find("<script"), std::string::npos) << snippet;
  EXPECT_NE(snippet.find("AT&amp;T"), std::string::npos) << snippet;
  // Article 4 has "zebrafish" only inside its script element, so finding it here would mean script
  // content reached the stored text.
  EXPECT_EQ(snippet.find("zebrafish"), std::string::npos) << "script content is no text: " << snippet;
}

// Each of the hits 1, 2 and 8 says "compiler" or "compiling", not the query word itself, so bold
// has to follow the stem.
TEST_F(FullTextQueries, StemmedMatchesAreBoldToo) {
  const FullTextResults results = Run("compiling");
  ASSERT_FALSE(results.hits.empty());
  for (const auto& hit : results.hits) EXPECT_NE(hit.snippet.find("<b>"), std::string::npos) << hit.snippet;
}

TEST_F(FullTextQueries, MisspellingWithNoMatchSuggestsTheIndexedWord) {
  const FullTextResults results = Run("compilr");
  EXPECT_EQ(results.matches, 0u);
  EXPECT_EQ(results.suggestion, "compiler");
  // Only the misspelt word is replaced; the correctly spelt "games" is kept in place in the
  // suggestion.
  EXPECT_EQ(Run("mancla games").suggestion, "mancala games");
  // A query that finds articles gets no suggestion at all.
  EXPECT_TRUE(Run("qubits").suggestion.empty());
}

// 120 equal-scoring articles read in windows starting at 0, 50 and 100 give 50, 50 and 20 hits,
// while matches reports all 120 each time.
TEST(FullTextPaging, StartAndCountSelectARankWindowWithTheFullCount) {
  TempDir dir;
  WriteFileBytes(dir / "db.orx", ManyArticles(120).Bytes());
  ASSERT_TRUE(BuildIndex(dir / "db.orx", dir / "index").complete);
  const FullTextIndex index(dir / "index");

  const FullTextResults first = index.Search("common", 0, 50);
  const FullTextResults second = index.Search("common", 50, 50);
  const FullTextResults last = index.Search("common", 100, 50);
  EXPECT_EQ(first.matches, 120u);
  EXPECT_EQ(second.matches, 120u);
  EXPECT_EQ(first.hits.size(), 50u);
  EXPECT_EQ(second.hits.size(), 50u);
  EXPECT_EQ(last.hits.size(), 20u);
  // Equal scores keep article order, so the windows tile the list without gaps or repeats.
  std::vector<std::int32_t> all = Numbers(first);
  for (const auto* part : {&second, &last}) {
    const auto numbers = Numbers(*part);
    all.insert(all.end(), numbers.begin(), numbers.end());
  }
  std::vector<std::int32_t> expected(120);
  for (int i = 0; i < 120; ++i) expected[static_cast<std::size_t>(i)] = i + 1;
  EXPECT_EQ(all, expected);
  // A start past the last match gives an empty window rather than an error.
  EXPECT_TRUE(index.Search("common", 500, 50).hits.empty());
}

// The stored title and text are kept apart by NULs: a NUL of the title's own once moved the end of
// the title into the text.
TEST(FullTextTitles, ANulInsideATitleKeepsTitleAndTextApart) {
  TempDir dir;
  Fixture f;
  f.articles[1] = "<p>Walruses have tusks.</p>";
  // The title is seven bytes, "Wal", a NUL and "rus"; the hit must show the title with the NUL
  // dropped and a snippet made of body text alone.
  f.titles = {{1, std::string("Wal\0rus", 7)}};
  WriteFileBytes(dir / "db.orx", f.Bytes());
  ASSERT_TRUE(BuildIndex(dir / "db.orx", dir / "index").complete);
  const FullTextResults results = FullTextIndex(dir / "index").Search("tusks", 0, 10);
  ASSERT_EQ(results.hits.size(), 1u);
  EXPECT_EQ(results.hits[0].title, "Walrus");
  EXPECT_EQ(results.hits[0].snippet, "Walruses have <b>tusks</b>.");
}

// The constructor throws IndexError both for a folder that does not exist and for an existing
// folder that holds no complete index.
TEST(FullTextIndexOpen, RefusesAFolderWithoutACompleteIndex) {
  TempDir dir;
  EXPECT_THROW(FullTextIndex(dir / "missing"), IndexError);
  EXPECT_THROW(FullTextIndex(dir.path()), IndexError);
}

}  // namespace
}  // namespace vellumar::test
