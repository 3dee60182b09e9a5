/*
 * Tests ClearPageFolder, which deletes plain files from the page folder, and ExtractStyleSheet,
 * which writes orrindex.css from the database. A full clear keeps only orrindex.css and
 * subfolders, whose contents are left alone; a light clear also keeps help.html and search.html by
 * exact name. Files that cannot be deleted, like a read-only or exclusively held one, stay without
 * failing the call, and a missing folder or a file in its place is left alone. ExtractStyleSheet
 * reports failure as false instead of throwing, and it leaves an existing orrindex.css unread and
 * unchanged.
 */
#include "pages/page_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "database/stream.h"
#include "tests/support/counting_stream.h"
#include "tests/support/fixtures.h"
#include "tests/support/scoped_state.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

namespace fs = std::filesystem;
using test::CountingStream;
using test::FolderNames;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Every file holds its own name as content, so any survivor can be checked. The mix covers kept
// names, a page, an image, an unrelated file, a dotfile, a near-miss of a kept name and a
// subfolder holding a page-named file.
void Populate(const TempDir& dir) {
  // Names that differ only in case are one file on Windows: page_folder_case_*_test.cpp has them.
  for (const char* name : {"orrindex.css", "help.html", "search.html", "12.htm", "7.jpg", "notes.txt",
                           ".hidden", "search.html.bak"})
    WriteFileBytes(dir / name, name);
  fs::create_directory(dir / "sub");
  WriteFileBytes(dir / "sub/12.htm", "kept");
}

TEST(ClearPageFolder, FullKeepsOnlyTheStyleSheetAndFolders) {
  TempDir dir;
  Populate(dir);
  ClearPageFolder(dir.path(), true);
  // The dotfile and search.html.bak go as well; the subfolder stays.
  EXPECT_EQ(FolderNames(dir.path()), (std::set<std::string>{"orrindex.css", "sub"}));
  EXPECT_EQ(test::ReadFileBytes(dir / "sub/12.htm"), "kept");
  EXPECT_EQ(test::ReadFileBytes(dir / "orrindex.css"), "orrindex.css");
}

TEST(ClearPageFolder, LightAlsoKeepsHelpAndSearchByExactName) {
  TempDir dir;
  Populate(dir);
  ClearPageFolder(dir.path(), false);
  EXPECT_EQ(FolderNames(dir.path()),
            (std::set<std::string>{"orrindex.css", "help.html", "search.html", "sub"}));
  // Clearing does not descend into subfolders.
  EXPECT_EQ(FolderNames(dir / "sub"), (std::set<std::string>{"12.htm"}));
}

// Names are UTF-8 on every system; on Windows they cross to the wide API and back.
TEST(ClearPageFolder, NamesBeyondAsciiAreListedAndDeleted) {
  TempDir dir;
  const std::string folder = dir / "Caf\xC3\xA9 \xE9\xA1\xB5/";
  // ForceDirectories creates the folder along with any missing parents.
  ASSERT_TRUE(ForceDirectories(folder));
  for (const char* name : {"orrindex.css", "\xE9\xA1\xB5.htm", "na\xC3\xAFve.txt"}) {
    FileStream file(folder + name, OpenMode::Create);
    // Only the first three bytes of the name are written; content is not checked here.
    file.Write(name, 3);
  }
  EXPECT_TRUE(FileExists(folder + "\xE9\xA1\xB5.htm"));
  ClearPageFolder(folder, true);
  // The folder itself stays, and the comparison shows its non-ASCII name round-trips intact.
  EXPECT_EQ(FolderNames(dir.path()), std::set<std::string>{"Caf\xC3\xA9 \xE9\xA1\xB5"});
  EXPECT_TRUE(FileExists(folder + "orrindex.css"));
  EXPECT_FALSE(FileExists(folder + "\xE9\xA1\xB5.htm"));
  EXPECT_FALSE(FileExists(folder + "na\xC3\xAFve.txt"));
}

