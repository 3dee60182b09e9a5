/*
 * Tests orx extract and orx image against a packed database: article round trips under each LZMA
 * encoder setting, exit 1 for entries that are empty or cannot be decoded, the page size limit and
 * its --limit option, and exit 2 for usage and file errors. The OrxExtract fixture packs
 * StandardSource once per test, adding articles, per-article settings in lzma.tsv and raw streams.
 * Each test then reads that database through Orx.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/orx_test_support.h"

namespace vellumar::test {
namespace {

// A stream whose first range-coder byte is not 0: every decoder rejects it at once.
std::string CorruptStream() {
  std::string stream = EncodeLzma(Page(7));
  // Index 13 is the first byte after the 13-byte LZMA header of properties, dictionary size and
  // 64-bit size.
  stream[13] = '\xFF';
  return stream;
}

class OrxExtract : public ::testing::Test {
 protected:
  void SetUp() override {
    src = StandardSource(dir / "src");
    Put(src, "articles/5.htm", Page(5));
    Put(src, "articles/6.htm", Page(6));
    Put(src, "articles/8.htm", Page(8));
    // Articles 1, 2, 4, 5 and 6 each get their own lc, lp, pb, declared-size or end-marker choice;
    // article 8 is not listed and takes the encoder's defaults.
    Put(src, "lzma.tsv",
        "1 lc=8 lp=4 pb=4\n2 lc=8 lp=0 pb=0 size=unknown\n4 size=unknown\n5 eopm=yes\n6 lc=0 lp=4 pb=0\n");
    Put(src, "raw/7.bin", CorruptStream());
    Put(src, "raw/9.bin", std::string("\x5D\x00\x10\x00", 4));  // shorter than the stream header
    const OrxResult r = Orx({"pack", src, db});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  TempDir dir;
  std::string src;
  std::string db = dir / "db.orx";
};

TEST_F(OrxExtract, EveryEncoderSettingRoundTripsToFileAndToStandardOutput) {
  // Entry 0 is the style sheet, which pack stores as article 0.
  const std::pair<const char*, std::string> cases[] = {
      {"0", "body { margin: 0 }\n"},
      {"1", Page(1)},
      {"2", Page(2)},
      {"4", Page(4)},
      {"5", Page(5)},
      {"6", Page(6)},
      {"$8", Page(8)},
  };
  // Each entry is extracted twice, once to a file and once to standard output, and both copies
  // must equal the source bytes.
  for (const auto& [n, expected] : cases) {
    const std::string out = dir / (std::string("out-") + n);
    OrxResult r = Orx({"extract", db, n, out});
    EXPECT_EQ(r.code, 0) << n << ": " << r.err;
    EXPECT_EQ(ReadFileBytes(out), expected) << n;
    r = Orx({"extract", db, n});
    EXPECT_EQ(r.code, 0) << n << ": " << r.err;
    EXPECT_EQ(r.out, expected) << n;
  }
}

TEST_F(OrxExtract, FailedDecodeExitsOneAndStillCreatesTheTarget) {
  const char* numbers[] = {"3" /* a gap: empty entry */, "7" /* corrupt */, "9" /* too short */};
  for (const char* n : numbers) {
    const std::string out = dir / (std::string("out-") + n);
    const OrxResult r = Orx({"extract", db, n, out});
    EXPECT_EQ(r.code, 1) << n;
    // Unlike image, extract creates the target before decoding, so every failure leaves an empty
    // regular file.
    EXPECT_TRUE(std::filesystem::is_regular_file(out)) << n;
    EXPECT_EQ(ReadFileBytes(out), "") << n;
    EXPECT_NE(r.err.find("article " + std::string(n)), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(db), std::string::npos) << r.err;
  }
}

