#include "pages/page_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "database/stream.h"
#include "pages/html_escape.h"
#include "tests/support/scoped_state.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

using test::ReadFileBytes;
using test::TempDir;

TEST(WritePageFile, CutsLinesAndEndsEachWithCrLf) {
  struct Case {
    std::string text;
    std::string file;
  };
  const Case cases[] = {
      {"", ""},
      {"a", "a\r\n"},
      {"a\rb", "a\r\nb\r\n"},
      {"a\nb", "a\r\nb\r\n"},
      {"a\r\nb", "a\r\nb\r\n"},
      {"a\n\rb", "a\r\n\r\nb\r\n"},  // LF then CR is two breaks
      {"a\r\rb", "a\r\n\r\nb\r\n"},
      {"a\r", "a\r\n"},  // a break at the very end adds no empty line
      {"a\r\n", "a\r\n"},
      {"a\n", "a\r\n"},
      {"\r", "\r\n"},
      {"\r\n\r\n", "\r\n\r\n"},
      {std::string("ab\0cd", 5), "ab\r\n"},  // NUL ends the text
      {std::string("\0cd", 3), ""},
      {"\xE9t\xE9\t<b>", "\xE9t\xE9\t<b>\r\n"},  // bytes as held, no conversion
  };
  TempDir dir;
  for (const Case& c : cases) {
    WritePageFile(dir / "page.html", c.text);
    EXPECT_EQ(ReadFileBytes(dir / "page.html"), c.file) << testing::PrintToString(c.text);
  }
}

TEST(WritePageFile, EmptiesAnExistingLongerFile) {
  TempDir dir;
  test::WriteFileBytes(dir / "search.html", std::string(1000, 'x'));
  WritePageFile(dir / "search.html", "short");
  EXPECT_EQ(ReadFileBytes(dir / "search.html"), "short\r\n");
}

TEST(WritePageFile, FailureNamesTheFileAndTheReason) {
  TempDir dir;
  const std::string path = dir / "missing/help.html";
  try {
    WritePageFile(path, "x");
    FAIL() << "no exception";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + path + "\". No such file or directory");
  }
}

TEST(WritePageFile, LockedFileIsNotTouched) {
  TempDir dir;
  test::WriteFileBytes(dir / "help.html", "old");
  {
    FileStream holder(dir / "help.html", OpenMode::ReadExclusive);
    EXPECT_THROW(WritePageFile(dir / "help.html", "new"), FileError);
  }
  // Read once the holder lets go: an exclusive holder on Windows keeps every reader out too.
  EXPECT_EQ(ReadFileBytes(dir / "help.html"), "old");
}

TEST(EscapeHtml, EscapesTheFiveMarkupBytesOnly) {
  EXPECT_EQ(EscapeHtml("a&b<c>d\"e'f \xE9\r"), "a&amp;b&lt;c&gt;d&quot;e&#39;f \xE9\r");
  EXPECT_EQ(EscapeHtml(""), "");
}

// A full disk part-way through a page: the failure names the file and the system's reason.
TEST(WritePageFile, AShortWriteFailsNamingTheFile) {
  TempDir dir;
  test::ScopedFileSizeLimit limit(1000);
  if (!limit.Enforced()) GTEST_SKIP() << "no per-process file size limit on this system";
  try {
    WritePageFile(dir / "search.html", std::string(5000, 'x'));
    FAIL() << "a page longer than the room left was written";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write file \"" + (dir / "search.html") + "\". File too large");
  }
}

}  // namespace
}  // namespace vellumar