TEST(ClearPageFolder, ReadOnlyAndLockedFilesStay) {
  TempDir dir;
  WriteFileBytes(dir / "ro.htm", "ro");
  // Write permission is removed for owner, group and others.
  fs::permissions(dir / "ro.htm", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  WriteFileBytes(dir / "locked.jpg", "locked");
  WriteFileBytes(dir / "free.jpg", "free");
  {
    FileStream holder(dir / "locked.jpg", OpenMode::ReadExclusive);
    ClearPageFolder(dir.path(), true);
    // free.jpg goes while the held and read-only files stay, so one failed delete does not stop
    // the rest.
    EXPECT_EQ(FolderNames(dir.path()), (std::set<std::string>{"ro.htm", "locked.jpg"}));
  }
  ClearPageFolder(dir.path(), true);
  // Once the holder is released, a second clear removes locked.jpg, while ro.htm still stays.
  EXPECT_EQ(FolderNames(dir.path()), (std::set<std::string>{"ro.htm"}));
}

TEST(ClearPageFolder, MissingFolderOrAFileInItsPlaceDoesNothing) {
  TempDir dir;
  WriteFileBytes(dir / "file", "x");
  EXPECT_NO_THROW(ClearPageFolder(dir / "missing/", true));
  EXPECT_NO_THROW(ClearPageFolder(dir / "file/", false));
  EXPECT_EQ(FolderNames(dir.path()), (std::set<std::string>{"file"}));
}

class ExtractStyleSheetTest : public ::testing::Test {
 protected:
  // Writes the fixture to a database file under the temp root and opens it from disk.
  Database Open(const test::Fixture& f) { return test::OpenOnDisk(root / "Orrindex.orx", f); }

  TempDir root;
  std::string pages = root.path();
  test::Fixture fixture = test::SmallEncyclopedia();
};

TEST_F(ExtractStyleSheetTest, ADatabaseThatIsNotOpenIsAFailure) {
  Database db;
  EXPECT_FALSE(ExtractStyleSheet(db, pages));
}

TEST_F(ExtractStyleSheetTest, DecodesEntryZeroOnce) {
  Database db = Open(fixture);
  EXPECT_TRUE(ExtractStyleSheet(db, pages));
  EXPECT_EQ(ReadFileBytes(pages + "orrindex.css"), fixture.styleSheet);
}

TEST_F(ExtractStyleSheetTest, LeavesAnExistingFileAndReadsNothing) {
  WriteFileBytes(pages + "orrindex.css", "kept");
  auto stream = std::make_unique<CountingStream>(fixture.Bytes());
  CountingStream& counter = *stream;
  Database db(std::move(stream));
  // Reset after opening so only reads made by ExtractStyleSheet are counted.
  counter.reads = 0;
  EXPECT_TRUE(ExtractStyleSheet(db, pages));
  EXPECT_EQ(counter.reads, 0);
  EXPECT_EQ(ReadFileBytes(pages + "orrindex.css"), "kept");
}

TEST_F(ExtractStyleSheetTest, SwallowsFailures) {
  Database db = Open(fixture);
  // A missing target folder yields false, not an exception.
  EXPECT_FALSE(ExtractStyleSheet(db, root / "no-such-folder/"));
  // A folder named like the style sheet is no file: extraction is tried and fails.
  std::filesystem::create_directory(pages + "orrindex.css");
  EXPECT_FALSE(ExtractStyleSheet(db, pages));
  // Removed so the size-limit case below reaches a real write.
  std::filesystem::remove(pages + "orrindex.css");
  // A disk that fills up part-way through the style sheet is one more failure it swallows.
  test::ScopedFileSizeLimit limit(10);
  // The limit is restored when the test ends; systems without such a limit skip only this last
  // check.
  if (!limit.Enforced()) GTEST_SKIP() << "no per-process file size limit on this system";
  EXPECT_FALSE(ExtractStyleSheet(db, pages));
}

}  // namespace
}  // namespace vellumar
