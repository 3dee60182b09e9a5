#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/shell/platform.h"
#include "database/stream.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/test_platform.h"

namespace vellumar::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void PutStalePages(const std::string& folder) {
  ASSERT_TRUE(ForceDirectories(folder));
  for (const char* name : {"1.htm", "2.jpg", "2670.htm", "search.html", "help.html", "notes.txt"})
    WriteFileBytes(folder + name, "stale");
}

TEST(StartUp, CleanStartEmptiesThePageFolderThenWritesStyleSheetAndHelpPage) {
  ReaderRig rig;
  rig.WriteDatabase();
  PutStalePages(rig.dir / "HTML/");
  std::vector<std::string> atHelp;
  rig.browser.onNavigate = [&](const std::string&) { atHelp = Listing(rig.dir / "HTML/"); };

  EXPECT_TRUE(rig.reader.OpenDatabase(rig.dir.path()));

  EXPECT_EQ(rig.reader.DatabasePath(), rig.dir / "Orrindex.orx");
  EXPECT_EQ(rig.reader.PageFolder(), rig.dir / "HTML/");
  EXPECT_TRUE(rig.host.messages.empty());
  EXPECT_EQ(rig.host.quitRequests, 0);
  EXPECT_EQ(rig.browser.navigations, std::vector<std::string>{rig.dir / "HTML/help.html"});
  EXPECT_EQ(rig.browser.cancelled, std::vector<bool>{false});
  EXPECT_EQ(atHelp, (std::vector<std::string>{"help.html", "orrindex.css"}));
  EXPECT_NE(ReadFileBytes(rig.dir / "HTML/help.html"), "stale");
  EXPECT_EQ(ReadFileBytes(rig.dir / "HTML/orrindex.css"), SmallEncyclopedia().styleSheet);
  EXPECT_TRUE(rig.reader.database().IsOpen());
  EXPECT_EQ(rig.reader.database().header().ArticleCount, 2671u);
  EXPECT_TRUE(rig.reader.lists().Titles.Empty());
  EXPECT_TRUE(rig.reader.lists().Keywords.Empty());
  EXPECT_EQ(rig.reader.CurrentPage(), "");
}

TEST(StartUp, SecondStartKeepsTheStyleSheetThatIsThere) {
  ReaderRig rig;
  rig.WriteDatabase();
  ASSERT_TRUE(ForceDirectories(rig.dir / "HTML/"));
  WriteFileBytes(rig.dir / "HTML/orrindex.css", "kept from the last run");
  EXPECT_TRUE(rig.reader.OpenDatabase(rig.dir.path()));
  EXPECT_EQ(ReadFileBytes(rig.dir / "HTML/orrindex.css"), "kept from the last run");
}

// Kept files stored under another spelling (by hand or by another program). On a case-insensitive
// file system such a file is the very file pages link to; the full clean-up compares names as the
// file system reports them, so it goes, and the start-up writes the system's own lower-case files.
// Both kinds of file system end alike.
TEST(StartUp, KeptFilesUnderAnotherSpellingAreReplacedByLowerCaseOnes) {
  ReaderRig rig;
  rig.WriteDatabase();
  ASSERT_TRUE(ForceDirectories(rig.dir / "HTML/"));
  WriteFileBytes(rig.dir / "HTML/ORRINDEX.CSS", "stale");
  WriteFileBytes(rig.dir / "HTML/Help.html", "stale");

  EXPECT_TRUE(rig.reader.OpenDatabase(rig.dir.path()));

  EXPECT_EQ(Listing(rig.dir / "HTML/"), (std::vector<std::string>{"help.html", "orrindex.css"}));
  EXPECT_EQ(ReadFileBytes(rig.dir / "HTML/orrindex.css"), SmallEncyclopedia().styleSheet);
  EXPECT_NE(ReadFileBytes(rig.dir / "HTML/help.html"), "stale");
}

// The database path is missing, or is a folder: the first message, the end, nothing else.
class MissingDatabase : public ::testing::TestWithParam<bool> {};

