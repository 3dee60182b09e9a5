// ExtractArticle and ExtractStyleSheet: the scratch file, the target file and what is left behind.
#include <gtest/gtest.h>

#include <climits>

#include "database/database.h"
#include "database/scratch_file.h"
#include "tests/support/counting_stream.h"
#include "tests/support/fixtures.h"
#include "tests/support/scoped_state.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

using test::CountingStream;
using test::ListFolder;
using test::ReadFileBytes;
using test::ScopedEnv;
using test::ScopedWorkingFolder;
using test::TempDir;
using test::WriteFileBytes;

// Every test runs with its own temporary folder (where scratch files go) and its own working folder.
std::string MakeFolder(const std::string& path) {
  std::filesystem::create_directory(path);
  return path;
}

class ExtractArticleTest : public ::testing::Test {
 protected:
  Database Open(const test::Fixture& f) {
    WriteFileBytes(root / "Orrindex.orx", f.Bytes());
    Database db;
    db.Open(root / "Orrindex.orx");
    return db;
  }

  TempDir root;
  std::string tmp = MakeFolder(root / "tmp");
  std::string cwd = MakeFolder(root / "cwd");
  std::string pages = MakeFolder(root / "HTML/");
  ScopedEnv tmpdir{"TMPDIR", tmp};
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

TEST_F(ExtractArticleTest, EmptyAndShortEntriesGiveAnEmptyTargetWithoutException) {
  fixture.rawArticles[4] = "";          // start equals end
  fixture.rawArticles[5] = "\x5D\0\0";  // fewer than 5 bytes
  Database db = Open(fixture);
  for (int n : {4, 5, 7 /* numbers without an article are empty entries */}) {
    const std::string target = pages + std::to_string(n) + ".htm";
    EXPECT_NO_THROW(db.ExtractArticle(n, target));
    EXPECT_TRUE(FileExists(target));
    EXPECT_EQ(ReadFileBytes(target), "");
  }
  EXPECT_EQ(ListFolder(tmp), "");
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

TEST_F(ExtractArticleTest, ACorruptEntryKeepsWhatWasDecoded) {
  fixture.lzma.declareSize = false;
  const std::string page = "<html><body>" + std::string(20000, 'a') + "</body></html>";
  std::string stream = EncodeLzma(page, fixture.lzma);
  stream.resize(stream.size() - 8);  // the end marker and the final bytes are gone
  fixture.rawArticles[9] = stream;
  Database db = Open(fixture);
  EXPECT_NO_THROW(db.ExtractArticle(9, pages + "9.htm"));
  const std::string got = ReadFileBytes(pages + "9.htm");
  EXPECT_LT(got.size(), page.size());
  EXPECT_EQ(got, page.substr(0, got.size()));
  EXPECT_EQ(ListFolder(tmp), "");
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

TEST_F(ExtractArticleTest, ATargetThatCannotBeCreatedThrowsAndLeavesNoScratchFile) {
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

TEST_F(ExtractArticleTest, AScratchFileThatCannotBeCreatedThrowsAndExtractsNothing) {
  Database db = Open(fixture);
  ScopedEnv missingTmp("TMPDIR", root / "no-such-folder");
  EXPECT_THROW(db.ExtractArticle(1, pages + "1.htm"), std::exception);
  EXPECT_FALSE(FileExists(pages + "1.htm"));
}

TEST_F(ExtractArticleTest, ScratchFilesAreUniqueAndRemovedOnDestruction) {
  {
    ScratchFile a, b;
    EXPECT_NE(a.Path(), b.Path());
    EXPECT_EQ(a.Path().rfind(tmp + "/", 0), 0u) << a.Path();
    a.Output().Write("abc", 3);
    a.Close();
    EXPECT_EQ(ReadFileBytes(a.Path()), "abc");
  }
  EXPECT_EQ(ListFolder(tmp), "");
}

TEST_F(ExtractArticleTest, TheDatabaseMustBeOpen) {
  Database db;
  EXPECT_THROW(db.ExtractArticle(1, pages + "1.htm"), std::logic_error);
  EXPECT_FALSE(ExtractStyleSheet(db, pages));
}

TEST_F(ExtractArticleTest, ExtractStyleSheetDecodesEntryZeroOnce) {
  Database db = Open(fixture);
  EXPECT_TRUE(ExtractStyleSheet(db, pages));
  EXPECT_EQ(ReadFileBytes(pages + "orrindex.css"), fixture.styleSheet);
  EXPECT_EQ(ListFolder(tmp), "");
}

TEST_F(ExtractArticleTest, ExtractStyleSheetLeavesAnExistingFileAndReadsNothing) {
  WriteFileBytes(pages + "orrindex.css", "kept");
  auto stream = std::make_unique<CountingStream>(fixture.Bytes());
  CountingStream& counter = *stream;
  Database db(std::move(stream));
  counter.reads = 0;
  ScopedEnv missingTmp("TMPDIR", root / "no-such-folder");  // a scratch file would fail
  EXPECT_TRUE(ExtractStyleSheet(db, pages));
  EXPECT_EQ(counter.reads, 0);
  EXPECT_EQ(ReadFileBytes(pages + "orrindex.css"), "kept");
}

TEST_F(ExtractArticleTest, ExtractStyleSheetSwallowsFailures) {
  Database db = Open(fixture);
  EXPECT_FALSE(ExtractStyleSheet(db, root / "no-such-folder/"));
  // A folder named like the style sheet is no file: extraction is tried and fails.
  std::filesystem::create_directory(pages + "orrindex.css");
  EXPECT_FALSE(ExtractStyleSheet(db, pages));
  EXPECT_EQ(ListFolder(tmp), "");
}

// Each header byte changed, in turn: opening and extracting never crash, hang or throw anything but
// the reader's own errors.
TEST_F(ExtractArticleTest, EveryHeaderByteChangedStillEndsCleanly) {
  const std::string good = fixture.Bytes();
  for (std::size_t at = 220; at < 252; ++at) {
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

}  // namespace
}  // namespace vellumar
