#include "pages/page_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "database/stream.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

namespace fs = std::filesystem;
using test::FolderNames;
using test::TempDir;
using test::WriteFileBytes;

void Populate(const TempDir& dir) {
  for (const char* name : {"orrindex.css", "help.html", "search.html", "12.htm", "7.jpg", "notes.txt",
                           "Help.html", "ORRINDEX.CSS", ".hidden", "search.html.bak"})
    WriteFileBytes(dir / name, name);
  fs::create_directory(dir / "sub");
  WriteFileBytes(dir / "sub/12.htm", "kept");
}

TEST(ClearPageFolder, FullKeepsOnlyTheStyleSheetAndFolders) {
  TempDir dir;
  Populate(dir);
  ClearPageFolder(dir.path(), true);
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
  EXPECT_EQ(FolderNames(dir / "sub"), (std::set<std::string>{"12.htm"}));
}

TEST(ClearPageFolder, ReadOnlyAndLockedFilesStay) {
  TempDir dir;
  WriteFileBytes(dir / "ro.htm", "ro");
  fs::permissions(dir / "ro.htm", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  WriteFileBytes(dir / "locked.jpg", "locked");
  WriteFileBytes(dir / "free.jpg", "free");
  {
    FileStream holder(dir / "locked.jpg", OpenMode::ReadExclusive);
    ClearPageFolder(dir.path(), true);
    EXPECT_EQ(FolderNames(dir.path()), (std::set<std::string>{"ro.htm", "locked.jpg"}));
  }
  ClearPageFolder(dir.path(), true);
  EXPECT_EQ(FolderNames(dir.path()), (std::set<std::string>{"ro.htm"}));
}

TEST(ClearPageFolder, MissingFolderOrAFileInItsPlaceDoesNothing) {
  TempDir dir;
  WriteFileBytes(dir / "file", "x");
  EXPECT_NO_THROW(ClearPageFolder(dir / "missing/", true));
  EXPECT_NO_THROW(ClearPageFolder(dir / "file/", false));
  EXPECT_EQ(FolderNames(dir.path()), (std::set<std::string>{"file"}));
}

}  // namespace
}  // namespace vellumar
