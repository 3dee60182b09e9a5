// FileStream on POSIX: what the advisory locks and the replace-on-create leave visible.
#include <gtest/gtest.h>

#include <filesystem>

#include "database/stream.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

namespace fs = std::filesystem;

// Create replaces a file that has data by a new one (see file_stream_posix.cpp); the new one keeps
// exactly the old permissions, whatever the umask.
TEST(FileStreamPosix, CreateKeepsThePermissionsOfTheFileItEmpties) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "f", "old contents");
  fs::permissions(dir / "f", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  { FileStream f(dir / "f", OpenMode::Create); }
  EXPECT_EQ(fs::status(dir / "f").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// DeleteFile removes a symbolic link itself, whatever it points to (a read-only file, nothing);
// what it points to stays.
TEST(FileStreamPosix, DeleteFileRemovesTheLinkNotWhatItPointsTo) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "read-only", "kept");
  fs::permissions(dir / "read-only", fs::perms::owner_read);
  fs::create_symlink(dir / "read-only", dir / "link");
  fs::create_symlink(dir / "missing", dir / "dangling");
  EXPECT_TRUE(DeleteFile(dir / "link"));
  EXPECT_TRUE(DeleteFile(dir / "dangling"));
  EXPECT_FALSE(fs::is_symlink(dir / "link"));
  EXPECT_FALSE(fs::is_symlink(dir / "dangling"));
  EXPECT_TRUE(FileExists(dir / "read-only"));
}

}  // namespace
}  // namespace vellumar
