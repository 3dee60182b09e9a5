// A database's identity follows every byte of the file and nothing else.
#include "database/identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "database/file_version.h"
#include "database/stream.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

namespace vellumar::test {
namespace {

namespace fs = std::filesystem;

// Known answers of XXH64 with seed 0, around the stripe and tail boundaries.
TEST(ContentHash, IsXxh64) {
  std::string long_text;
  for (int i = 0; i < 300; ++i)
    for (int b = 0; b < 256; ++b) long_text += static_cast<char>(b);
  long_text += 'q';
  const struct {
    std::string bytes;
    std::uint64_t hash;
  } cases[] = {
      {"", 0xef46db3751d8e999ull},        {"a", 0xd24ec4f1a98c6e5bull},
      {"abc", 0x44bc2cf5ad770999ull},     {"0123456789abcdef0123456789abcdefxyz1234", 0xa8a0a07bc8f7ec8dull},
      {long_text, 0xb0758b096adf76d8ull},
  };
  for (const auto& c : cases) EXPECT_EQ(ContentHash(c.bytes), c.hash) << c.bytes.size() << " bytes";
}

// Rewrites one byte of the file in place and puts its modification time back, as a crafted copy
// of the same size and date would look.
void FlipByte(const std::string& path, std::size_t at) {
  const auto time = fs::last_write_time(path);
  std::string bytes = ReadFileBytes(path);
  bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
  WriteFileBytes(path, bytes);
  fs::last_write_time(path, time);
}

TEST(DatabaseIdentity, ChangesWithAnyByteOfTheFile) {
  TempDir dir;
  const std::string path = dir / "db.orx";
  const std::string bytes = SmallEncyclopedia().Bytes();
  WriteFileBytes(path, bytes);
  const std::string original = DatabaseIdentity(path);
  EXPECT_EQ(DatabaseIdentity(path), original) << "same bytes, same identity";
  WriteFileBytes(dir / "copy.orx", bytes);
  EXPECT_EQ(DatabaseIdentity(dir / "copy.orx"), original) << "a copy is the same database";

  // The header, the titles, the tables, an article's stored stream and the last image byte: the
  // header and tables alone once named the index, so two databases differing in their articles
  // shared one.
  for (const std::size_t at : {std::size_t{3}, std::size_t{260}, bytes.size() / 2, bytes.size() - 1}) {
    WriteFileBytes(path, bytes);
    FlipByte(path, at);
    EXPECT_NE(DatabaseIdentity(path), original) << "byte " << at;
  }
  WriteFileBytes(path, bytes + '\0');
  EXPECT_NE(DatabaseIdentity(path), original) << "one byte longer";
}

TEST(DatabaseIdentity, AnUnreadableFileThrowsNamingIt) {
  TempDir dir;
  try {
    DatabaseIdentity(dir / "none.orx");
    FAIL() << "no exception";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("none.orx"), std::string::npos) << e.what();
  }
}

// The cache is used for the file version it names and for no other.
TEST(DatabaseIdentity, TheCacheAnswersOnlyForTheVersionItWasWrittenFor) {
  TempDir dir;
  const std::string path = dir / "db.orx";
  WriteFileBytes(path, SmallEncyclopedia().Bytes());
  const std::string computed = DatabaseIdentity(path);
  const std::string cache = dir / "cache";
  fs::create_directories(cache);
  char name[32];
  std::snprintf(name, sizeof name, "identity-%016llx", static_cast<unsigned long long>(ContentHash(path)));
  const std::string kept = "0123456789abcdef-1";
  WriteFileBytes(cache + "/" + name, path + "\n" + ReadFileVersion(path).key + "\n" + kept + "\n");
  EXPECT_EQ(DatabaseIdentity(path, cache), kept) << "a kept identity spares reading the file";

  FlipByte(path, 300);
  const std::string changed = DatabaseIdentity(path, cache);
  EXPECT_NE(changed, kept) << "the file's version changed";
  EXPECT_NE(changed, computed);
  // A cache file of another path is not taken either.
  WriteFileBytes(cache + "/" + name, dir / "other.orx\n" + ReadFileVersion(path).key + "\n" + kept + "\n");
  EXPECT_EQ(DatabaseIdentity(path, cache), changed);
}

}  // namespace
}  // namespace vellumar::test
