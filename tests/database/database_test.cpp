// The header, the derived block positions and the reads of offset-table entries and raw bytes.
#include "database/database.h"

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

using test::TempDir;
using test::WriteFileBytes;

// Bytes 0..219 unread, then the given header values (as many as given), then `tail`.
std::string FileWithHeader(std::vector<std::uint32_t> values, std::string tail = "") {
  std::string bytes(220, 'p');
  for (std::uint32_t v : values)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
  return bytes + tail;
}

Database FromBytes(std::string bytes) { return Database(std::make_unique<MemoryStream>(std::move(bytes))); }

TEST(Header, ReadsTheEightValuesInFileOrder) {
  Database db = FromBytes(FileWithHeader({1, 2, 3, 4, 5, 6, 7, 0xFFFFFFFF}));
  const Header& h = db.header();
  EXPECT_EQ(h.KeywordCount, 1u);
  EXPECT_EQ(h.ArticleCount, 2u);
  EXPECT_EQ(h.ImageCount, 3u);
  EXPECT_EQ(h.PostingsSize, 4u);
  EXPECT_EQ(h.ArticleDataSize, 5u);
  EXPECT_EQ(h.HeaderValue6, 6u);
  EXPECT_EQ(h.TitlesSize, 7u);
  EXPECT_EQ(h.KeywordsSize, 0xFFFFFFFFu);
}

TEST(Header, AFileEndingInsideTheHeaderLeavesTheMissingBytesZero) {
  // 230 bytes: two whole values, then the low half of ImageCount.
  std::string bytes = FileWithHeader({0x11223344, 0x55667788, 0xAABBCCDD});
  bytes.resize(230);
  const Header h = FromBytes(bytes).header();
  EXPECT_EQ(h.KeywordCount, 0x11223344u);
  EXPECT_EQ(h.ArticleCount, 0x55667788u);
  EXPECT_EQ(h.ImageCount, 0xCCDDu);
  EXPECT_EQ(h.PostingsSize, 0u);
  EXPECT_EQ(h.KeywordsSize, 0u);

  const Header h224 = FromBytes(FileWithHeader({7, 8}).substr(0, 224)).header();
  EXPECT_EQ(h224.KeywordCount, 7u);
  EXPECT_EQ(h224.ArticleCount, 0u);

  const Header none = FromBytes(std::string(100, 'x')).header();
  EXPECT_EQ(none.KeywordCount, 0u);
  EXPECT_EQ(none.TitlesSize, 0u);
}

TEST(BlockPositions, WorkedExample) {
  Header h;
  h.TitlesSize = 10;
  h.KeywordsSize = 6;
  h.PostingsSize = 8;
  h.KeywordCount = 2;
  h.ArticleCount = 3;
  h.ImageCount = 1;
  h.ArticleDataSize = 100;
  const BlockPositions p = BlockPositions::Derive(h);
  EXPECT_EQ(p.PostingsOffset, 268u);
  EXPECT_EQ(p.PostingIndexOffset, 276u);
  EXPECT_EQ(p.ArticleIndexOffset, 288u);
  EXPECT_EQ(p.ImageIndexOffset, 304u);
  EXPECT_EQ(p.ArticleDataOffset, 312u);
  EXPECT_EQ(p.ImageDataOffset, 412u);
}

TEST(BlockPositions, AllZeroHeaderOf252Bytes) {
  const BlockPositions p = FromBytes(std::string(252, '\0')).positions();
  EXPECT_EQ(p.PostingsOffset, 252u);
  EXPECT_EQ(p.PostingIndexOffset, 252u);
  EXPECT_EQ(p.ArticleIndexOffset, 256u);
  EXPECT_EQ(p.ImageIndexOffset, 260u);
  EXPECT_EQ(p.ArticleDataOffset, 264u);
  EXPECT_EQ(p.ImageDataOffset, 264u);
}

