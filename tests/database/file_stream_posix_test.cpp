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

}  // namespace
}  // namespace vellumar
