/*
 * Tests the export command, which takes a database path, a page name and an output folder. It
 * writes the page and its images there and prints each written path on its own line. It returns 0
 * on success and 1 when the page does not decode. It returns 2 for usage or file errors, and in
 * those cases it writes and prints nothing. The fixture adds an article naming image 2 twice plus
 * an image 9 that has no bytes, and a raw entry that is not valid LZMA.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"
#include "tools/orx_commands.h"

namespace vellumar {
namespace {

namespace fs = std::filesystem;
using test::FakeJpeg;
using test::FolderNames;
using test::ReadFileBytes;
using test::TempDir;

class ExportTest : public testing::Test {
 protected:
  ExportTest() {
    test::Fixture f = test::SmallEncyclopedia();
    f.articles[4] = "<img src=\"2.jpg\"><img src=\"2.jpg\"><img src=\"9.jpg\">";  // 9 has no bytes
    f.rawArticles[6] = "not an lzma stream";
    test::WriteFileBytes(db, f.Bytes());
    fs::create_directory(root / "out");
  }
  // Both streams are cleared so that each call's output is checked on its own.
  int Export(const orx::Args& args) {
    out.str("");
    err.str("");
    return orx::RunExport(args, out, err);
  }
  TempDir root;
  // These paths are built from root, which is declared before them and so already exists.
  const std::string db = root / "Orrindex.orx";
  const std::string dir = root / "out";
  std::ostringstream out, err;
};

TEST_F(ExportTest, WritesThePageAndItsImagesAndListsThem) {
  test::WriteFileBytes(root / "out/keep.txt", "mine");
  // keep.txt shows that export removes nothing already in the folder.
  ASSERT_EQ(Export({db, "2.htm", dir}), 0) << err.str();
  EXPECT_EQ(out.str(), dir + "/2.htm\n" + dir + "/1.jpg\n" + dir + "/2.jpg\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(ReadFileBytes(dir + "/2.htm"), test::SmallEncyclopedia().articles.at(2));
  EXPECT_EQ(ReadFileBytes(dir + "/1.jpg"), FakeJpeg(1));
  EXPECT_EQ(ReadFileBytes(dir + "/2.jpg"), FakeJpeg(2));
  EXPECT_EQ(FolderNames(dir), (std::set<std::string>{"2.htm", "1.jpg", "2.jpg", "keep.txt"}));  // no clean-up
}

TEST_F(ExportTest, ImageNamedTwiceIsListedOnceAndMissingImagesAreNotListed) {
  // A trailing slash on the folder still gives single-slash paths. The file name keeps the leading
  // zeros as typed.
  ASSERT_EQ(Export({db, "0004.htm", dir + "/"}), 0) << err.str();
  EXPECT_EQ(out.str(), dir + "/0004.htm\n" + dir + "/2.jpg\n");
}

TEST_F(ExportTest, PageThatDoesNotDecodeExitsOneAndKeepsTheFile) {
  // The undecodable page still exits 1, is listed and stays on disk, and the error names the
  // database.
  EXPECT_EQ(Export({db, "6.htm", dir}), 1);
  EXPECT_EQ(out.str(), dir + "/6.htm\n");
  EXPECT_NE(err.str().find("does not decode"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find(db), std::string::npos) << err.str();
  EXPECT_TRUE(fs::exists(dir + "/6.htm"));
  EXPECT_EQ(Export({db, "5.htm", dir}), 1);  // empty entry
}

TEST_F(ExportTest, UsageAndFileErrorsExitTwoAndWriteNothing) {
  struct Case {
    orx::Args args;
    std::string mention;
  };
  // Each mention is text the error must contain. "12.html" loses four characters and fails to
  // parse as "12."; folder parts are quoted back as given. The last case uses the database file
  // itself as the output folder.
  const Case cases[] = {
      {{db, "2.htm"}, "expects three arguments"},
      {{db, "12.html", dir}, "'12.' is not a valid integer value"},
      {{db, "", dir}, "page name"},
      {{db, "../2.htm", dir}, "\"../2.htm\""},
      {{db, "2/abc", dir}, "\"2/abc\""},
      {{root / "missing.orx", "2.htm", dir}, root / "missing.orx"},
      {{db, "2.htm", root / "nowhere"}, root / "nowhere"},
      {{db, "2.htm", db}, db},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(Export(c.args), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find(c.mention), std::string::npos) << err.str();
    // In every refused case the output folder stays empty and root holds only the database and
    // out.
    EXPECT_TRUE(FolderNames(dir).empty());
    EXPECT_EQ(FolderNames(root.path()), (std::set<std::string>{"Orrindex.orx", "out"}));
  }
}

TEST_F(ExportTest, PageFileThatCannotBeCreatedIsAFileError) {
  // A folder already sitting at the page's path makes creating the file fail. This counts as a
  // file error with exit code 2.
  fs::create_directory(dir + "/3.htm");
  EXPECT_EQ(Export({db, "3.htm", dir}), 2);
  EXPECT_NE(err.str().find("Cannot create file \"" + dir + "/3.htm\""), std::string::npos) << err.str();
}

}  // namespace
}  // namespace vellumar
