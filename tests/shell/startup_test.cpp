#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/shell/platform.h"
#include "database/stream.h"
#include "tests/shell/shell_test_support.h"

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

// --- The executable's own folder -------------------------------------------------------------

std::string RunCommand(const std::string& command) {
  std::string output;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) output += buffer.data();
  return output;
}

// The probe copied alone into a folder, started through a symbolic link from another working
// directory, finds the database and page folder beside its real self.
TEST(StartUp, FindsTheFolderBesideTheExecutableNotTheWorkingDirectory) {
  TempDir dir;
  const std::string base = fs::canonical(dir.path()).string() + "/";
  const std::string app = base + "app/";
  ASSERT_TRUE(ForceDirectories(app));
  ASSERT_TRUE(ForceDirectories(base + "bin/"));
  ASSERT_TRUE(ForceDirectories(base + "elsewhere/"));
  fs::copy_file(SHELL_START_PROBE, app + "reader");
  fs::create_symlink(app + "reader", base + "bin/reader");
  const std::string command = "cd " + base + "elsewhere && " + base + "bin/reader";

  EXPECT_EQ(RunCommand(command),
            "message Orrindex database file Orrindex.orx does not exists!\nquit\nstarted 0\n"
            "database " +
                app + "Orrindex.orx\npages " + app + "HTML/\n");

  WriteFileBytes(app + "Orrindex.orx", SmallEncyclopedia().Bytes());
  EXPECT_EQ(RunCommand(command), "navigate " + app + "HTML/help.html\nstarted 1\ndatabase " + app +
                                     "Orrindex.orx\npages " + app + "HTML/\n");
  EXPECT_TRUE(fs::exists(app + "HTML/orrindex.css"));
  EXPECT_FALSE(fs::exists(base + "elsewhere/HTML"));
}

TEST(Platform, ExecutableFolderIsAbsoluteAndHoldsTheRunningProgram) {
  const std::string folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(fs::exists(folder + "shell_startup_test"));
}

// --- The page folder of a read-only install --------------------------------------------------

struct CacheCase {
  std::optional<std::string> xdg;   // "@" stands for a fresh absolute folder
  std::optional<std::string> home;  // "@" likewise
  std::string expected;             // "@xdg/" or "@home/" prefix replaced
};

TEST(Platform, UserCacheFolderFollowsXdgThenHome) {
  TempDir xdg, home;
  const std::vector<CacheCase> cases = {
      {"@", "@", "@xdg"},
      {std::nullopt, "@", "@home.cache/"},
      {"", "@", "@home.cache/"},
      {"relative/cache", "@", "@home.cache/"},
  };
  auto fill = [&](const std::optional<std::string>& v,
                  const std::string& path) -> std::optional<std::string> {
    if (v && *v == "@") return path.substr(0, path.size() - 1);  // without the trailing slash
    return v;
  };
  for (const auto& c : cases) {
    ScopedEnv x("XDG_CACHE_HOME", fill(c.xdg, xdg.path()));
    ScopedEnv h("HOME", fill(c.home, home.path()));
    std::string expected = c.expected;
    if (expected.rfind("@xdg", 0) == 0) expected = xdg.path() + expected.substr(4);
    if (expected.rfind("@home", 0) == 0) expected = home.path() + expected.substr(5);
    EXPECT_EQ(UserCacheFolder(), expected) << "XDG_CACHE_HOME=" << c.xdg.value_or("(unset)");
  }
}

TEST(PageFolderChoice, WritableFolderBesideTheExecutableIsKept) {
  ReaderRig rig;
  TempDir cache;
  ScopedEnv x("XDG_CACHE_HOME", cache.path());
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
  ScopedEnv x("XDG_CACHE_HOME", cache.path());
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

TEST(PageFolderChoice, WithoutXdgCacheHomeTheFallbackLiesInHome) {
  ReaderRig rig;
  TempDir home;
  ScopedEnv x("XDG_CACHE_HOME", std::nullopt);
  ScopedEnv h("HOME", home.path());
  WriteFileBytes(rig.dir / "HTML", "not a folder");
  EXPECT_EQ(ChoosePageFolder(rig.dir.path()), home / ".cache/vellumar/HTML/");
  EXPECT_TRUE(DirectoryExists(home / ".cache/vellumar/HTML/"));
}

TEST(PageFolderChoice, ReadOnlyProgramFolderFallsBackToTheUserCache) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir install, cache;
  ScopedEnv x("XDG_CACHE_HOME", cache.path());
  ASSERT_EQ(chmod(install.path().c_str(), 0555), 0);
  EXPECT_EQ(ChoosePageFolder(install.path()), cache / "vellumar/HTML/");
  EXPECT_FALSE(fs::exists(install / "HTML"));
  chmod(install.path().c_str(), 0755);
}

}  // namespace
}  // namespace vellumar::test