TEST(OrxExtractLimit, StopsAtThePageSizeLimitAndTheOptionSetsAnother) {
  // 3 MiB of zeros without a declared size: below the reader's limit, above a 1M one.
  TempDir dir;
  const std::string src = StandardSource(dir / "src");
  LzmaOptions options;
  options.declareSize = false;
  // 3u << 20 is 3145728 bytes. The stream declares no size, so only the limit can stop decoding
  // early.
  const std::string data(3u << 20, '\0');
  Put(src, "raw/5.bin", EncodeLzma(data, options));
  const std::string db = dir / "db.orx";
  ASSERT_EQ(Orx({"pack", src, db}).code, 0);
  const std::string out = dir / "out";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::size_t written;
  };
  // The limit stops output at exactly the given byte count: 1M gives 1048576 bytes and 1048577
  // gives one byte more, both with exit 1. No option, or 4M, lets all 3 MiB through with exit 0.
  // The option is accepted before or after the positional arguments, as --limit VALUE or
  // --limit=VALUE.
  const Case cases[] = {
      {{"extract", db, "5", out}, 0, 3u << 20},
      {{"extract", "--limit", "1M", db, "5", out}, 1, 1u << 20},
      {{"extract", db, "5", out, "--limit=1048577"}, 1, (1u << 20) + 1},
      {{"extract", "--limit=4M", db, "5", out}, 0, 3u << 20},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(out);
    const OrxResult r = Orx(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[2] << " " << r.err;
    const std::string written = ReadFileBytes(out);
    EXPECT_EQ(written.size(), c.written) << c.args[2];
    // Whatever was written, whether in full or cut at the limit, must be a prefix of the source
    // data.
    EXPECT_TRUE(written == data.substr(0, written.size())) << c.args[2];
    if (c.code == 1) {
      EXPECT_NE(r.err.find("reaches the page size limit of"), std::string::npos) << r.err;
    }
  }
  // An empty value, zero, an unknown suffix, a suffix without a number and a number too large each
  // end in exit 2 with the option named.
  for (const char* bad : {"", "0", "12Q", "M", "99999999999999999"}) {
    const OrxResult r = Orx({"extract", "--limit", bad, db, "5", out});
    EXPECT_EQ(r.code, 2) << bad;
    EXPECT_NE(r.err.find("--limit"), std::string::npos) << r.err;
  }
  // --limit as the last argument has no value to take.
  EXPECT_EQ(Orx({"extract", db, "5", out, "--limit"}).code, 2);

  // export produces the page under the same limit.
  const std::string folder = dir / "pages";
  std::filesystem::create_directories(folder);
  OrxResult r = Orx({"export", "--limit", "1M", db, "5.htm", folder});
  EXPECT_EQ(r.code, 1) << r.err;
  // With the limit, the exported file holds only the first 1 MiB; the run without it replaces the
  // file with the full 3 MiB.
  EXPECT_EQ(std::filesystem::file_size(folder + "/5.htm"), 1u << 20);
  r = Orx({"export", db, "5.htm", folder});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(std::filesystem::file_size(folder + "/5.htm"), 3u << 20);
}

TEST_F(OrxExtract, UsageAndFileErrorsExitTwoNamingTheCause) {
  WriteFileBytes(dir / "plain", "x");
  struct Case {
    std::vector<std::string> args;
    std::string inMessage;
  };
  // Each case must exit 2 with its cause in the message: a bad article number (an empty one shown
  // as ''), a database that cannot be opened, an output path under a regular file, or too few or
  // too many arguments.
  const Case cases[] = {
      {{"extract", db, "abc"}, "abc"},
      {{"extract", db, "1x"}, "1x"},
      {{"extract", db, ""}, "''"},
      {{"extract", db, "99999999999"}, "99999999999"},
      {{"extract", dir / "missing.orx", "1"}, dir / "missing.orx"},
      {{"extract", db, "1", dir / "plain/out.htm"}, dir / "plain/out.htm"},
      {{"extract", db}, "Usage: orx extract [--limit BYTES] DB N [OUT]"},
      {{"extract", db, "1", "a", "b"}, "Usage: orx extract [--limit BYTES] DB N [OUT]"},
  };
  for (const auto& c : cases) {
    const OrxResult r = Orx(c.args);
    EXPECT_EQ(r.code, 2) << c.inMessage;
    EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(OrxExtract, ImagesCopyTheirBytesAndEmptyEntriesExitOne) {
  OrxResult r = Orx({"image", db, "1", dir / "1.jpg"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(dir / "1.jpg"), "\xFF\xD8 image one \xFF\xD9");
  r = Orx({"image", db, "3"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "\xFF\xD8 image three, a bit longer \xFF\xD9");
  // Images 0 and 2 are gaps. Unlike extract, image creates no output file for an empty entry.
  for (const char* n : {"0", "2"}) {
    r = Orx({"image", db, n, dir / "empty.jpg"});
    EXPECT_EQ(r.code, 1) << n;
    EXPECT_NE(r.err.find("image " + std::string(n)), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.jpg"));
  }
  EXPECT_EQ(Orx({"image", db, "one"}).code, 2);
  EXPECT_EQ(Orx({"image", dir / "missing.orx", "1"}).code, 2);
}

TEST_F(OrxExtract, ImageCutShortByTheFileEndGivesWhatIsThereAndExitsOne) {
  std::string bytes = ReadFileBytes(db);
  bytes.resize(bytes.size() - 5);  // inside image 3, the last entry
  WriteFileBytes(db, bytes);
  // Image 3 is the last entry, so cutting 5 bytes off the file cuts exactly its last 5 bytes. The
  // bytes that remain are still written before the exit 1.
  const OrxResult r = Orx({"image", db, "3"});
  EXPECT_EQ(r.code, 1);
  const std::string whole = "\xFF\xD8 image three, a bit longer \xFF\xD9";
  EXPECT_EQ(r.out, whole.substr(0, whole.size() - 5));
}

}  // namespace
}  // namespace vellumar::test