TEST(BlockPositions, SumsPastTwoToThe32WrapAround) {
  Header h;
  h.TitlesSize = 0xFFFFFFFF;  // 252 + 2^32 - 1 wraps to 251
  h.KeywordsSize = 0;
  h.PostingsSize = 0xFFFFFFF0;  // 251 - 16 wraps below 2^32
  h.KeywordCount = 0xFFFFFFFF;  // 4 * (count + 1) wraps to 0
  h.ArticleCount = 0x40000000;  // 4 * (count + 1) wraps to 4
  h.ImageCount = 0;
  h.ArticleDataSize = 0x80000000;
  const BlockPositions p = BlockPositions::Derive(h);
  EXPECT_EQ(p.PostingsOffset, 251u);
  EXPECT_EQ(p.PostingIndexOffset, 235u);
  EXPECT_EQ(p.ArticleIndexOffset, 235u);
  EXPECT_EQ(p.ImageIndexOffset, 239u);
  EXPECT_EQ(p.ArticleDataOffset, 243u);
  EXPECT_EQ(p.ImageDataOffset, 0x800000F3u);
}

TEST(Database, ReadEntryRangeSeeksToTheTableAndReadsTwoElements) {
  std::string bytes(300, '\0');
  PutU32(bytes, 280, 17);
  PutU32(bytes, 284, 42);
  PutU32(bytes, 288, 99);
  Database db = FromBytes(bytes);
  EXPECT_EQ(db.ReadEntryRange(276, 1).start, 17u);
  EXPECT_EQ(db.ReadEntryRange(276, 1).end, 42u);
  EXPECT_EQ(db.ReadEntryRange(276, 2).end, 99u);
  // 276 + 4 * (2^30 + 1) wraps to 280.
  EXPECT_EQ(db.ReadEntryRange(276, 0x40000001).start, 17u);
  // A table position past 2^31 is a negative file position: nothing is read.
  const EntryRange unreachable = db.ReadEntryRange(0x80000000u, 0);
  EXPECT_EQ(unreachable.start, 0u);
  EXPECT_EQ(unreachable.end, 0u);
  // An entry cut by the end of the file keeps the bytes that are there.
  const EntryRange cut = db.ReadEntryRange(296, 0);
  EXPECT_EQ(cut.start, 0u);
  EXPECT_EQ(cut.end, 0u);
}

TEST(Database, ReadBytesNeverClaimsMoreThanTheFileHolds) {
  Database db = FromBytes(std::string(252, '\0') + "hello");
  EXPECT_EQ(db.ReadBytes(252, 5), "hello");
  EXPECT_EQ(db.ReadBytes(254, 100), "llo");
  EXPECT_EQ(db.ReadBytes(254, 0x7FFFFFFFFFFF), "llo");
  EXPECT_EQ(db.ReadBytes(252, 0), "");
  EXPECT_EQ(db.ReadBytes(252, -3), "");
  EXPECT_EQ(db.ReadBytes(0x90000000u, 3), "");
  EXPECT_EQ(db.ReadBytes(5000, 3), "");
}

TEST(Database, OpenReadsTheHeaderOfAFileOnDisk) {
  TempDir dir;
  WriteFileBytes(dir / "Orrindex.orx", test::SmallEncyclopedia().Bytes());
  Database db;
  EXPECT_FALSE(db.IsOpen());
  db.Open(dir / "Orrindex.orx");
  EXPECT_TRUE(db.IsOpen());
  EXPECT_EQ(db.header().ArticleCount, 2671u);
  EXPECT_EQ(db.header().ImageCount, 3u);
}

TEST(Database, OpeningAMissingOrLockedFileNamesTheFile) {
  TempDir dir;
  Database db;
  try {
    db.Open(dir / "Orrindex.orx");
    FAIL();
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(dir / "Orrindex.orx"), std::string::npos) << e.what();
  }
  WriteFileBytes(dir / "Orrindex.orx", std::string(252, '\0'));
  {
    FileStream holder(dir / "Orrindex.orx", OpenMode::ReadExclusive);
    EXPECT_THROW(db.Open(dir / "Orrindex.orx"), FileError);
  }
  db.Open(dir / "Orrindex.orx");
  // Others may read the database while the reader holds it.
  FileStream other(dir / "Orrindex.orx", OpenMode::ReadShared);
}

}  // namespace
}  // namespace vellumar
