// ExtractArticle: the target file, what it reports and what is left behind (no scratch file anywhere).
#include <gtest/gtest.h>

#include <climits>

#include "database/database.h"
#include "tests/support/fixtures.h"
#include "tests/support/scoped_state.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_platform.h"

namespace vellumar {
namespace {

using test::ListFolder;
using test::ReadFileBytes;
using test::ScopedEnv;
using test::ScopedWorkingFolder;
using test::TempDir;
using test::WriteFileBytes;

// Every test runs with its own temporary folder and its own working folder, so a stray file shows.
std::string MakeFolder(const std::string& path) {
  std::filesystem::create_directory(path);
  return path;
}

class ExtractArticleTest : public ::testing::Test {
 protected:
  Database Open(const test::Fixture& f) { return test::OpenOnDisk(root / "Orrindex.orx", f); }

  TempDir root;
  std::string tmp = MakeFolder(root / "tmp");
  std::string cwd = MakeFolder(root / "cwd");
  std::string pages = MakeFolder(root / "HTML/");
  ScopedEnv tmpdir{test::kTempFolderVariable, tmp};
  ScopedWorkingFolder workingFolder{cwd};
  test::Fixture fixture = test::SmallEncyclopedia();
};

TEST_F(ExtractArticleTest, DecodesTheEntryIntoTheTarget) {
  Database db = Open(fixture);
  db.ExtractArticle(2, pages + "2.htm");
  EXPECT_EQ(ReadFileBytes(pages + "2.htm"), fixture.articles[2]);
  db.ExtractArticle(0, pages + "orrindex.css");
  EXPECT_EQ(ReadFileBytes(pages + "orrindex.css"), fixture.styleSheet);
  db.ExtractArticle(2670, pages + "2670.htm");
  EXPECT_EQ(ReadFileBytes(pages + "2670.htm"), fixture.articles[2670]);
  EXPECT_EQ(ListFolder(tmp), "");
  EXPECT_EQ(ListFolder(cwd), "");
}

TEST_F(ExtractArticleTest, ReplacesAnExistingTargetAndDecodesAnewEachTime) {
  Database db = Open(fixture);
  WriteFileBytes(pages + "1.htm", std::string(5000, 'x'));
  db.ExtractArticle(1, pages + "1.htm");
  db.ExtractArticle(1, pages + "1.htm");
  EXPECT_EQ(ReadFileBytes(pages + "1.htm"), fixture.articles[1]);
}

// What each kind of entry leaves in the target and what the result says about it.
TEST_F(ExtractArticleTest, ReportsWhetherTheEntryWasEmptyDecodedCompletelyAndHowManyBytes) {
  const std::string page = "<html><body>" + std::string(20000, 'a') + "</body></html>";
  LzmaOptions markerOnly = fixture.lzma;
  markerOnly.declareSize = false;
  std::string cut = EncodeLzma(page, markerOnly);
  cut.resize(cut.size() - 8);           // the end marker and the final bytes are gone
  fixture.rawArticles[4] = "";          // start equals end
  fixture.rawArticles[5] = "\x5D\0\0";  // fewer than 5 bytes
  fixture.rawArticles[9] = cut;
  Database db = Open(fixture);
  const struct {
    int number;
    bool empty, complete;
    std::int64_t bytes;  // -1: some, but fewer than the page
  } cases[] = {
      {2, false, true, static_cast<std::int64_t>(fixture.articles[2].size())},
      {4, true, false, 0},
      {5, false, false, 0},
      {7, true, false, 0},  // a number without an article is an empty entry
      {9, false, false, -1},
  };
  for (const auto& c : cases) {
    const std::string target = pages + std::to_string(c.number) + ".htm";
    ExtractResult result;
    ASSERT_NO_THROW(result = db.ExtractArticle(c.number, target)) << c.number;
    EXPECT_EQ(result.empty, c.empty) << c.number;
    EXPECT_EQ(result.complete, c.complete) << c.number;
    const std::string got = ReadFileBytes(target);
    EXPECT_EQ(result.bytes, static_cast<std::int64_t>(got.size())) << c.number;
    if (c.bytes >= 0) {
      EXPECT_EQ(result.bytes, c.bytes) << c.number;
    } else {
      EXPECT_GT(got.size(), 0u);
      EXPECT_LT(got.size(), page.size());
      EXPECT_EQ(got, page.substr(0, got.size()));
    }
  }
  EXPECT_EQ(ListFolder(tmp), "");
}

TEST_F(ExtractArticleTest, DecodesIntoAStreamAsIntoAFile) {
  Database db = Open(fixture);
  MemoryStream out;
  out.Write("x", 1);  // the count is of this decode's bytes only
  const ExtractResult result = db.ExtractArticle(1, out);
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(result.bytes, static_cast<std::int64_t>(fixture.articles[1].size()));
  EXPECT_EQ(out.Bytes(), "x" + fixture.articles[1]);
}

TEST_F(ExtractArticleTest, AnEntryWhoseEndIsBelowItsStartIsEmpty) {
  std::string bytes = fixture.Bytes();
  Database probe(std::make_unique<MemoryStream>(bytes));
  // Entry 1's end element is entry 2's start: make it smaller than entry 1's start.
  PutU32(bytes, probe.positions().ArticleIndexOffset + 8, 0);
  WriteFileBytes(root / "Orrindex.orx", bytes);
  Database db;
  db.Open(root / "Orrindex.orx");
  db.ExtractArticle(1, pages + "1.htm");
  EXPECT_EQ(ReadFileBytes(pages + "1.htm"), "");
}

TEST_F(ExtractArticleTest, NumbersOutsideTheTableAreReadLikeAnyOther) {
  Database db = Open(fixture);
  for (int n : {-1, 2671, 100000, INT_MAX, INT_MIN}) {
    EXPECT_NO_THROW(db.ExtractArticle(n, pages + "x.htm")) << n;
    EXPECT_TRUE(FileExists(pages + "x.htm"));
  }
  EXPECT_EQ(ListFolder(tmp), "");
}

TEST_F(ExtractArticleTest, AUsersTempDatInTheWorkingFolderIsNeverTouched) {
  WriteFileBytes(cwd + "/temp.dat", "the user's own file");
  Database db = Open(fixture);
  db.ExtractArticle(1, pages + "1.htm");
  EXPECT_THROW(db.ExtractArticle(1, root / "missing/1.htm"), FileError);
  EXPECT_EQ(ReadFileBytes(cwd + "/temp.dat"), "the user's own file");
  EXPECT_EQ(ListFolder(cwd), "temp.dat");
}

TEST_F(ExtractArticleTest, AReadOnlyWorkingFolderDoesNotStopExtraction) {
  std::filesystem::permissions(cwd, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  Database db = Open(fixture);
  db.ExtractArticle(3, pages + "3.htm");
  EXPECT_EQ(ReadFileBytes(pages + "3.htm"), fixture.articles[3]);
}

TEST_F(ExtractArticleTest, ATargetThatCannotBeCreatedThrowsNamingIt) {
  Database db = Open(fixture);
  try {
    db.ExtractArticle(1, root / "missing/1.htm");
    FAIL() << "no exception";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create file \"" + (root / "missing/1.htm") + "\". No such file or directory");
  }
  // A target held open elsewhere cannot be created either.
  WriteFileBytes(pages + "2.htm", "shown");
  {
    FileStream holder(pages + "2.htm", OpenMode::ReadShared);
    EXPECT_THROW(db.ExtractArticle(2, pages + "2.htm"), FileError);
  }
  EXPECT_EQ(ReadFileBytes(pages + "2.htm"), "shown");
  EXPECT_EQ(ListFolder(tmp), "");
}

// The entry is decoded from memory: a missing temporary folder is no obstacle.
TEST_F(ExtractArticleTest, NeedsNoTemporaryFolder) {
  Database db = Open(fixture);
  ScopedEnv missingTmp(test::kTempFolderVariable, root / "no-such-folder");
  EXPECT_TRUE(db.ExtractArticle(1, pages + "1.htm").complete);
  EXPECT_EQ(ReadFileBytes(pages + "1.htm"), fixture.articles[1]);
}

TEST_F(ExtractArticleTest, TheDatabaseMustBeOpen) {
  Database db;
  EXPECT_THROW(db.ExtractArticle(1, pages + "1.htm"), std::logic_error);
}

// Each header byte changed, in turn: opening and extracting never crash, hang or throw anything but
// the reader's own errors.
TEST_F(ExtractArticleTest, EveryHeaderByteChangedStillEndsCleanly) {
  const std::string good = fixture.Bytes();
  for (std::size_t at = kHeaderPosition; at < kTitlesPosition; ++at) {
    for (unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      std::string bytes = good;
      bytes[at] = static_cast<char>(value);
      Database db(std::make_unique<MemoryStream>(bytes));
      for (int n : {0, 1, 2, 2670}) {
        EXPECT_NO_THROW(db.ExtractArticle(n, pages + "out.htm")) << "byte " << at << " = " << int(value);
        EXPECT_TRUE(FileExists(pages + "out.htm"));
      }
    }
  }
  EXPECT_EQ(ListFolder(tmp), "");
}

TEST_F(ExtractArticleTest, StopsAtThePageSizeLimitAndReportsProgressBothSetBeforeOpening) {
  // 5 MiB of one letter: the hook runs once per mebibyte written, the limit keeps the prefix.
  const std::string big(5u << 20, 'x');
  fixture.articles[4] = big;
  WriteFileBytes(root / "Orrindex.orx", fixture.Bytes());
  Database db;
  int calls = 0;
  db.SetPageSizeLimit(3u << 20);
  db.SetProgressHook([&] { ++calls; });
  db.Open(root / "Orrindex.orx");
  const ExtractResult result = db.ExtractArticle(4, pages + "4.htm");
  EXPECT_FALSE(result.complete);
  EXPECT_EQ(result.bytes, std::int64_t{3} << 20);
  EXPECT_EQ(ReadFileBytes(pages + "4.htm"), big.substr(0, 3u << 20));
  EXPECT_EQ(calls, 3);

  // What the hook throws ends the extraction with what was written so far and reaches the caller.
  struct Stop {};
  db.SetPageSizeLimit(kPageSizeLimit);
  db.SetProgressHook([&] { throw Stop{}; });
  EXPECT_THROW(db.ExtractArticle(4, pages + "4.htm"), Stop);
  EXPECT_EQ(ReadFileBytes(pages + "4.htm"), big.substr(0, 1u << 20));
  EXPECT_EQ(ListFolder(tmp), "");
}

}  // namespace
}  // namespace vellumar
