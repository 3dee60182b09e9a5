/*
 * Tests the orx tool's check command against databases it packs itself from a standard source.
 * Packed builds the source in a temporary folder, lets a test edit it, packs it and keeps the
 * file's bytes; byte-level damage is made on that copy and reaches the disk only through Rewrite.
 * The tests expect exit 0 for a clean file, 1 when problems are found and 2 for usage or file
 * errors. They also require a capped count per kind of problem and time bounded by the file rather
 * than by the counts it claims.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/orx_test_support.h"

namespace vellumar::test {
namespace {

// dir is declared first because members are built in declaration order and db is formed from dir's
// path.
struct Packed {
  TempDir dir;
  std::string db = dir / "db.orx";
  std::string bytes;
  explicit Packed(const std::function<void(const std::string&)>& extra = {}) {
    const std::string src = StandardSource(dir / "src");
    if (extra) extra(src);
    const OrxResult r = Orx({"pack", src, db});
    // A failed pack throws with the tool's error output, so a case stops there rather than
    // checking a file that was never made.
    if (r.code != 0) throw std::runtime_error(r.err);
    bytes = ReadFileBytes(db);
  }
  void Rewrite() { WriteFileBytes(db, bytes); }
};

TEST(OrxCheck, CleanDatabaseWithGapsPasses) {
  Packed p;
  const OrxResult r = Orx({"check", p.db});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, "no problems found\n");
  EXPECT_EQ(r.err, "");
}

TEST(OrxCheck, EachKindOfDamageIsReportedOnItsOwnLine) {
  using Damage = std::function<void(Packed&)>;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> source;
    Damage damage;
    std::vector<std::string> lines;  // each expected on a line of its own
  };
  // Changing one byte of an encoded page gives an article that fails to decode; the source's 2.htm
  // is swapped for it as raw bytes.
  std::string corrupt = EncodeLzma(Page(2));
  corrupt[13] = '\xFF';
  const Case cases[] = {
      {"corrupt article",
       [&](const std::string& src) {
         std::filesystem::remove(src + "/articles/2.htm");
         Put(src, "raw/2.bin", corrupt);
       },
       {},
       {"article 2: does not decode (0 bytes decoded before the failure)"}},
      {"posting to an article without a title",
       [](const std::string& src) { Put(src, "keywords.tsv", "alpha\t1\nlost\t4 3\n"); },
       {},
       {"posting entry 1 (\"lost\"): names article 3, which has no title",
        "posting entry 1 (\"lost\"): names article 3, whose entry is empty or missing"}},
      {"truncated inside the image data",
       {},
       [](Packed& p) { p.bytes.resize(p.bytes.size() - 3); },
       {"image 3: bytes"}},
      {"truncated inside the article table",
       {},
       [](Packed& p) { p.bytes.resize(320); },
       {"article offset table: bytes 312 to 336 run past the end of the file (320 bytes reachable)",
        "image offset table: bytes 336 to 356 run past the end of the file (320 bytes reachable)"}},
      {"article entry pointing past the file",
       {},
       [](Packed& p) {
         // Overwrites the 4-byte value 8 bytes into the article table, which the check reads as
         // part of article 1's entry, with a value far past the file's end.
         PutU32(p.bytes, test::InMemory(p.bytes).positions().ArticleIndexOffset + 8, 0x7FFFFF00);
       },
       {"article 1: bytes", "lie outside the file"}},
      {"header shorter than 252 bytes",
       {},
       [](Packed& p) { p.bytes.resize(240); },
       {"header: the file has 240 bytes and ends inside the header (bytes 220 to 251)"}},
      {"sums wrap past 2^32",
       {},
       [](Packed& p) { PutU32(p.bytes, HeaderValuePosition(HeaderValue::TitlesSize), 0xFFFFFFF0); },
       {"header: the values sum past 2^32: PostingsOffset is 4294967549, which wraps to 253",
        "titles block: bytes 252 to 4294967532 run past the end of the file"}},
  };
  // Every case packs a fresh database; cases without damage skip Rewrite and check the file as
  // packed.
  for (const auto& c : cases) {
    Packed p(c.source);
    if (c.damage) {
      c.damage(p);
      p.Rewrite();
    }
    const OrxResult r = Orx({"check", p.db});
    EXPECT_EQ(r.code, 1) << c.name << "\n" << r.out;
    // Matches are by substring, so an expected line may be a fragment such as "image 3: bytes".
    for (const auto& expected : c.lines)
      EXPECT_NE(r.out.find(expected), std::string::npos) << c.name << ": want \"" << expected << "\" in\n"
                                                         << r.out;
    EXPECT_NE(r.out.find(" found\n"), std::string::npos) << c.name;
  }
}

// Every value goes into all three count fields at once; 0x7FFFFFFF entries of 4 bytes would claim
// about 8 GiB of table, so time and output size must follow the file instead.
TEST(OrxCheck, HeaderClaimingHugeTablesIsReportedOnceAndReturnsPromptly) {
  const std::uint32_t hostile[] = {0xFFFFFFFF, 0xFFFFFFF0, 0x40000000, 0x7FFFFFFF};
  for (std::uint32_t value : hostile) {
    Packed p;
    for (HeaderValue count : {HeaderValue::KeywordCount, HeaderValue::ArticleCount, HeaderValue::ImageCount})
      PutU32(p.bytes, HeaderValuePosition(count), value);  // all three tables
    p.Rewrite();
    const auto begin = std::chrono::steady_clock::now();
    const OrxResult r = Orx({"check", p.db});
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ(r.code, 1) << value;
    EXPECT_LT(seconds, 5.0) << value;
    // Bounded by the file, not by the claimed counts.
    EXPECT_LT(r.out.size(), 100 * p.bytes.size()) << value;
  }
}

TEST(OrxCheck, EveryHeaderByteFlippedEndsCleanly) {
  Packed p;
  const std::string original = p.bytes;
  const auto begin = std::chrono::steady_clock::now();
  // Every header byte from kHeaderPosition up to kTitlesPosition gets each of five values, one
  // file at a time.
  for (std::size_t at = kHeaderPosition; at < kTitlesPosition; ++at) {
    for (unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      p.bytes = original;
      p.bytes[at] = static_cast<char>(value);
      p.Rewrite();
      const OrxResult check = Orx({"check", p.db});
      EXPECT_TRUE(check.code == 0 || check.code == 1) << at << " " << int(value);
      EXPECT_EQ(check.err, "") << at << " " << int(value);
      // When the new value equals the byte already there, the file is unchanged and only the
      // 0-or-1 rule above applies.
      if (p.bytes != original) {
        // Bytes 240 to 243 are the only header bytes whose change still passes the check.
        EXPECT_EQ(check.code, at >= 240 && at < 244 ? 0 : 1) << at << " " << int(value) << check.out;
      }
      // The extract and image commands, run on entry 1 of each damaged file, must also end with 0
      // or 1.
      for (const char* command : {"extract", "image"}) {
        const OrxResult r = Orx({command, p.db, "1", p.dir / "out"});
        EXPECT_TRUE(r.code == 0 || r.code == 1) << command << " " << at << " " << int(value) << r.err;
      }
    }
  }
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 60.0);
}

// The article offset table of a database the writer built.
std::uint32_t ArticleTable(const std::string& db) {
  // The posting index starts at the sum also used in OverlappingPostingRanges and holds one more
  // 4-byte entry than the number at byte 220; the article table follows right after it.
  return 252 + GetU32(db, 244) + GetU32(db, 248) + GetU32(db, 232) + 4 * (GetU32(db, 220) + 1);
}

TEST(OrxCheck, EachKindPrintsAtMostTwentyLinesThenCountsTheRest) {
  // 150 postings to articles that have neither a title nor an entry: 300 posting problems, and
  // the corrupt article besides.
  std::string corrupt = EncodeLzma(Page(2));
  corrupt[13] = '\xFF';
  Packed p([&](const std::string& src) {
    std::string lost = "lost\t";
    for (int n = 100; n < 250; ++n) lost += std::to_string(n) + " ";
    Put(src, "keywords.tsv", "alpha\t1\n" + lost + "\n");
    std::filesystem::remove(src + "/articles/2.htm");
    Put(src, "raw/2.bin", corrupt);
  });
  const OrxResult r = Orx({"check", p.db});
  EXPECT_EQ(r.code, 1);
  std::istringstream lines(r.out);
  std::vector<std::string> posting;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("posting entry", 0) == 0) posting.push_back(line);
  // Only the first 20 posting problems are printed; 300 minus 20 leaves the 280 counted below, and
  // the single article problem brings the total to 301.
  ASSERT_EQ(posting.size(), 20u) << r.out;
  EXPECT_EQ(posting.front(), "posting entry 1 (\"lost\"): names article 100, which has no title");
  EXPECT_NE(r.out.find("article 2: does not decode"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n... and 280 more posting problems\n"), std::string::npos) << r.out;
  // A kind with fewer than 20 problems, like the one article problem here, gets no count line.
  EXPECT_EQ(r.out.find("more article problems"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n301 problems found\n"), std::string::npos) << r.out;
}

TEST(OrxCheck, OverlappingPostingRangesStayASmallReport) {
  // Every posting entry claims the whole postings block: quadratic in the file without the bound.
  Packed p([](const std::string& src) {
    std::string keywords;
    for (int k = 0; k < 400; ++k) keywords += "k" + std::to_string(k) + "\t" + std::to_string(300 + k) + "\n";
    Put(src, "keywords.tsv", keywords);
  });
  const std::uint32_t postingIndex = 252 + GetU32(p.bytes, 244) + GetU32(p.bytes, 248) + GetU32(p.bytes, 232);
  const std::uint32_t postingsSize = GetU32(p.bytes, 232);
  // For each even k, entry k is set to 0 and entry k + 1 to the postings block's size, across all
  // 400 entries.
  for (std::uint32_t k = 0; k < 400; k += 2) {
    PutU32(p.bytes, postingIndex + 4 * k, 0);
    PutU32(p.bytes, postingIndex + 4 * (k + 1), postingsSize);
  }
  p.Rewrite();
  const OrxResult r = Orx({"check", p.db});
  EXPECT_EQ(r.code, 1);
  EXPECT_LT(r.out.size(), 8000u) << "report of " << r.out.size() << " bytes for a file of " << p.bytes.size();
  EXPECT_NE(r.out.find(" more posting problems\n"), std::string::npos) << r.out;
}

TEST(OrxCheck, EntriesSharingAStreamDecodeItOnceAndReportEach) {
  // A stream that expands to more than the page size limit; entries 1, 3, ..., 15 all name it.
  LzmaOptions options;
  options.level = 1;
  options.declareSize = false;
  // 33 << 20 is 34603008 zero bytes, more than the 33554432-byte limit named in the expected
  // lines, encoded at level 1 without declaring its size.
  const std::string bomb = EncodeLzma(std::string((33u << 20), '\0'), options);
  const auto check = [&](int sharing) {
    Packed p([&](const std::string& src) {
      std::filesystem::remove(src + "/articles/1.htm");
      Put(src, "raw/1.bin", bomb);
      // Article 16 makes the table long enough for the loop below, which writes up to table + 64
      // when sharing is 8.
      Put(src, "articles/16.htm", Page(16));
      Put(src, "titles.tsv", "");
      Put(src, "keywords.tsv", "");
    });
    const std::uint32_t table = ArticleTable(p.bytes);
    const std::uint32_t start = GetU32(p.bytes, table + 4), end = GetU32(p.bytes, table + 8);
    // Entry n's start and end sit at table + 4n and table + 4(n + 1); copying article 1's pair to
    // n = 3, 5, ..., 2·sharing − 1 makes those entries name the same stream.
    for (int n = 3; n < 2 * sharing; n += 2) {
      PutU32(p.bytes, table + 4 * n, start);
      PutU32(p.bytes, table + 4 * (n + 1), end);
    }
    p.Rewrite();
    const auto begin = std::chrono::steady_clock::now();
    const OrxResult r = Orx({"check", p.db});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    for (int n = 1; n < 2 * sharing; n += 2) {
      EXPECT_NE(r.out.find("article " + std::to_string(n) +
                           ": decodes past the page size limit of 33554432 bytes\n"),
                std::string::npos)
          << r.out;
    }
    return seconds;
  };
  // Timing one entry first gives the baseline; allowing three times it plus half a second leaves
  // room for the extra reports but not for eight decodes.
  const double one = check(1);
  const double eight = check(8);
  // Decoded eight times, the check would take about eight times as long.
  EXPECT_LT(eight, 3 * one + 0.5) << "one entry " << one << " s, eight sharing entries " << eight << " s";
}

TEST(OrxCheck, UsageAndFileErrorsExitTwo) {
  TempDir dir;
  // A file that cannot be read and a missing argument both exit 2, with the path or the usage line
  // on the error output.
  OrxResult r = Orx({"check", dir / "missing.orx"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find(dir / "missing.orx"), std::string::npos) << r.err;
  r = Orx({"check"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("Usage: orx check DB"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vellumar::test
