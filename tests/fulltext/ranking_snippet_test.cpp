// Ranking and snippets on pages laid out as the importer writes them: a navigation line, the title
// again as a heading, a subject line, then the article's own text.
#include <gtest/gtest.h>
#include <xapian.h>

#include <algorithm>

#include "fulltext/article_text.h"
#include "fulltext/fulltext_search.h"
#include "fulltext/index_build.h"
#include "fulltext/text_match.h"
#include "tests/fulltext/fulltext_fixture.h"
#include "tests/support/temp_dir.h"

namespace vellumar::test {
namespace {

// Builds a page the way the importer lays it out: the title in both the title element and an h1, a
// navigation div linking to 2670 and 2537, a subject paragraph and a date paragraph around the
// body. These are the parts SplitArticle must keep out of the article's text.
std::string Page(const std::string& title, const std::string& subject, const std::string& body) {
  return "<html><head><title>" + title +
         "</title></head>\n<body>\n<div class=\"nav\"><a href=\"2670.htm\">Subjects</a> | <a "
         "href=\"2537.htm\">Titles</a></div>\n<h1>" +
         title + "</h1>\n<p class=\"subjects\">Subject: <a href=\"9.htm\">" + subject + "</a></p>\n" + body +
         "\n<p class=\"date\">Last updated 2014-11-19</p>\n</body></html>";
}

// Pads an article with count numbered filler paragraphs, each naming word, so a single match can
// be placed far from both ends.
std::string Words(int count, const std::string& word) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "<p>Filler sentence number " + std::to_string(i) + " says " + word + ".</p>";
  return text;
}

// Articles in which title words compete with body mentions. Article 2 says LISP six times, 4 says
// Lisp four times in its body only, 3 and 5 carry it in their titles with fewer body mentions, 6
// has a non-ASCII title for accent folding, and 7 hides its one "dialect" between 60 filler
// paragraphs.
Fixture Dialects() {
  Fixture f;
  f.articles[1] = Page("Lisp", "language", "<p>Lisp is a family of programming languages.</p>");
  f.articles[2] = Page("LISP Machine LISP", "language",
                       "<p>The LISP dialect of the LISP machines, a LISP for LISP hardware; LISP again.</p>");
  f.articles[3] =
      Page("Common Lisp", "language", "<p>A Lisp standard: Lisp code runs on many Lisp systems.</p>");
  f.articles[4] =
      Page("Garbage collection", "memory",
           "<p>Lisp made it common; Lisp systems, Lisp machines and Lisp programs all collect.</p>");
  f.articles[5] = Page("Lisp Machine", "hardware", "<p>A computer built to run Lisp.</p>");
  f.articles[6] = Page("Caf\xC3\xA9 Lisp", "language", "<p>A Lisp of the cafe.</p>");
  f.articles[7] =
      Page("Long article", "language",
           Words(30, "nothing") + "<p>Only here does the word dialect appear.</p>" + Words(30, "nothing"));
  f.titles = {{1, "Lisp"},         {2, "LISP Machine LISP"}, {3, "Common Lisp"}, {4, "Garbage collection"},
              {5, "Lisp Machine"}, {6, "Caf\xC3\xA9 Lisp"},  {7, "Long article"}};
  return f;
}

// Like FullTextQueries, the suite shares one built index, but this one is opened with the database
// path as a second argument.
class Ranking : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    WriteFileBytes(*dir_ / "db.orx", Dialects().Bytes());
    ASSERT_TRUE(BuildIndex(*dir_ / "db.orx", *dir_ / "index").complete);
    index_ = new FullTextIndex(*dir_ / "index", *dir_ / "db.orx");
  }
  static void TearDownTestSuite() {
    delete index_;
    delete dir_;
  }
  static std::vector<std::int32_t> Numbers(const std::string& query) {
    std::vector<std::int32_t> numbers;
    for (const auto& hit : index_->Search(query, 0, 50).hits) numbers.push_back(hit.number);
    return numbers;
  }
  // Runs the query and returns the hit for one article. The reference points into a
  // function-static result, so it holds only until the next Hit call, and it throws if the article
  // is not among the first 50 hits.
  static const FullTextHit& Hit(const std::string& query, std::int32_t number) {
    // Static so the reference returned below outlives the call; a second Hit call overwrites it.
    static FullTextResults results;
    results = index_->Search(query, 0, 50);
    const auto found = std::find_if(results.hits.begin(), results.hits.end(),
                                    [&](const FullTextHit& hit) { return hit.number == number; });
    if (found == results.hits.end())
      throw std::runtime_error("no hit " + std::to_string(number) + " for " + query);
    return *found;
  }
  static TempDir* dir_;
  static FullTextIndex* index_;
};
TempDir* Ranking::dir_ = nullptr;
FullTextIndex* Ranking::index_ = nullptr;

