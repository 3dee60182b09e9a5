// The format (header, derived block positions, little-endian values), the reads of offset-table
// entries and raw bytes, and the entry accessors the rest of the program reads the file through.
#include "database/database.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <filesystem>

#include "database/database_writer.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

using test::TempDir;
using test::WriteFileBytes;

// Bytes before the header unread, then the given header values (as many as given), then `tail`.
std::string FileWithHeader(std::vector<std::uint32_t> values, std::string tail = "") {
  std::string bytes(kHeaderPosition, 'p');
  for (std::uint32_t v : values) AppendU32(bytes, v);
  return bytes + tail;
}

TEST(Header, ReadsTheEightValuesInFileOrder) {
  Database db = test::InMemory(FileWithHeader({1, 2, 3, 4, 5, 6, 7, 0xFFFFFFFF}));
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
  const Header h = test::InMemory(bytes).header();
  EXPECT_EQ(h.KeywordCount, 0x11223344u);
  EXPECT_EQ(h.ArticleCount, 0x55667788u);
  EXPECT_EQ(h.ImageCount, 0xCCDDu);
  EXPECT_EQ(h.PostingsSize, 0u);
  EXPECT_EQ(h.KeywordsSize, 0u);

  const Header h224 = test::InMemory(FileWithHeader({7, 8}).substr(0, 224)).header();
  EXPECT_EQ(h224.KeywordCount, 7u);
  EXPECT_EQ(h224.ArticleCount, 0u);

  const Header none = test::InMemory(std::string(100, 'x')).header();
  EXPECT_EQ(none.KeywordCount, 0u);
  EXPECT_EQ(none.TitlesSize, 0u);
}

// Header values in file order: KeywordCount, ArticleCount, ImageCount, PostingsSize, ArticleDataSize,
// HeaderValue6, TitlesSize, KeywordsSize; then the six positions Derive gives.
struct PositionsCase {
  const char* label;
  std::array<std::uint32_t, 8> header;
  std::array<std::uint32_t, 6> positions;
};

void PrintTo(const PositionsCase& c, std::ostream* os) { *os << c.label; }

class BlockPositionsTest : public ::testing::TestWithParam<PositionsCase> {};