TEST_P(MissingDatabase, ShowsTheMissingMessageAndLeavesThePageFolderAsItIs) {
  ReaderRig rig;
  if (GetParam()) {
    ASSERT_TRUE(ForceDirectories(rig.dir / "Orrindex.orx/"));
  }
  ASSERT_TRUE(ForceDirectories(rig.dir / "HTML/"));
  WriteFileBytes(rig.dir / "HTML/1.htm", "earlier page");

  EXPECT_FALSE(rig.reader.OpenDatabase(rig.dir.path()));

  EXPECT_EQ(rig.host.messages,
            std::vector<std::string>{"Orrindex database file Orrindex.orx does not exists!"});
  EXPECT_EQ(rig.host.quitRequests, 1);
  EXPECT_TRUE(rig.browser.navigations.empty());
  EXPECT_FALSE(rig.reader.database().IsOpen());
  EXPECT_EQ(Listing(rig.dir / "HTML/"), std::vector<std::string>{"1.htm"});
}

INSTANTIATE_TEST_SUITE_P(FileOrFolder, MissingDatabase, ::testing::Values(false, true));

TEST(StartUp, MissingDatabaseStillCreatesThePageFolder) {
  ReaderRig rig;
  EXPECT_FALSE(rig.reader.OpenDatabase(rig.dir.path()));
  EXPECT_TRUE(DirectoryExists(rig.dir / "HTML/"));
  EXPECT_EQ(rig.host.messages.size(), 1u);
}

TEST(StartUp, DatabaseHeldExclusivelyGivesTheInitialisationMessageAfterTheCleanUp) {
  ReaderRig rig;
  rig.WriteDatabase();
  PutStalePages(rig.dir / "HTML/");
  FileStream holder(rig.dir / "Orrindex.orx", OpenMode::ReadExclusive);

  EXPECT_FALSE(rig.reader.OpenDatabase(rig.dir.path()));

  EXPECT_EQ(rig.host.messages, std::vector<std::string>{"Could not initializate Orrindex"});
  EXPECT_EQ(rig.host.quitRequests, 1);
  EXPECT_TRUE(rig.browser.navigations.empty());
  EXPECT_FALSE(fs::exists(rig.dir / "HTML/orrindex.css"));  // the style sheet step did not run
  EXPECT_TRUE(Listing(rig.dir / "HTML/").empty());          // the full clean-up had run
}

// --- The page folder of a read-only install --------------------------------------------------

TEST(Platform, IsWritableFolderAsksTheFileSystemAndLeavesNothing) {
  TempDir dir;
  EXPECT_TRUE(IsWritableFolder(dir.path()));
  EXPECT_TRUE(Listing(dir.path()).empty());
  WriteFileBytes(dir / "file", "");
  EXPECT_FALSE(IsWritableFolder(dir / "file"));
  EXPECT_FALSE(IsWritableFolder(dir / "missing"));
  EXPECT_FALSE(IsWritableFolder(""));
}

TEST(PageFolderChoice, WritableFolderBesideTheExecutableIsKept) {
  ReaderRig rig;
  TempDir cache;
  ScopedEnv x(kUserCacheVariable, cache.path());
  rig.WriteDatabase();
  EXPECT_TRUE(rig.reader.OpenDatabase(rig.dir.path()));
  EXPECT_EQ(rig.reader.PageFolder(), rig.dir / "HTML/");
  EXPECT_FALSE(fs::exists(cache / "vellumar"));
}

// "HTML" beside the executable cannot be a folder (a file has its name): this stands for an
// install the user cannot write to, and works also when the tests run as root.
TEST(PageFolderChoice, UnusableFolderBesideTheExecutableFallsBackToTheUserCache) {
  ReaderRig rig;
  TempDir cache;
  ScopedEnv x(kUserCacheVariable, cache.path());
  rig.WriteDatabase();
  WriteFileBytes(rig.dir / "HTML", "not a folder");
  const std::string perUser = cache / "vellumar/HTML/";
  PutStalePages(perUser);

  EXPECT_TRUE(rig.reader.OpenDatabase(rig.dir.path()));

  EXPECT_EQ(rig.reader.PageFolder(), perUser);
  EXPECT_TRUE(rig.host.messages.empty());
  EXPECT_EQ(Listing(perUser), (std::vector<std::string>{"help.html", "orrindex.css"}));
  EXPECT_EQ(rig.browser.navigations, std::vector<std::string>{perUser + "help.html"});
  EXPECT_EQ(ReadFileBytes(rig.dir / "HTML"), "not a folder");

  // The light clean-up before each article works on the same folder.
  rig.reader.ShowSubjects();
  EXPECT_TRUE(fs::exists(perUser + "2670.htm"));
  rig.reader.ShowTitles();
  EXPECT_EQ(Listing(perUser), (std::vector<std::string>{"2537.htm", "help.html", "orrindex.css"}));
}

}  // namespace
}  // namespace vellumar::test