TEST_F(Ranking, TheArticleTitledAsTheQueryComesFirst) {
  const struct {
    std::string query;
    std::int32_t first;
  } cases[] = {
      {"lisp", 1},              // against a title and a body saying LISP five times
      {"LISP", 1},              // case folded as the title suggestions fold it
      {"  lisp ", 1},           // blanks around
      {"common lisp", 3},       // several words
      {"lisp machine", 5},      // not the longer title holding the same words
      {"\"lisp machine\"", 5},  // a phrase
      {"cafe lisp", 6},         // accents folded
      {"LISP Machine LISP", 2},
  };
  // Only the first hit is checked: the other articles matching the same words may come in any
  // order.
  for (const auto& c : cases) {
    const auto numbers = Numbers(c.query);
    ASSERT_FALSE(numbers.empty()) << c.query;
    EXPECT_EQ(numbers[0], c.first) << c.query;
  }
}

TEST_F(Ranking, ATitleWordWeighsMoreThanBodyMentions) {
  // 5 has "Lisp" in its title and once in its text; 4 says it four times in its text only.
  const auto numbers = Numbers("lisp");
  // Gives an article's rank position; a number that is not among the hits yields numbers.size(),
  // placing it after every hit.
  const auto at = [&](std::int32_t n) {
    return std::find(numbers.begin(), numbers.end(), n) - numbers.begin();
  };
  EXPECT_LT(at(5), at(4));
  // Article 3, with the word in its title and its body three times, must also outrank article 4's
  // four body-only mentions.
  EXPECT_LT(at(3), at(4));
}

TEST_F(Ranking, SnippetsAreTheArticlesOwnTextWithTheWordsInBold) {
  const std::string snippet = Hit("dialect", 2).snippet;
  EXPECT_EQ(snippet, "The LISP <b>dialect</b> of the LISP machines, a LISP for LISP hardware; LISP again.");
  // Each of these queries matches words in article 1's navigation or subject line, yet its snippet
  // must hold none of those lines.
  for (const std::string query : {"lisp", "language", "lisp programming"}) {
    const std::string lisp = Hit(query, 1).snippet;
    EXPECT_EQ(lisp.find("Subjects"), std::string::npos) << query << ": " << lisp;
    EXPECT_EQ(lisp.find("Titles"), std::string::npos) << query << ": " << lisp;
    EXPECT_EQ(lisp.find("Subject:"), std::string::npos) << query << ": " << lisp;
  }
  EXPECT_EQ(Hit("lisp programming", 1).snippet, "<b>Lisp</b> is a family of <b>programming</b> languages.");
  // Found by its subject line alone: the text still starts with the article's own words.
  EXPECT_EQ(Hit("hardware", 5).snippet, "A computer built to run Lisp.");
  // Found by its title alone: the article's text, never the title again.
  EXPECT_EQ(Hit("lisp", 4).snippet.find("Garbage"), std::string::npos);
  EXPECT_EQ(Hit("collection", 4).snippet,
            "Lisp made it common; Lisp systems, Lisp machines and Lisp programs all <b>collect</b>.");
}

TEST_F(Ranking, ALongArticleShowsTheWindowAroundItsMatch) {
  const std::string snippet = Hit("dialect", 7).snippet;
  // rfind with position 0 only succeeds when the snippet starts with the three-byte marker, so the
  // marker must lead the window.
  EXPECT_EQ(snippet.rfind("\xE2\x80\xA6", 0), 0u) << snippet;
  EXPECT_NE(snippet.find("does the word <b>dialect</b> appear."), std::string::npos) << snippet;
  // The same marker must also end the snippet, since text follows the match as well as precedes
  // it.
  EXPECT_EQ(snippet.substr(snippet.size() - 3), "\xE2\x80\xA6") << snippet;
  // The window stays under 240 bytes, although the article carries 60 filler paragraphs.
  EXPECT_LT(snippet.size(), 240u) << snippet;
}

TEST_F(Ranking, PrefixesLookForTheStemOfWhatWasTyped) {
  // The typed "dialects" is stemmed to "dialect" before the prefix is applied, so it finds 2 and
  // 7, which say "dialect", and no article needs to say "dialects".
  EXPECT_EQ(Numbers("dialects*"), std::vector<std::int32_t>({2, 7}));
  EXPECT_EQ(Numbers("machin*").size(), 3u);  // 2, 4 and 5: "machines" is stored as "machin"
}

