// The page folder on a case-insensitive file system. Every name the reader writes is lower case, so
// its own files never collide; a file stored under another spelling (by hand, by another program)
// is the same file, and it keeps that spelling. The clean-ups compare names as the file system
// reports them, so such a file goes, and the start-up writes it anew in lower case (StartUp tests).
#include <gtest/gtest.h>

#include <set>

#include "database/stream.h"
#include "pages/page_folder.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

TEST(PageFolderCase, OneFileWhateverTheSpellingUnderTheFirstName) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "orrindex.css", "first");
  test::WriteFileBytes(dir / "ORRINDEX.CSS", "second");
  EXPECT_TRUE(FileExists(dir / "OrrIndex.Css"));
  EXPECT_EQ(test::FolderNames(dir.path()), std::set<std::string>{"orrindex.css"});
  EXPECT_EQ(test::ReadFileBytes(dir / "orrindex.css"), "second");
  ClearPageFolder(dir.path(), true);
  EXPECT_EQ(test::FolderNames(dir.path()), std::set<std::string>{"orrindex.css"});
}

TEST(PageFolderCase, KeptNamesUnderAnotherSpellingGo) {
  test::TempDir dir;
  for (const char* name : {"ORRINDEX.CSS", "Help.html", "SEARCH.HTML"})
    test::WriteFileBytes(dir / name, name);
  ASSERT_EQ(test::FolderNames(dir.path()),
            (std::set<std::string>{"ORRINDEX.CSS", "Help.html", "SEARCH.HTML"}));
  ClearPageFolder(dir.path(), false);
  EXPECT_TRUE(test::FolderNames(dir.path()).empty());
}

}  // namespace
}  // namespace vellumar