TEST_P(BlockPositionsTest, DerivesEachBlockFromTheOneBefore) {
  const PositionsCase& c = GetParam();
  const Header h = Header::Parse(FileWithHeader({c.header.begin(), c.header.end()}).substr(kHeaderPosition));
  const BlockPositions p = BlockPositions::Derive(h);
  EXPECT_EQ((std::array<std::uint32_t, 6>{p.PostingsOffset, p.PostingIndexOffset, p.ArticleIndexOffset,
                                          p.ImageIndexOffset, p.ArticleDataOffset, p.ImageDataOffset}),
            c.positions);
  // The unwrapped positions agree with the wrapped ones exactly when no sum passed 2^32.
  for (const UnwrappedPosition& u : UnwrappedPositions(h))
    EXPECT_EQ(static_cast<std::uint32_t>(u.unwrapped), u.wrapped) << u.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockPositionsTest,
    ::testing::Values(
        PositionsCase{"worked example", {2, 3, 1, 8, 100, 0, 10, 6}, {268, 276, 288, 304, 312, 412}},
        PositionsCase{"all zero", {0, 0, 0, 0, 0, 0, 0, 0}, {252, 252, 256, 260, 264, 264}},
        // 252 + 2^32 - 1 wraps to 251; 4 * (2^32) wraps to 0; 4 * (2^30 + 1) wraps to 4.
        PositionsCase{"sums past 2^32 wrap",
                      {0xFFFFFFFF, 0x40000000, 0, 0xFFFFFFF0, 0x80000000, 0, 0xFFFFFFFF, 0},
                      {251, 235, 235, 239, 243, 0x800000F3u}}),
    [](const ::testing::TestParamInfo<PositionsCase>& param) {
      std::string name = param.param.label;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(UnwrappedBlocks, ShowWhatTheHeaderReallyClaims) {
  Header h;
  h.TitlesSize = 0xFFFFFFFF;
  h.KeywordCount = 1;
  const std::vector<UnwrappedBlock> blocks = UnwrappedBlocks(h);
  ASSERT_EQ(blocks.size(), 7u);
  EXPECT_STREQ(blocks[1].name, "keywords block");
  EXPECT_EQ(blocks[1].start, 252u + 0xFFFFFFFFull);
  EXPECT_STREQ(blocks[3].name, "posting index table");
  EXPECT_EQ(blocks[3].start, 252u + 0xFFFFFFFFull);
  EXPECT_EQ(blocks[3].size, 8u);
  const std::vector<UnwrappedPosition> positions = UnwrappedPositions(h);
  EXPECT_STREQ(positions[0].name, "PostingsOffset");
  EXPECT_EQ(positions[0].unwrapped, 252u + 0xFFFFFFFFull);
  EXPECT_EQ(positions[0].wrapped, 251u);
}

TEST(LittleEndian, ReadsAndWritesLowByteFirstAndReadsMissingBytesAsZero) {
  std::string bytes;
  AppendU32(bytes, 0x11223344);
  AppendU16(bytes, 0xA1B2);
  EXPECT_EQ(bytes, std::string("\x44\x33\x22\x11\xB2\xA1", 6));
  EXPECT_EQ(GetU32(bytes, 0), 0x11223344u);
  EXPECT_EQ(GetU16(bytes, 4), 0xA1B2u);
  EXPECT_EQ(GetU32(bytes, 4), 0xA1B2u);  // the file ends: the high bytes are 0
  EXPECT_EQ(GetU32(bytes, 100), 0u);
  PutU32(bytes, 1, 0xCAFEBABE);
  EXPECT_EQ(GetU32(bytes, 1), 0xCAFEBABEu);
  EXPECT_THROW(PutU32(bytes, 3, 1), std::out_of_range);
  EXPECT_EQ(ParsePostings(std::string("\x01\x00\xFF\xFF\x07", 5)), (std::vector<std::uint16_t>{1, 0xFFFF}));
}

TEST(Database, ReadEntryRangeSeeksToTheTableAndReadsTwoElements) {
  std::string bytes(300, '\0');
  PutU32(bytes, 280, 17);
  PutU32(bytes, 284, 42);
  PutU32(bytes, 288, 99);
  Database db = test::InMemory(bytes);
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
  Database db = test::InMemory(std::string(252, '\0') + "hello");
  const struct {
    std::uint32_t position;
    std::int64_t size;
    const char* bytes;
  } cases[] = {
      {252, 5, "hello"}, {254, 100, "llo"}, {254, 0x7FFFFFFFFFFF, "llo"},
      {252, 0, ""},      {252, -3, ""},     {0x90000000u, 3, ""},  // past 2^31: a negative position
      {5000, 3, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(db.ReadBytes({.position = c.position, .size = c.size}), c.bytes) << c.position << " " << c.size;
}

// Each accessor on the small encyclopedia, and on damaged entries: the reader's rules for empty,
// inverted and cut entries are applied in one place.
TEST(Database, EntryAccessorsApplyEachTablesRules) {
  test::Fixture f = test::SmallEncyclopedia();
  std::string bytes = f.Bytes();
  Database db = test::InMemory(bytes);
  EXPECT_EQ(db.ImageEntry(1), test::FakeJpeg(1));
  EXPECT_EQ(db.ImageEntry(0), "");  // no image 0
  EXPECT_EQ(db.ArticleEntry(1), EncodeLzma(f.articles[1], f.lzma));
  EXPECT_EQ(db.ArticleEntry(4), "");                                        // a number without an article
  EXPECT_EQ(db.PostingArticles(1), (std::vector<std::uint16_t>{1, 2, 3}));  // "greek"
  EXPECT_EQ(db.PostingArticles(3), std::vector<std::uint16_t>{});           // "empty"
  EXPECT_EQ(db.TitlesBlock().substr(0, 18), "``Alpha`Beta`Gamma");
  EXPECT_EQ(db.KeywordsBlock(), "``alpha`greek`letter`empty");

  // Inverted entries: article 1 ends before it starts, image 2 likewise, posting entry 1 too.
  const BlockPositions& p = db.positions();
  PutU32(bytes, p.ArticleIndexOffset + 8, 0);
  PutU32(bytes, p.ImageIndexOffset + 12, 0);
  PutU32(bytes, p.PostingIndexOffset + 8, 0);
  Database inverted = test::InMemory(bytes);
  EXPECT_EQ(inverted.ArticleExtent(1).size, 0);
  EXPECT_EQ(inverted.ImageExtent(2).size, 0);
  EXPECT_EQ(inverted.PostingArticles(1), std::vector<std::uint16_t>{});

  // Cut by the end of the file: the bytes that are there.
  const Extent last = db.ImageExtent(2);
  Database cut = test::InMemory(f.Bytes().substr(0, last.position + 3));
  EXPECT_EQ(cut.ImageExtent(2).size, last.size);
  EXPECT_EQ(cut.ImageEntry(2), test::FakeJpeg(2).substr(0, 3));
}

TEST(Database, ReadTableStopsAtTheEndOfTheFileWhateverTheCount) {
  Database db = test::InMemory(test::SmallEncyclopedia().Bytes());
  const BlockPositions& p = db.positions();
  const std::vector<std::uint32_t> images = db.ReadTable(p.ImageIndexOffset, db.header().ImageCount);
  ASSERT_EQ(images.size(), db.header().ImageCount + 1);
  EXPECT_EQ(images[2] - images[1], test::FakeJpeg(1).size());
  // A claimed count of 2^32 - 1 entries reads only the elements the file holds.
  const std::size_t held = (static_cast<std::size_t>(db.FileSize()) - p.ArticleIndexOffset) / 4;
  EXPECT_EQ(db.ReadTable(p.ArticleIndexOffset, 0xFFFFFFFFu).size(), held);
  EXPECT_TRUE(
      db.ReadTable(static_cast<std::uint32_t>(db.FileSize()) - 4, 5).empty());  // one element is no entry
  EXPECT_TRUE(db.ReadTable(0x80000000u, 5).empty());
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

// The size is taken when the file is opened; a file cut short afterwards gives the bytes it still
// holds, never more or stale ones.
TEST(Database, AFileCutAfterOpeningGivesWhatItStillHolds) {
  TempDir dir;
  const test::Fixture f = test::SmallEncyclopedia();
  WriteFileBytes(dir / "Orrindex.orx", f.Bytes());
  Database db;
  db.Open(dir / "Orrindex.orx");
  const Extent image = db.ImageExtent(2);
  ASSERT_EQ(db.ReadBytes(image), test::FakeJpeg(2));
  std::filesystem::resize_file(dir / "Orrindex.orx", static_cast<std::uintmax_t>(image.position + 3));
  EXPECT_EQ(db.ReadBytes(image), test::FakeJpeg(2).substr(0, 3));
  EXPECT_EQ(db.ReadBytes({.position = image.position + 10, .size = 5}), "");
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