// The rows show which parts are removed. A class must be exactly nav, since "navy" stays in the
// text. A heading is taken out only when it matches the title once markup is stripped and accents
// are folded, so "<i>Cafe</i>" matches the accented h1. A date paragraph far past the body is
// dropped, and the blanks before it are folded away.
TEST(SplitArticle, TakesOutTheNavigationTheRepeatedTitleAndTheSubjectLine) {
  const struct {
    std::string html, title, heading, subjects, body;
  } cases[] = {
      {Page("Lisp", "language", "<p>Lisp is old.</p>"), "Lisp", "", "language", "Lisp is old."},
      {"<h1>Lisp</h1><p>Lisp is old.</p>", "Lisp", "Lisp", "", "Lisp is old."},
      // A heading that is not the title stays in the text.
      {"<h1>Overview</h1><p>Text.</p>", "Lisp", "", "", "Overview Text."},
      {"<H1>caf\xC3\xA9</H1><p>Text.</p>", "<i>Cafe</i>", "caf\xC3\xA9", "", "Text."},
      {"<div class=nav>a | b</div><p class='subjects'>Subjects: x, y</p>Body", "T", "", "x, y", "Body"},
      {"<div class=\"navy\">kept</div>Body", "T", "", "", "kept Body"},
      {"<p>No parts at all.</p>", "T", "", "", "No parts at all."},
      {"<p>Body</p>" + std::string(20000, ' ') + "<p class=\"date\">Last updated 2014</p>", "T", "", "",
       "Body"},
  };
  for (const auto& c : cases) {
    const ArticleSections s = SplitArticle(c.html, c.title);
    EXPECT_EQ(s.heading, c.heading) << c.html;
    EXPECT_EQ(s.subjects, c.subjects) << c.html;
    EXPECT_EQ(s.body, c.body) << c.html;
  }
}

TEST(QueryText, PhrasesAndPrefixesAsTheIndexKeepsThem) {
  // Quotes become blanks and "compile*" becomes the stem "compil*", while the negated "-x*" passes
  // through unchanged.
  EXPECT_EQ(ParserText("\"lisp machine\" compile* -x*"), " lisp machine  compil* -x*");
  // Negated words and phrases are left out of every list. The phrase keeps its lowercased,
  // unstemmed words, its words still add their stems, and the prefix keeps the stem of what was
  // typed.
  const QueryWords words = ReadQueryWords("\"Lisp Machines\" compile* -hardware -\"a b\"");
  ASSERT_EQ(words.phrases.size(), 1u);
  EXPECT_EQ(words.phrases[0], std::vector<std::string>({"lisp", "machines"}));
  EXPECT_EQ(words.stems, std::vector<std::string>({"lisp", "machin"}));
  EXPECT_EQ(words.prefixes, std::vector<std::string>({"compil"}));
}

// The words as Xapian's term generator reads them, one character at a time through its own decoder.
std::vector<std::pair<std::string, std::size_t>> XapianWords(std::string_view text) {
  std::vector<std::pair<std::string, std::size_t>> words;
  bool inWord = false;
  for (Xapian::Utf8Iterator it(text.data(), text.size()); it != Xapian::Utf8Iterator(); ++it) {
    // raw() points at the current character's first byte, so the difference from data() is a byte
    // offset, not a character count.
    const auto at = static_cast<std::size_t>(it.raw() - text.data());
    if (!Xapian::Unicode::is_wordchar(*it)) {
      inWord = false;
      continue;
    }
    if (!inWord) words.push_back({"", at});
    inWord = true;
    Xapian::Unicode::append_utf8(words.back().first, Xapian::Unicode::tolower(*it));
  }
  return words;
}

TEST(TextWords, AreTheWordsXapianReads) {
  std::string everyAscii;
  // Each code from 1 to 127 sits between 'x' and 'Y', so every one shows whether it joins or
  // splits a word, and 'Y' checks lowering.
  for (int c = 1; c < 128; ++c) everyAscii += std::string("x") + static_cast<char>(c) + "Y";
  const std::string cases[] = {
      everyAscii,
      "Caf\xC3\xA9 na\xC3\xAFve \xE2\x84\xAA"
      "-Kelvin \xC3\x9C"
      "ber_all 42nd",                                   // accents, U+212A, '_'
      "Latin-1 \xE9t\xE9 and a cut sequence \xE2\x84",  // invalid UTF-8
      "  lead and trail  ",
      "",
  };
  for (const std::string& text : cases) {
    std::vector<std::pair<std::string, std::size_t>> ours;
    // Compares SplitWords' lowered word and start offset with the reference, case by case,
    // including the invalid byte sequences and the empty text.
    for (const TextWord& word : SplitWords(text)) ours.push_back({word.lower, word.start});
    EXPECT_EQ(ours, XapianWords(text)) << text;
  }
}

}  // namespace
}  // namespace vellumar::test
