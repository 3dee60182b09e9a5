// The shell's platform seam on Windows: the executable's path from the loader (whatever the working
// folder), %LOCALAPPDATA% as the per-user folder, and folders the user may not write to.
// clang-format off
#include <windows.h>  // first: the other system headers rely on its types
// clang-format on
#include <gtest/gtest.h>
#include <sddl.h>

#include <algorithm>
#include <filesystem>

#include "app/shell/address.h"
#include "app/shell/platform.h"
#include "database/stream.h"
#include "database/windows_text.h"
#include "tests/shell/shell_test_support.h"
#include "tests/tools/run_process.h"

namespace vellumar::test {
namespace {

namespace fs = std::filesystem;

std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string WithoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// The probe copied alone into a folder and started from another working folder finds the database
// and page folder beside itself, in the loader's spelling of its path.
TEST(StartUp, FindsTheFolderBesideTheExecutableNotTheWorkingDirectory) {
  TempDir dir;
  const std::string base = Backslashed(dir.path());
  const std::string app = base + "app\\";
  ASSERT_TRUE(ForceDirectories(app));
  ASSERT_TRUE(ForceDirectories(base + "elsewhere\\"));
  fs::copy_file(ExecutableFolder() + SHELL_START_PROBE, app + "reader.exe");
  ScopedWorkingFolder elsewhere(base + "elsewhere");

  EXPECT_EQ(WithoutCarriageReturns(RunProcess(app + "reader.exe", {}, dir.path()).out),
            "message Orrindex database file Orrindex.orx does not exists!\nquit\nstarted 0\n"
            "database " +
                app + "Orrindex.orx\npages " + app + "HTML/\n");

  WriteFileBytes(app + "Orrindex.orx", SmallEncyclopedia().Bytes());
  EXPECT_EQ(WithoutCarriageReturns(RunProcess(app + "reader.exe", {}, dir.path()).out),
            "navigate " + app + "HTML/help.html\nstarted 1\ndatabase " + app + "Orrindex.orx\npages " + app +
                "HTML/\n");
  EXPECT_TRUE(fs::exists(app + "HTML/orrindex.css"));
  EXPECT_FALSE(fs::exists(base + "elsewhere/HTML"));
}

TEST(Platform, ExecutableFolderIsADrivePathAndHoldsTheRunningProgram) {
  const std::string folder = ExecutableFolder();
  ASSERT_GE(folder.size(), 3u);
  EXPECT_EQ(folder.substr(1, 2), ":\\");
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_TRUE(FileExists(folder + "shell_tests.exe"));
}

struct CacheCase {
  std::optional<std::string> localAppData;  // "@" stands for a fresh absolute folder
  std::string expected;                     // "@" likewise
};

TEST(Platform, UserCacheFolderIsAnAbsoluteLocalAppData) {
  TempDir local;
  const std::string folder = Backslashed(local.path().substr(0, local.path().size() - 1));
  const std::vector<CacheCase> cases = {
      {"@", "@\\"}, {"@\\", "@\\"},          {std::nullopt, ""},
      {"", ""},     {"relative\\cache", ""}, {"\\\\server\\share\\cache", "\\\\server\\share\\cache\\"},
  };
  auto fill = [&](const std::string& v) { return v.rfind('@', 0) == 0 ? folder + v.substr(1) : v; };
  for (const auto& c : cases) {
    ScopedEnv variable("LOCALAPPDATA", c.localAppData ? std::optional(fill(*c.localAppData)) : std::nullopt);
    EXPECT_EQ(UserCacheFolder(), fill(c.expected)) << "LOCALAPPDATA=" << c.localAppData.value_or("(unset)");
  }
}

// A drive must not become the URL's host: the path of a file URL starts at a slash before it.
TEST(Platform, FileUrlPathsKeepTheDriveInThePath) {
  const struct {
    const char* local;
    const char* urlPath;
    const char* back;  // the local path the decoded URL path gives
  } cases[] = {
      {"C:\\Users\\a b\\x.orx", "/C:/Users/a%20b/x.orx", "C:/Users/a b/x.orx"},
      {"d:/mixed\\sep%.orx", "/d:/mixed/sep%25.orx", "d:/mixed/sep%.orx"},
      {"\\\\server\\share\\x.orx", "//server/share/x.orx", "//server/share/x.orx"},
      {"1:\\x", "1%3A/x", "1:/x"},  // not a drive
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileUrlPathFromLocalPath(c.local), c.urlPath) << c.local;
    EXPECT_EQ(LocalPathFromFileUrlPath(PercentDecode(c.urlPath)), c.back) << c.local;
  }
}

TEST(PageFolderChoice, UnusableFolderBesideTheExecutableFallsBackToLocalAppData) {
  ReaderRig rig;
  TempDir local;
  ScopedEnv variable("LOCALAPPDATA", Backslashed(local.path()));
  WriteFileBytes(rig.dir / "HTML", "not a folder");
  EXPECT_EQ(ChoosePageFolder(rig.dir.path()), Backslashed(local.path()) + "vellumar/HTML/");
  EXPECT_TRUE(DirectoryExists(local / "vellumar/HTML/"));
}

// A program folder whose access list refuses new files, as Program Files does for a user.
TEST(PageFolderChoice, ReadOnlyProgramFolderFallsBackToTheUserCache) {
  TempDir dir, cache;
  const std::wstring install = WideFromUtf8(dir / "install");
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(D;;0x6;;;WD)(A;;FA;;;WD)",
                                                                   SDDL_REVISION_1, &descriptor, nullptr));
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
  const BOOL created = CreateDirectoryW(install.c_str(), &attributes);
  LocalFree(descriptor);
  ASSERT_TRUE(created);
  // The same question asked without the code under test: a system that lets the file be created
  // anyway (wine keeps no access lists) cannot show this case.
  const std::wstring trial = install + L"\\trial";
  const HANDLE file = CreateFileW(trial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    DeleteFileW(trial.c_str());
    GTEST_SKIP() << "this system does not enforce folder access lists";
  }
  ScopedEnv variable("LOCALAPPDATA", Backslashed(cache.path()));
  EXPECT_FALSE(IsWritableFolder(dir / "install"));
  EXPECT_EQ(ChoosePageFolder(dir / "install/"), Backslashed(cache.path()) + "vellumar/HTML/");
}

}  // namespace
}  // namespace vellumar::test
