// The page folder on a case-sensitive file system: a name that differs from a kept one only in
// case is another file, and the clean-ups delete it like any file the system did not write.
#include <gtest/gtest.h>

#include <set>

#include "pages/page_folder.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

TEST(PageFolderCase, OtherSpellingsAreOtherFilesAndGo) {
  test::TempDir dir;
  for (const char* name :
       {"orrindex.css", "help.html", "search.html", "ORRINDEX.CSS", "Help.html", "SEARCH.HTML"})
    test::WriteFileBytes(dir / name, name);
  ClearPageFolder(dir.path(), false);
  EXPECT_EQ(test::FolderNames(dir.path()),
            (std::set<std::string>{"orrindex.css", "help.html", "search.html"}));
  ClearPageFolder(dir.path(), true);
  EXPECT_EQ(test::FolderNames(dir.path()), std::set<std::string>{"orrindex.css"});
  EXPECT_EQ(test::ReadFileBytes(dir / "orrindex.css"), "orrindex.css");
}

}  // namespace
}  // namespace vellumar
