/*
 * Checks the streams and file helpers the database code reads and writes through: MemoryStream's
 * positioning rules, FileStream's open modes, sharing and error messages, and the FileExists,
 * DirectoryExists, ForceDirectories and DeleteFile helpers. Each test works in its own TempDir,
 * seeds files with WriteFileBytes and checks them with ReadFileBytes, so the bytes on disk are
 * compared apart from the stream under test. Handles are opened in nested scopes, so the order in
 * which they open and close decides which later opens are refused.
 */
#include "database/stream.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scoped_state.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_platform.h"

namespace vellumar {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Reads up to count bytes and trims the buffer to what Read returned, so a short read shows as a
// shorter string: with 2 bytes left, a count of 10 gives a 2-character result.
std::string ReadAll(Stream& s, std::size_t count) {
  std::string out(count, '\0');
  out.resize(s.Read(out.data(), count));
  return out;
}

TEST(MemoryStream, ReadsAreShortAtTheEnd) {
  MemoryStream s("abcdef");
  // From position 4 of 6 bytes only 2 remain, so a read of 10 gives "ef" and leaves the position
  // at the size, where a further read gives nothing.
  s.Seek(4);
  EXPECT_EQ(ReadAll(s, 10), "ef");
  EXPECT_EQ(s.Position(), 6);
  EXPECT_EQ(ReadAll(s, 10), "");
}

TEST(MemoryStream, NegativePositionReadsAndWritesNothingUntilTheNextSeek) {
  MemoryStream s("abc");
  // A negative position is kept, not clamped: reads and writes both do nothing and the content
  // stays "abc" until a seek back into range.
  s.Seek(-1);
  EXPECT_EQ(ReadAll(s, 3), "");
  EXPECT_EQ(s.Write("x", 1), 0u);
  EXPECT_EQ(s.Bytes(), "abc");
  s.Seek(1);
  EXPECT_EQ(ReadAll(s, 3), "bc");
}

TEST(MemoryStream, WritingPastTheEndFillsTheGapWithZeros) {
  MemoryStream s("ab");
  // Seeking 2 past the end of "ab" and writing 1 byte grows the stream to 5 bytes, with the gap at
  // offsets 2 and 3 filled by zeros.
  s.Seek(4);
  EXPECT_EQ(s.Write("z", 1), 1u);
  EXPECT_EQ(s.Bytes(), std::string("ab\0\0z", 5));
}

TEST(FileStream, CreateEmptiesAnExistingFile) {
  TempDir dir;
  WriteFileBytes(dir / "f", "old contents");
  {
    FileStream f(dir / "f", OpenMode::Create);
    EXPECT_EQ(f.Size(), 0);
    // The emptied file is held as exclusively as a new one.
    EXPECT_THROW(FileStream(dir / "f", OpenMode::ReadShared), FileError);
    EXPECT_EQ(f.Write("new", 3), 3u);
  }
  EXPECT_EQ(ReadFileBytes(dir / "f"), "new");
}

TEST(FileStream, CreateNewNeverOpensAnExistingFile) {
  TempDir dir;
  WriteFileBytes(dir / "f", "someone's file");
  try {
    // CreateNew must fail on an existing file and leave its contents as they were, where Create
    // would empty it.
    FileStream::CreateNew(dir / "f");
    FAIL() << "opened an existing file";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + (dir / "f") + "\". File exists");
  }
  EXPECT_EQ(ReadFileBytes(dir / "f"), "someone's file");

  FileStream fresh = FileStream::CreateNew(dir / "g");
  EXPECT_EQ(fresh.Write("new", 3), 3u);
  EXPECT_THROW(FileStream(dir / "g", OpenMode::ReadShared), FileError);  // shared with nobody
}

TEST(FileStream, ReadsAtAbsolutePositionsAndShortAtTheEnd) {
  TempDir dir;
  WriteFileBytes(dir / "f", "0123456789");
  FileStream f(dir / "f", OpenMode::ReadShared);
  EXPECT_EQ(f.Size(), 10);
  f.Seek(7);
  EXPECT_EQ(ReadAll(f, 5), "789");
  f.Seek(2);
  EXPECT_EQ(ReadAll(f, 2), "23");
  EXPECT_EQ(ReadAll(f, 2), "45");
  // Seeking before the start or past the size is accepted, but reads there return nothing.
  f.Seek(-5);
  EXPECT_EQ(ReadAll(f, 2), "");
  f.Seek(20);
  EXPECT_EQ(ReadAll(f, 2), "");
}

TEST(FileStream, FailuresNameTheFileAndTheReason) {
  TempDir dir;
  const std::string missing = dir / "no-such-file";
  try {
    FileStream f(missing, OpenMode::ReadShared);
    FAIL() << "opened a missing file";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + missing + "\". No such file or directory");
  }
  const std::string inMissingFolder = dir / "no-folder/f.htm";
  try {
    FileStream f(inMissingFolder, OpenMode::Create);
    FAIL() << "created a file in a missing folder";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create file \"" + inMissingFolder + "\". No such file or directory");
  }
  // A folder reads the same on both systems (Windows itself only says access is denied).
  const std::string folder = dir / "folder";
  // The folder is made so that both modes can be tried on a directory; open and create differ only
  // in the verb of the message.
  ASSERT_TRUE(ForceDirectories(folder));
  for (const auto& [mode, verb] :
       {std::pair{OpenMode::ReadShared, "open"}, std::pair{OpenMode::Create, "create"}}) {
    try {
      FileStream f(folder, mode);
      FAIL() << "opened a folder";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("Cannot ") + verb + " file \"" + folder + "\". Is a directory");
    }
  }
}

