// The dict-foldoc converter: index numbers, entry parsing, links, keywords, item separators and the
// assembled database content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/database_writer.h"
#include "sample/foldoc.h"
#include "sample/sample_images.h"

namespace vellumar::sample {
namespace {

// Resolves only "tree" to 42 and "binary tree" to 7; any other key gives nullopt. The href numbers
// in the RenderBody tests therefore show which key was looked up, and every other reference is
// unresolved.
const Resolver kTreeOnly = [](std::string_view key) -> std::optional<std::uint32_t> {
  if (key == "tree") return 42;
  if (key == "binary tree") return 7;
  return std::nullopt;
};

// dictd's base64 digits, most significant first.
std::string DictNumber(std::uint32_t value) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // A do-while, so that zero still yields one digit, "A". For example, 64 gives digit 0 ("A"),
  // then 1 gives "B" inserted in front, making "BA", which DecodeDictNumber reads back as 64.
  do {
    out.insert(out.begin(), digits[value % 64]);
    value /= 64;
  } while (value != 0);
  return out;
}

// A dictionary in dictd form: entries are appended to the data, the index points at them.
struct MiniDictionary {
  // Every entry's text, back to back, in the order Add was called.
  std::string data;
  // One line per headword, holding the headword, the entry's byte offset in data and its length,
  // tab-separated and written as dictd numbers.
  std::string index;
  void Add(const std::vector<std::string>& headwords, const std::string& text) {
    // The offset is taken before the text is appended, so it is where this entry starts; the first
    // entry gets "A".
    const auto offset = static_cast<std::uint32_t>(data.size());
    data += text;
    // Each headword gets its own index line pointing at the same byte range, which is how the
    // alias "btree" shares the "binary tree" entry.
    for (const std::string& h : headwords) {
      index +=
          h + "\t" + DictNumber(offset) + "\t" + DictNumber(static_cast<std::uint32_t>(text.size())) + "\n";
    }
  }
};

// Six entries, one for each case the later tests check: the two 00-database entries; a
// cross-reference from tree to binary tree; an alias with two fields and an indented code block; a
// reference with no entry (shrubbery); a title holding the grave accent that separates list items;
// and the licence entry, referenced by a capitalised name while its index headword is lower case.
MiniDictionary SmallDictionary() {
  MiniDictionary d;
  d.Add({"00-database-info"},
        "00-database-info\n\n   Copyright 1993 by Denis Howe\n\n   Under the {GNU Free Documentation "
        "License}.\n\n");
  d.Add({"00-database-short"}, "00-database-short\n     The Test Dictionary (1 January 2000)\n");
  d.Add({"tree"},
        "tree\n\n   <data> A structure of nodes. Each node has children.\n\n   See {binary tree}.\n\n   "
        "(1999-01-02)\n\n");
  d.Add({"binary tree", "btree"},
        "binary tree\nbtree\n\n   <data, algorithm> (btree) A {tree} with at most two\n   successors per "
        "node. More text follows.\n\n"
        "    data T = Nil\n           | Node T T\n\n   Not a {shrubbery}.\n\n");
  d.Add({"back`quote"}, "back`quote\n\n   A title holding the grave accent. It names the {tree}.\n\n");
  d.Add({"gnu free documentation license"},
        "GNU Free Documentation License\n\n   <legal> The licence of the dictionary.\n\n");
  return d;
}

SampleResult BuildSmall(std::vector<SampleImage> images = {}) {
  const MiniDictionary d = SmallDictionary();
  SampleInput input{d.index, d.data, "Package copyright: <test> & more\n", std::move(images)};
  return BuildSample(input);
}

// Item 0 of a split titles block comes before article 0, so an article's number is its item
// position minus one; for example, an item at position 2 is article 1. A missing title throws,
// failing the test at once instead of yielding a wrong number.
std::uint32_t ArticleOf(const std::vector<std::string>& titles, const std::string& title) {
  const auto found = std::find(titles.begin(), titles.end(), title);
  if (found == titles.end()) throw std::runtime_error("no title " + title);
  return static_cast<std::uint32_t>(found - titles.begin() - 1);
}

// Digits count from A = 0 to / = 63, most significant first.
TEST(DictNumber, DecodesDictdDigits) {
  EXPECT_EQ(DecodeDictNumber("A"), 0u);
  EXPECT_EQ(DecodeDictNumber("B"), 1u);
  EXPECT_EQ(DecodeDictNumber("BA"), 64u);
  EXPECT_EQ(DecodeDictNumber("/"), 63u);
  EXPECT_EQ(DecodeDictNumber("Gb9L"), ((6u * 64 + 27) * 64 + 61) * 64 + 11);
  // A byte outside the digit set and an empty string are both rejected.
  EXPECT_THROW(DecodeDictNumber("B=A"), std::runtime_error);
  EXPECT_THROW(DecodeDictNumber(""), std::runtime_error);
  EXPECT_THROW(DecodeDictNumber("//////"), std::runtime_error);  // 2^36 - 1 does not fit
}

TEST(DictIndex, ParsesLinesAndRejectsMalformedOnes) {
  // Two lines with three tab-separated fields each. The headword may hold blanks; "BA" is 64 and
  // "C" is 2.
  const auto lines = ParseIndex("a b\tBA\tC\nz\tA\tB\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].headword, "a b");
  EXPECT_EQ(lines[0].offset, 64u);
  EXPECT_EQ(lines[0].length, 2u);
  EXPECT_EQ(lines[1].headword, "z");
  // A line with only two fields is rejected, not skipped.
  EXPECT_THROW(ParseIndex("only one\tfield\n"), std::runtime_error);
}

TEST(Gzip, InflatesAndRejectsDamage) {
  const unsigned char gz[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xcb, 0x48, 0xcd,
                              0xc9, 0xc9, 0xd7, 0x51, 0x48, 0xc9, 0x4c, 0x2e, 0xc9, 0xcc, 0xcf, 0x4b, 0x2c,
                              0xaa, 0xe4, 0x02, 0x00, 0x95, 0x20, 0x9c, 0xe9, 0x12, 0x00, 0x00, 0x00};
  const std::string bytes(reinterpret_cast<const char*>(gz), sizeof gz);
  EXPECT_EQ(InflateGzip(bytes), "hello, dictionary\n");
  // Cut to its first 20 bytes, the stream loses the end of its compressed data and its trailer, so
  // InflateGzip must throw rather than return partial text.
  EXPECT_THROW(InflateGzip(bytes.substr(0, 20)), std::runtime_error);
}

TEST(Entry, SplitsHeadwordsFieldsAndBody) {
  // The first line is the title, and the further lines before the blank line are aliases. The
  // <...> list at the start of the body is split at commas into fields, with its braces dropped,
  // and is removed from the body.
  const Entry e =
      ParseEntry("binary tree\nbtree\n\n   <data, {algorithm}> (btree) A tree.\n\n   (1994-11-29)\n");
  EXPECT_EQ(e.title, "binary tree");
  EXPECT_EQ(e.aliases, std::vector<std::string>{"btree"});
  EXPECT_EQ(e.fields, (std::vector<std::string>{"data", "algorithm"}));
  EXPECT_EQ(e.body.find('<'), std::string::npos);
  EXPECT_NE(e.body.find("(btree) A tree."), std::string::npos);
}

TEST(Entry, BodyWithoutFieldKeepsItsText) {
  // The angle brackets are not at the start of the body, so they stay as text and no field is
  // read.
  const Entry e = ParseEntry("x\n\n   A <b> tag in text.\n");
  EXPECT_TRUE(e.fields.empty());
  EXPECT_NE(e.body.find("A <b> tag"), std::string::npos);
}

TEST(RenderBody, CrossReferenceBecomesLinkToPageName) {
  // The braces go, and the reference becomes a link to the resolved article's page, 42.htm.
  const std::string html = RenderBody("   A {tree} grows.\n", kTreeOnly);
  EXPECT_NE(html.find("<a href=\"42.htm\">tree</a>"), std::string::npos) << html;
  EXPECT_EQ(html.find('{'), std::string::npos);
}

TEST(RenderBody, ReferenceAcrossLinesIsFound) {
  // The reference spans a line break; its indent is dropped and the words are joined with one
  // blank before the lookup, which finds article 7.
  const std::string html = RenderBody("   A {binary\n   tree} grows.\n", kTreeOnly);
  EXPECT_NE(html.find("<a href=\"7.htm\">binary tree</a>"), std::string::npos) << html;
}

TEST(RenderBody, UnknownReferenceStaysText) {
  // An unresolved reference loses its braces but keeps its text. The body's indent is dropped, and
  // the whole line becomes one paragraph.
  const std::string html = RenderBody("   Not a {shrubbery}.\n", kTreeOnly);
  EXPECT_EQ(html, "<p>Not a shrubbery.</p>\n");
}

TEST(RenderBody, OutsideLinkAndEscaping) {
  // A reference of the form {text (address)} becomes a link with class "outside", with the address
  // escaped (& to &amp;). Bare <, >, & and quotes in the text are escaped too.
  const std::string html = RenderBody("   {Home (http://example.org/a?b&c)} <b> & \"q\"\n", kTreeOnly);
  EXPECT_NE(html.find("<a class=\"outside\" href=\"http://example.org/a?b&amp;c\">Home</a>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("&lt;b&gt; &amp; &quot;q&quot;"), std::string::npos) << html;
}

TEST(RenderBody, IndentedMaterialIsPreformattedAndKeepsUnknownBraces) {
  // Lines indented past the body's three blanks become one <pre> block with four blanks removed
  // from each, so six become two. Plain braces stay as typed, while a resolvable reference inside
  // is still linked. The trailing dated line becomes the last-updated paragraph.
  const std::string html =
      RenderBody("   Code:\n\n    int f() { return 0; }\n      g({tree});\n\n   (2000-01-02)\n", kTreeOnly);
  EXPECT_NE(html.find("<p>Code:</p>"), std::string::npos) << html;
  EXPECT_NE(html.find("<pre>int f() { return 0; }\n  g(<a href=\"42.htm\">tree</a>);</pre>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<p class=\"date\">Last updated 2000-01-02</p>"), std::string::npos) << html;
}

TEST(Keywords, FirstSentenceAndWords) {
  // The first sentence ends at the first full stop, and outside links keep only their text.
  // Without a full stop it runs to the blank line, with its lines joined by one blank.
  EXPECT_EQ(FirstSentence("   A {tree (http://example.org/t)} in which. Second one.\n"), "A tree in which.");
  EXPECT_EQ(FirstSentence("   No full stop\n   here\n\n   Later.\n"), "No full stop here");
  // Words are lower-cased and split at any byte that is not an ASCII letter or digit. So hyphen,
  // comma, blank and backquote separate words, and the two UTF-8 bytes of é end "caf".
  EXPECT_EQ(Words("Binary-Tree, 2x caf\xc3\xa9 `q`"),
            (std::vector<std::string>{"binary", "tree", "2x", "caf", "q"}));
  EXPECT_TRUE(IsStopWord("the"));
  EXPECT_FALSE(IsStopWord("tree"));
}

TEST(Items, TitleItemNeverHoldsTheSeparator) {
  // The grave accent, which separates items in a block, becomes an apostrophe, and the HTML
  // characters are escaped.
  EXPECT_EQ(TitleItem("a`b<c>&"), "a'b&lt;c&gt;&amp;");
  // A block gives one more item than it has separators: a leading separator yields an empty first
  // item, and an empty block yields a single empty item.
  EXPECT_EQ(SplitItems("`A`B"), (std::vector<std::string>{"", "A", "B"}));
  EXPECT_EQ(SplitItems(""), std::vector<std::string>{""});
}

TEST(BuildSample, TitlesKeywordsAndPostingsLineUp) {
  const SampleResult r = BuildSmall();
  const DatabaseContent& c = r.content;
  const std::vector<std::string> titles = SplitItems(c.titlesBlock);
  // One extra item precedes article 0, and every article has a page.
  ASSERT_EQ(titles.size(), c.articles.size() + 1);
  ASSERT_EQ(r.pages.size(), c.articles.size());
  EXPECT_EQ(r.stats.definitions, 4u);  // the two 00-database entries are not articles
  EXPECT_EQ(titles[kTitleIndexArticle + 1], "Title index");
  EXPECT_EQ(titles[kSubjectIndexArticle + 1], "Subject index");
  EXPECT_EQ(ArticleOf(titles, "back'quote"), 1u);  // numbered alphabetically, 0x60 replaced
  const std::uint32_t tree = ArticleOf(titles, "tree");
  const std::uint32_t binary = ArticleOf(titles, "binary tree");

  const std::vector<std::string> keywords = SplitItems(c.keywordsBlock);
  // The first two keyword items have no postings list, so item k's list is postings[k - 2]. Each
  // of the two holds a capital letter, which the checks below show no real keyword does.
  ASSERT_EQ(keywords.size(), c.postings.size() + 2);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(
        std::any_of(keywords[i].begin(), keywords[i].end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; }));
  }
  std::set<std::string> seen;
  for (std::size_t k = 2; k < keywords.size(); ++k) {
    EXPECT_FALSE(keywords[k].empty());
    EXPECT_TRUE(std::all_of(keywords[k].begin(), keywords[k].end(), [](char ch) {
      return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
    })) << keywords[k];
    EXPECT_TRUE(seen.insert(keywords[k]).second) << "twice: " << keywords[k];
    // Postings are article numbers; 0 is excluded, and every number must name an existing article.
    for (std::uint16_t n : c.postings[k - 2]) {
      EXPECT_GT(n, 0u);
      EXPECT_LT(n, c.articles.size());
    }
  }
  // A word not in the list gives an empty list, so absence can be checked the same way as
  // presence.
  auto postingsOf = [&](const std::string& word) {
    const auto found = std::find(keywords.begin() + 2, keywords.end(), word);
    if (found == keywords.end()) return std::vector<std::uint16_t>{};
    return c.postings[static_cast<std::size_t>(found - keywords.begin() - 2)];
  };
  // Title words, alias words and words of the first sentence only.
  EXPECT_EQ(postingsOf("binary"), std::vector<std::uint16_t>{static_cast<std::uint16_t>(binary)});
  EXPECT_EQ(postingsOf("btree"), std::vector<std::uint16_t>{static_cast<std::uint16_t>(binary)});
  // Comes from tree's first sentence, "A structure of nodes."
  EXPECT_EQ(postingsOf("nodes"), std::vector<std::uint16_t>{static_cast<std::uint16_t>(tree)});
  EXPECT_TRUE(postingsOf("children").empty());  // second sentence
  EXPECT_TRUE(postingsOf("the").empty());       // stop word
  // "tree" is posted for both entries: for its own title, and for the "A {tree}" in binary tree's
  // first sentence.
  const auto treePostings = postingsOf("tree");
  EXPECT_NE(std::find(treePostings.begin(), treePostings.end(), tree), treePostings.end());
  EXPECT_NE(std::find(treePostings.begin(), treePostings.end(), binary), treePostings.end());
}

TEST(BuildSample, PagesLinkEntriesIndexesAndCopyright) {
  const SampleResult r = BuildSmall();
  const std::vector<std::string> titles = SplitItems(r.content.titlesBlock);
  const std::uint32_t tree = ArticleOf(titles, "tree");
  const std::uint32_t binary = ArticleOf(titles, "binary tree");
  const std::uint32_t about = ArticleOf(titles, "About this collection / Copyright");
  const std::uint32_t gfdl = ArticleOf(titles, "GNU Free Documentation License");
  // A lambda called on the spot builds the link text pointing at binary tree's page.
  const std::string link = [](std::uint32_t n) { return "href=\"" + std::to_string(n) + ".htm\""; }(binary);

  // tree's page links to binary tree through its See reference.
  EXPECT_NE(r.pages[tree].find(link), std::string::npos);
  EXPECT_NE(r.pages[tree].find("href=\"orrindex.css\""), std::string::npos);
  // The unresolved {shrubbery} reference is left as text, and the indented declaration becomes
  // preformatted text.
  EXPECT_NE(r.pages[binary].find("Not a shrubbery."), std::string::npos);
  EXPECT_NE(r.pages[binary].find("<pre>"), std::string::npos);
  // The title index links to its pages of titles, which together link to every entry.
  std::string titlePages;
  const std::string& titleIndex = r.pages[kTitleIndexArticle];
  // Walks every href in the title index and gathers the pages it links to by number.
  for (std::size_t at = titleIndex.find("href=\""); at != std::string::npos;
       at = titleIndex.find("href=\"", at + 1)) {
    if (!std::isdigit(static_cast<unsigned char>(titleIndex[at + 6]))) continue;  // the style sheet
    // stoul reads the digits and stops at ".htm".
    const std::uint32_t page = static_cast<std::uint32_t>(std::stoul(titleIndex.substr(at + 6)));
    ASSERT_LT(page, r.pages.size());
    // Links to the two index articles themselves are left out, so titlePages holds only the pages
    // of titles.
    if (page != kTitleIndexArticle && page != kSubjectIndexArticle) titlePages += r.pages[page];
  }
  // Each entry must be reached through a page of titles, not straight from the title index.
  for (std::uint32_t n : {tree, binary, about, gfdl}) {
    EXPECT_NE(titlePages.find("href=\"" + std::to_string(n) + ".htm\""), std::string::npos) << n;
    EXPECT_EQ(titleIndex.find("href=\"" + std::to_string(n) + ".htm\""), std::string::npos) << n;
  }
  const std::string& subjects = r.pages[kSubjectIndexArticle];
  EXPECT_NE(subjects.find("href=\"" + std::to_string(about) + ".htm\""), std::string::npos);
  // Subjects this small share the "Other subjects" page, which lists each with its entries.
  const std::uint32_t other = ArticleOf(titles, "Other subjects");
  EXPECT_NE(subjects.find("href=\"" + std::to_string(other) + ".htm\""), std::string::npos) << subjects;
  const std::string& otherPage = r.pages[other];
  // The search for tree's link starts at the data heading, so the link must be listed under that
  // subject.
  const std::size_t data = otherPage.find("<h2>data</h2>");
  ASSERT_NE(data, std::string::npos) << otherPage;
  EXPECT_NE(otherPage.find("href=\"" + std::to_string(tree) + ".htm\"", data), std::string::npos)
      << otherPage;
  // The entry page names its field as its subject, linked to the page that lists it.
  EXPECT_NE(r.pages[tree].find("Subject: <a href=\"" + std::to_string(other) + ".htm\">data</a>"),
            std::string::npos);
  const std::string& aboutPage = r.pages[about];
  EXPECT_NE(aboutPage.find("Copyright 1993 by Denis Howe"), std::string::npos);
  EXPECT_NE(aboutPage.find("Package copyright: &lt;test&gt; &amp; more"), std::string::npos);
  EXPECT_NE(aboutPage.find("href=\"" + std::to_string(gfdl) + ".htm\""), std::string::npos);
  EXPECT_NE(r.pages[0].find("body"), std::string::npos);  // the style sheet
}

TEST(BuildSample, ImagesAreNamedByTheArticlesThatShowThem) {
  // An 8 by 8 picture in one colour; only its JPEG bytes are used.
  Canvas canvas(8, 8, 0x336699);
  // The first image's headword matches no entry. The second names the alias btree, so it belongs
  // to binary tree.
  const SampleResult r = BuildSmall(
      {{"nowhere", "unused", 8, 8, EncodeJpeg(canvas)}, {"btree", "A <tree>", 8, 8, EncodeJpeg(canvas)}});
  const std::vector<std::string> titles = SplitItems(r.content.titlesBlock);
  const std::string& page = r.pages[ArticleOf(titles, "binary tree")];
  // The used image is shown as 1.jpg with its size, and its alt text is escaped.
  EXPECT_NE(page.find("<img src=\"1.jpg\" width=\"8\" height=\"8\" alt=\"A &lt;tree&gt;\">"),
            std::string::npos)
      << page;
  // There are two image slots. The used image is at slot 1 and starts with the JPEG FF D8 marker,
  // and the stats count one image.
  ASSERT_EQ(r.content.images.size(), 2u);
  EXPECT_EQ(r.content.images[1].substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(r.stats.images, 1u);
}

TEST(BuildSample, NumbersSkipTheIndexArticles) {
  MiniDictionary d;
  char name[16];
  // Enough entries for the article numbers to reach past both index articles.
  for (int i = 0; i < 2700; ++i) {
    std::snprintf(name, sizeof name, "term%04d", i);
    d.Add({name}, std::string(name) + "\n\n   Entry number " + std::to_string(i) + ".\n");
  }
  const SampleResult r = BuildSample({d.index, d.data, "", {}});
  const std::vector<std::string> titles = SplitItems(r.content.titlesBlock);
  // Entry i takes article i + 1 below the title index at 2537, i + 2 between it and the subject
  // index at 2670, and i + 3 above that; for example, term2668 becomes article 2671. Titles item n
  // + 1 holds article n.
  EXPECT_EQ(titles[2536 + 1], "term2535");
  EXPECT_EQ(titles[2537 + 1], "Title index");
  EXPECT_EQ(titles[2538 + 1], "term2536");
  EXPECT_EQ(titles[2669 + 1], "term2667");
  EXPECT_EQ(titles[2670 + 1], "Subject index");
  EXPECT_EQ(titles[2671 + 1], "term2668");
  // All 2700 entries count as definitions; the index articles do not.
  EXPECT_EQ(r.stats.definitions, 2700u);
}

TEST(BuildSample, SameInputSameBytes) {
  // Two builds of the same input must write identical database bytes.
  EXPECT_EQ(BuildDatabase(BuildSmall().content), BuildDatabase(BuildSmall().content));
}

TEST(Images, SamplePicturesAreJpegAndRepeatable) {
  // Two calls must give equal pictures. Each must be a JPEG running from its FF D8 start marker to
  // its FF D9 end marker, with a positive width and a headword to attach it to.
  const auto a = MakeSampleImages();
  const auto b = MakeSampleImages();
  ASSERT_GE(a.size(), 5u);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].jpeg, b[i].jpeg);
    EXPECT_EQ(a[i].jpeg.substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(a[i].jpeg.substr(a[i].jpeg.size() - 2), "\xFF\xD9");
    EXPECT_GT(a[i].width, 0);
    EXPECT_FALSE(a[i].headword.empty());
  }
}

}  // namespace
}  // namespace vellumar::sample
