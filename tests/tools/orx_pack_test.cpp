/*
 * Tests orx pack and orx info: the exact layout and header values of a packed StandardSource, how
 * info derives section positions from the header, byte-identical output for the same source, LZMA
 * settings from lzma.tsv reaching the stored stream headers, and the exit status for malformed
 * source and for file problems. InfoValues turns info's "Name: value" lines into a map so a test
 * can check single values. HeaderOnly builds a file holding only header values, so info's
 * arithmetic can be checked without running pack.
 */
#include <gtest/gtest.h>

#include <map>

#include "tests/tools/orx_test_support.h"

namespace vellumar::test {
namespace {

// Splits each info line at its first ": ". A name that info does not print reads back from the map
// as an empty string.
std::map<std::string, std::string> InfoValues(const std::string& db) {
  const OrxResult r = Orx({"info", db});
  EXPECT_EQ(r.code, 0) << r.err;
  std::map<std::string, std::string> values;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const auto colon = line.find(": ");
    values[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return values;
}

TEST(OrxPack, InfoShowsTheCountsAndSizesOfThePackedSource) {
  TempDir dir;
  StandardSource(dir / "src");
  const OrxResult r = Orx({"pack", dir / "src", dir / "db.orx"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string db = ReadFileBytes(dir / "db.orx");
  auto v = InfoValues(dir / "db.orx");
  // Titles "``Alpha`Beta``Delta": item 0, then articles 0..4; keywords "``alpha`both`four".
  EXPECT_EQ(v["KeywordCount"], "3");
  EXPECT_EQ(v["ArticleCount"], "5");
  EXPECT_EQ(v["ImageCount"], "4");
  EXPECT_EQ(v["PostingsSize"], "8");
  EXPECT_EQ(v["HeaderValue6"], "0");
  // A title size of 19 bytes shows that the CR of "Beta\r\n" is not stored.
  EXPECT_EQ(v["TitlesSize"], "19");
  EXPECT_EQ(v["KeywordsSize"], "17");
  // Positions follow one after another: 252 + 19 titles + 17 keywords = 288, + 8 postings = 296, +
  // 4 × (3 keywords + 1) = 312, + 4 × (5 articles + 1) = 336, + 4 × (4 images + 1) = 356.
  EXPECT_EQ(v["PostingsOffset"], "288");
  EXPECT_EQ(v["PostingIndexOffset"], "296");
  EXPECT_EQ(v["ArticleIndexOffset"], "312");
  EXPECT_EQ(v["ImageIndexOffset"], "336");
  EXPECT_EQ(v["ArticleDataOffset"], "356");
  const std::size_t images = std::string("\xFF\xD8 image one \xFF\xD9").size() +
                             std::string("\xFF\xD8 image three, a bit longer \xFF\xD9").size();
  // Image data comes last, so its offset is the file size less the bytes of the two images, and
  // article data fills the space from 356 up to it.
  EXPECT_EQ(v["ImageDataOffset"], std::to_string(db.size() - images));
  EXPECT_EQ(std::stoul(v["ArticleDataSize"]), db.size() - images - 356);
  EXPECT_EQ(db.substr(252, 19), "``Alpha`Beta``Delta");
  EXPECT_EQ(db.substr(271, 17), "``alpha`both`four");
  // Eight bytes hold the four article numbers the keywords list (1; 1 and 2; 4), two bytes each,
  // low byte first.
  EXPECT_EQ(db.substr(288, 8), std::string("\1\0\1\0\2\0\4\0", 8));
}

// Returns a zero-filled file of size bytes with values[i] written as a 32-bit value at the
// position of the i-th HeaderValue; any value not given stays zero.
std::string HeaderOnly(std::size_t size, const std::vector<std::uint32_t>& values) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < values.size(); ++i)
    PutU32(bytes, HeaderValuePosition(static_cast<HeaderValue>(i)), values[i]);
  return bytes;
}

TEST(OrxInfo, PrintsHeaderValuesAndDerivedPositionsInOrder) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* expected;
  };
  const Case cases[] = {
      {"worked example", HeaderOnly(600, {2, 3, 1, 8, 100, 7, 10, 6}),
       "KeywordCount: 2\nArticleCount: 3\nImageCount: 1\nPostingsSize: 8\nArticleDataSize: 100\n"
       "HeaderValue6: 7\nTitlesSize: 10\nKeywordsSize: 6\nPostingsOffset: 268\nPostingIndexOffset: 276\n"
       "ArticleIndexOffset: 288\nImageIndexOffset: 304\nArticleDataOffset: 312\nImageDataOffset: 412\n"},
      {"all zero", HeaderOnly(252, {}),
       "KeywordCount: 0\nArticleCount: 0\nImageCount: 0\nPostingsSize: 0\nArticleDataSize: 0\n"
       "HeaderValue6: 0\nTitlesSize: 0\nKeywordsSize: 0\nPostingsOffset: 252\nPostingIndexOffset: 252\n"
       "ArticleIndexOffset: 256\nImageIndexOffset: 260\nArticleDataOffset: 264\nImageDataOffset: 264\n"},
      {"sums wrap, values unsigned",
       HeaderOnly(252, {0, 0xFFFFFFFF, 0, 0, 0x80000000, 0xFFFFFFFF, 0xFFFFFFF0, 0}),
       "KeywordCount: 0\nArticleCount: 4294967295\nImageCount: 0\nPostingsSize: 0\nArticleDataSize: "
       "2147483648\n"
       "HeaderValue6: 4294967295\nTitlesSize: 4294967280\nKeywordsSize: 0\nPostingsOffset: 236\n"
       "PostingIndexOffset: 236\nArticleIndexOffset: 240\nImageIndexOffset: 240\nArticleDataOffset: 244\n"
       "ImageDataOffset: 2147483892\n"},
      {"file ends inside the header", std::string(224, '\0') + "\x05\x01",
       "KeywordCount: 0\nArticleCount: 261\nImageCount: 0\nPostingsSize: 0\nArticleDataSize: 0\n"
       "HeaderValue6: 0\nTitlesSize: 0\nKeywordsSize: 0\nPostingsOffset: 252\nPostingIndexOffset: 252\n"
       "ArticleIndexOffset: 256\nImageIndexOffset: 1304\nArticleDataOffset: 1308\nImageDataOffset: 1308\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteFileBytes(dir / "db.orx", c.bytes);
    const OrxResult r = Orx({"info", dir / "db.orx"});
    EXPECT_EQ(r.code, 0) << c.name;
    EXPECT_EQ(r.out, c.expected) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
  }
}

TEST(OrxPack, SameSourceGivesSameBytesWhateverTheFileOrder) {
  TempDir dir;
  StandardSource(dir / "a");
  // The same content written in the opposite order, so directory listings differ.
  Put(dir / "b", "keywords.tsv", "alpha\t1\nboth\t1 2\n\nfour\t4\n");
  // Same titles and keywords as StandardSource, including the CR and the blank line.
  Put(dir / "b", "titles.tsv", "1\tAlpha\n2\tBeta\r\n4\tDelta\n");
  Put(dir / "b", "images/3.jpg", "\xFF\xD8 image three, a bit longer \xFF\xD9");
  Put(dir / "b", "images/1.jpg", "\xFF\xD8 image one \xFF\xD9");
  Put(dir / "b", "articles/4.htm", Page(4));
  Put(dir / "b", "articles/2.htm", Page(2));
  Put(dir / "b", "articles/1.htm", Page(1));
  Put(dir / "b", "style.css", "body { margin: 0 }\n");
  ASSERT_EQ(Orx({"pack", dir / "a", dir / "a.orx"}).code, 0);
  ASSERT_EQ(Orx({"pack", dir / "b", dir / "b.orx"}).code, 0);
  // Packing folder a a second time also checks that the output does not depend on the run.
  ASSERT_EQ(Orx({"pack", dir / "a", dir / "a2.orx"}).code, 0);
  const std::string a = ReadFileBytes(dir / "a.orx");
  EXPECT_EQ(a, ReadFileBytes(dir / "b.orx"));
  EXPECT_EQ(a, ReadFileBytes(dir / "a2.orx"));
}

TEST(OrxPack, EncoderSettingsReachTheStoredStreams) {
  TempDir dir;
  const std::string src = StandardSource(dir / "src");
  Put(src, "articles/5.htm", Page(5));
  Put(src, "articles/6.htm", Page(6));
  // The # line is skipped, and the default line sets lc, lp and pb for every article without its
  // own. size=unknown and eopm=yes leave those defaults in place.
  Put(src, "lzma.tsv",
      "# settings\ndefault lc=1 lp=1 pb=1\n1 lc=8 lp=4 pb=4 dict=65536\n2 size=unknown\n4 eopm=yes\n"
      "5 lc=8 lp=0 pb=2 size=unknown\n");
  Put(src, "raw/3.bin", "stored as it is");
  ASSERT_EQ(Orx({"pack", src, dir / "db.orx"}).code, 0);
  const std::string db = ReadFileBytes(dir / "db.orx");
  struct Case {
    std::uint32_t article;
    int properties;
    std::uint32_t dictionary;  // 0: not checked
    std::uint64_t size;
  };
  // An unknown size is stored with all 64 bits set.
  const std::uint64_t unknown = ~0ull;
  // The properties byte is lc + 9 × (lp + 5 × pb): lc=8 lp=4 pb=4 gives 8 + 9 × 24 = 224, the
  // default 1, 1, 1 gives 55, and lc=8 lp=0 pb=2 gives 98.
  const Case cases[] = {
      {1, 8 + 9 * (4 + 5 * 4), 65536, Page(1).size()}, {2, 1 + 9 * (1 + 5 * 1), 0, unknown},
      {4, 1 + 9 * (1 + 5 * 1), 0, Page(4).size()},     {5, 8 + 9 * (0 + 5 * 2), 0, unknown},
      {6, 1 + 9 * (1 + 5 * 1), 0, Page(6).size()},
  };
  for (const auto& c : cases) {
    const std::string stored = StoredArticle(db, c.article);
    // Each stored stream starts with 13 bytes: the properties byte, a 32-bit dictionary size and a
    // 64-bit uncompressed size, low bytes first.
    ASSERT_GE(stored.size(), 13u) << c.article;
    EXPECT_EQ(static_cast<unsigned char>(stored[0]), c.properties) << c.article;
    if (c.dictionary) {
      EXPECT_EQ(GetU32(stored, 1), c.dictionary) << c.article;
    }
    const std::uint64_t size = GetU32(stored, 5) | std::uint64_t{GetU32(stored, 9)} << 32;
    EXPECT_EQ(size, c.size) << c.article;
  }
  // A raw/N.bin file is stored exactly as given, without being encoded.
  EXPECT_EQ(StoredArticle(db, 3), "stored as it is");
  // An end marker adds bytes to the same data encoded without one.
  const OrxResult plain = Orx({"extract", dir / "db.orx", "4", dir / "4.htm"});
  EXPECT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(ReadFileBytes(dir / "4.htm"), Page(4));
}

TEST(OrxPack, MalformedSourceIsReportedWithTheFileAndExitOne) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    const char* inMessage;
  };
  // Each case adds one bad file to an otherwise valid source. The message must point at the file,
  // and for the tab-separated files at the line.
  const Case cases[] = {
      {"grave accent in a title", "titles.tsv", "1\tA`B\n", "titles.tsv:1"},
      {"title line without a tab", "titles.tsv", "1\tA\n2 B\n", "titles.tsv:2"},
      {"keyword line without a tab", "keywords.tsv", "cat 1\n", "keywords.tsv:1"},
      {"article number past 65535", "keywords.tsv", "cat\t1 65536\n", "65536"},
      {"grave accent in a keyword", "keywords.tsv", "c`t\t1\n", "keywords.tsv:1"},
      {"badly named article", "articles/01.htm", "x", "01.htm"},
      {"unexpected file", "images/cover.png", "x", "cover.png"},
      {"lc out of range", "lzma.tsv", "default lc=9\n", "lzma.tsv:1"},
      {"unknown setting", "lzma.tsv", "1 speed=9\n", "speed"},
      {"settings for an absent article", "lzma.tsv", "3 lc=1\n", "article 3"},
      {"article 0 given twice", "raw/0.bin", "x", "0.bin"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string src = dir / "src";
    Put(src, "style.css", "s");
    Put(src, "articles/1.htm", "one");
    Put(src, c.file, c.bytes);
    const OrxResult r = Orx({"pack", src, dir / "db.orx"});
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << c.name << ": " << r.err;
  }
}

TEST(OrxPack, FileProblemsExitTwo) {
  TempDir dir;
  const std::string src = dir / "src";
  Put(src, "articles/1.htm", "one");
  OrxResult r = Orx({"pack", src, dir / "db.orx"});
  // A source without style.css is reported as malformed, exit 1, not as a file problem.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("style.css"), std::string::npos) << r.err;

  Put(src, "style.css", "s");
  // From here on the source is valid, so only the missing folder, the output path under a regular
  // file or the missing argument can cause exit 2.
  r = Orx({"pack", dir / "missing", dir / "db.orx"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find(dir / "missing"), std::string::npos) << r.err;

  WriteFileBytes(dir / "plain", "a file, not a folder");
  r = Orx({"pack", src, dir / "plain/db.orx"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find(dir / "plain/db.orx"), std::string::npos) << r.err;

  r = Orx({"pack", src});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("Usage: orx pack SRC DB"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vellumar::test