// A file system that runs out of room part-way: the write fails naming the file and the reason, and
// what fit stays in the file.
TEST(FileStream, AShortWriteIsAFailureNamingTheFileAndTheReason) {
  TempDir dir;
  const std::string path = dir / "page.htm";
  const std::string bytes(100000, 'x');
  // The file is opened before the limit is set, so only the write meets the limit, not the create.
  FileStream file(path, OpenMode::Create);
  {
    test::ScopedFileSizeLimit limit(4096);
    // Where the limit cannot be set, the test is skipped instead of passing without checking
    // anything.
    if (!limit.Enforced()) GTEST_SKIP() << "no per-process file size limit on this system";
    try {
      file.Write(bytes.data(), bytes.size());
      FAIL() << "a write past the limit succeeded";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot write file \"" + path + "\". File too large");
    }
  }
  // With a limit of 4096, exactly the first 4096 of the 100000 bytes reached the file before the
  // failure.
  EXPECT_EQ(ReadFileBytes(path), bytes.substr(0, 4096));
  // Within the limit nothing is refused.
  FileStream small(dir / "small.htm", OpenMode::Create);
  // A write that reaches the limit exactly, 4096 bytes, must still succeed in full.
  test::ScopedFileSizeLimit limit(4096);
  EXPECT_EQ(small.Write(bytes.data(), 4096), 4096u);
}

TEST(FileStream, SharedReadersCoexist) {
  TempDir dir;
  WriteFileBytes(dir / "db", "data");
  // Two ReadShared handles on one file both open, and the second still reads from the start.
  FileStream a(dir / "db", OpenMode::ReadShared);
  FileStream b(dir / "db", OpenMode::ReadShared);
  EXPECT_EQ(ReadAll(b, 4), "data");
}

TEST(FileStream, ExclusiveOpensRefuseWhileAnotherHandleIsOpen) {
  TempDir dir;
  WriteFileBytes(dir / "f", "keep me");
  {
    FileStream shared(dir / "f", OpenMode::ReadShared);
    EXPECT_THROW(FileStream(dir / "f", OpenMode::ReadExclusive), FileError);
    try {
      // Create is refused while a shared handle is open, and the message says the file is in use.
      FileStream(dir / "f", OpenMode::Create);
      FAIL() << "created a file that is open";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFileBytes(dir / "f"), "keep me");  // the refused create emptied nothing
  }
  {
    // Once the shared handle has closed, ReadExclusive succeeds and then shuts out shared readers
    // in turn.
    FileStream exclusive(dir / "f", OpenMode::ReadExclusive);
    EXPECT_THROW(FileStream(dir / "f", OpenMode::ReadShared), FileError);
  }
  FileStream again(dir / "f", OpenMode::Create);  // every handle is closed now
}

TEST(FileHelpers, FileExistsIsFalseForAFolder) {
  TempDir dir;
  WriteFileBytes(dir / "f", "");
  EXPECT_TRUE(FileExists(dir / "f"));
  EXPECT_FALSE(FileExists(dir.path()));
  EXPECT_FALSE(FileExists(dir / "missing"));
  EXPECT_TRUE(DirectoryExists(dir.path()));
  EXPECT_FALSE(DirectoryExists(dir / "f"));
}

TEST(FileHelpers, ForceDirectoriesCreatesEveryMissingLevel) {
  TempDir dir;
  // The trailing slash is accepted, and a second call on a path that already exists still reports
  // success.
  EXPECT_TRUE(ForceDirectories(dir / "a/b/c/"));
  EXPECT_TRUE(DirectoryExists(dir / "a/b/c"));
  EXPECT_TRUE(ForceDirectories(dir / "a/b/c/"));  // already there
  WriteFileBytes(dir / "file", "");
  // A path whose parent is a regular file cannot be made, so the result is false.
  EXPECT_FALSE(ForceDirectories(dir / "file/sub/"));
}

TEST(FileHelpers, DeleteFileRemovesOnlyUnprotectedUnlockedFiles) {
  TempDir dir;
  WriteFileBytes(dir / "plain", "");
  EXPECT_TRUE(DeleteFile(dir / "plain"));
  EXPECT_FALSE(FileExists(dir / "plain"));
  EXPECT_FALSE(DeleteFile(dir / "plain"));  // gone already

  std::filesystem::create_directory(dir / "folder");
  EXPECT_FALSE(DeleteFile(dir / "folder"));
  EXPECT_TRUE(DirectoryExists(dir / "folder"));

  WriteFileBytes(dir / "read-only", "");
  test::SetReadOnly(dir / "read-only", true);
  EXPECT_FALSE(DeleteFile(dir / "read-only"));
  EXPECT_TRUE(FileExists(dir / "read-only"));

  WriteFileBytes(dir / "locked", "");
  {
    // While a FileStream holds the file open, DeleteFile refuses it; once the scope closes the
    // handle, the same call succeeds.
    FileStream holder(dir / "locked", OpenMode::ReadShared);
    EXPECT_FALSE(DeleteFile(dir / "locked"));
    EXPECT_TRUE(FileExists(dir / "locked"));
  }
  EXPECT_TRUE(DeleteFile(dir / "locked"));
}

}  // namespace
}  // namespace vellumar
