// The shell's platform seam on POSIX: the executable's path from /proc/self/exe (through symbolic
// links), the XDG cache folder, and folders the user may not write to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/shell/platform.h"
#include "database/identity.h"
#include "database/stream.h"
#include "tests/shell/shell_test_support.h"

namespace vellumar::test {
namespace {

namespace fs = std::filesystem;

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

// A database named on the command line, relative to the working directory, opens in a page folder of
// its own under the cache folder; a file that cannot be used is named with the reason, and the
// database beside the program opens as without one.
TEST(StartUp, ADatabaseOnTheCommandLineOpensInItsOwnPageFolder) {
  TempDir dir;
  const std::string base = fs::canonical(dir.path()).string() + "/";
  const std::string app = base + "app/";
  ASSERT_TRUE(ForceDirectories(app));
  ASSERT_TRUE(ForceDirectories(base + "work/"));
  fs::copy_file(SHELL_START_PROBE, app + "reader");
  WriteFileBytes(app + "Orrindex.orx", SmallEncyclopedia().Bytes());
  Fixture other = SmallEncyclopedia();
  other.articles[3] = "<html><body><h1>Other</h1></body></html>";
  WriteFileBytes(base + "work/other.orx", other.Bytes());
  const std::string identity = DatabaseIdentity(base + "work/other.orx");
  const std::string run = "cd " + base + "work && XDG_CACHE_HOME=" + base + "cache/ " + app + "reader ";
  const std::string pages = base + "cache/vellumar/pages/" + identity + "/";

  EXPECT_EQ(RunCommand(run + "other.orx"), "navigate " + pages + "help.html\nstarted 1\ndatabase " + base +
                                               "work/other.orx\npages " + pages + "\n");
  EXPECT_TRUE(fs::exists(pages + "orrindex.css"));
  EXPECT_FALSE(fs::exists(app + "HTML")) << "the folder beside the program is not the given database's";

  WriteFileBytes(base + "work/notes.orx", "not a database at all");
  EXPECT_EQ(RunCommand(run + "notes.orx"),
            "message Cannot open the database \"" + base +
                "work/notes.orx\": it is too short to be a database (21 bytes).\nnavigate " + app +
                "HTML/help.html\nstarted 1\ndatabase " + app + "Orrindex.orx\npages " + app + "HTML/\n");
}

TEST(Platform, ExecutableFolderIsAbsoluteAndHoldsTheRunningProgram) {
  const std::string folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(fs::exists(folder + "shell_tests"));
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
