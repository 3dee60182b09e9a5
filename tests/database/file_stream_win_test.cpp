// FileStream on Windows: the share modes as other programs meet them (handles opened straight with
// CreateFileW, not through FileStream), and names that cannot cross to the wide API.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "database/stream.h"
#include "database/windows_text.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

// A handle another program holds with the given sharing.
class ForeignHandle {
 public:
  ForeignHandle(const std::string& path, DWORD access, DWORD share)
      : handle_(CreateFileW(WideFromUtf8(path).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~ForeignHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

std::string OpenFailure(const std::string& path, OpenMode mode) {
  try {
    FileStream f(path, mode);
  } catch (const FileError& e) {
    return e.what();
  }
  return "opened";
}

TEST(FileStreamWindows, ShareModesAgainstAnotherProgramsHandles) {
  test::TempDir dir;
  const std::string path = dir / "db";
  test::WriteFileBytes(path, "data");
  const std::string inUse = "Cannot open file \"" + path + "\". The file is in use by another process";
  {
    ForeignHandle writer(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.Valid());
    EXPECT_EQ(OpenFailure(path, OpenMode::ReadShared), "opened");  // others may read and write meanwhile
    EXPECT_EQ(OpenFailure(path, OpenMode::ReadExclusive), inUse);
    EXPECT_EQ(OpenFailure(path, OpenMode::Create),
              "Cannot create file \"" + path + "\". The file is in use by another process");
  }
  {
    ForeignHandle exclusive(path, GENERIC_READ, 0);
    ASSERT_TRUE(exclusive.Valid());
    EXPECT_EQ(OpenFailure(path, OpenMode::ReadShared), inUse);
  }
  {
    FileStream shared(path, OpenMode::ReadShared);
    EXPECT_TRUE(
        ForeignHandle(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE).Valid());
    EXPECT_FALSE(ForeignHandle(path, GENERIC_READ, 0).Valid());  // an exclusive opener is refused
  }
  {
    FileStream exclusive(path, OpenMode::ReadExclusive);
    EXPECT_FALSE(ForeignHandle(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE).Valid());
  }
  EXPECT_EQ(test::ReadFileBytes(path), "data");
}

TEST(FileStreamWindows, ANameThatIsNotUtf8IsRefusedWithItsName) {
  test::TempDir dir;
  const std::string bad = dir / "bad\xFF.htm";
  const std::string reason = OpenFailure(bad, OpenMode::Create);
  EXPECT_EQ(reason.rfind("Cannot create file \"" + bad + "\". ", 0), 0u) << reason;
  EXPECT_FALSE(FileExists(bad));
}

}  // namespace
}  // namespace vellumar
