/*
 * Tests ExtractImages, which looks for image markers in page text, writes each named image from
 * the database's image table into the page folder, and returns the written paths. Scan bundles a
 * database over a CountingStream, a temp folder and a recording browser; Run builds a fresh
 * PageContext for each call and reduces the returned paths to file names. The case table pins down
 * the parser byte for byte: where a candidate ends, how a name turns into an image number, and
 * which problems skip one image or end the whole scan. The remaining tests corrupt index entries,
 * block target files, count reads and use a missing folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "database/stream.h"
#include "pages/article_page.h"
#include "pages/text_rules.h"
#include "tests/support/counting_stream.h"
#include "tests/support/fixtures.h"
#include "tests/support/recording_browser.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

namespace fs = std::filesystem;
using test::CountingStream;
using test::FakeJpeg;
using test::ReadFileBytes;
using test::TempDir;

// Images 1..12 with distinct bytes, except image 4, whose entry is empty.
test::Fixture ImageFixture() {
  test::Fixture f;
  f.articles[1] = "<html>one</html>";
  // Distinct bytes for each image let the content check tell which image went into which file; the
  // empty entry for image 4 backs the skip case.
  for (int n = 1; n <= 12; ++n) f.images[n] = n == 4 ? std::string() : FakeJpeg(n);
  return f;
}

struct Scan {
  explicit Scan(std::string bytes) {
    auto stream = std::make_unique<CountingStream>(std::move(bytes));
    // The raw pointer stays valid only while the Database that owns the stream is alive, which is
    // as long as the Scan.
    counter = stream.get();
    database = std::make_unique<Database>(std::move(stream));
    // Reset after construction so reads made while opening the database are not counted.
    counter->reads = 0;
  }
  std::vector<std::string> Run(const std::string& text, std::string folder = {}) {
    // An empty folder argument means the Scan's temp folder.
    PageContext context{*database, folder.empty() ? dir.path() : folder, browser, ""};
    std::vector<std::string> names;
    for (const std::string& path : ExtractImages(context, text)) {
      // Every returned path has to be exactly the page folder plus a file name.
      EXPECT_EQ(ExtractFilePath(path), context.PageFolder);
      names.push_back(ExtractFileName(path));
    }
    return names;
  }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    // Lists what is really on disk, independently of the names ExtractImages returned.
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    return names;
  }

  TempDir dir;
  test::RecordingBrowser browser;
  std::unique_ptr<Database> database;
  CountingStream* counter = nullptr;
};

TEST(ExtractImages, ScanFollowsTheMarkersByteForByte) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> written;
  };
  // Each case gives page text and the expected returned names in order. Names are rebuilt from the
  // number StrToInt reads, so "0012.jpg" writes 12.jpg and "$B.jpg" writes 11.jpg. Only a
  // lower-case ".jpg" suffix is accepted; other suffixes and empty or missing entries skip one
  // image. A folder part or a name that fails to parse ends the scan, so later images are never
  // written.
  const Case cases[] = {
      {"one image", "text <img src=\"12.jpg\" width=10> more", {"12.jpg"}},
      {"tag without src takes the next src",
       "<img alt=x> text <img src=\"7.jpg\"> <img src=\"3.jpg\">",
       {"7.jpg", "3.jpg"}},
      {"no src anywhere later", "<p><img alt=\"x\" width=3></p>", {}},
      {"candidate runs from the marker to the next quote", "<img 5.jpg\" alt>", {"5.jpg"}},
      {"capital extension is skipped, scan goes on",
       "<img src=\"1.jpg\"><img src=\"12.JPG\"><img src=\"12.jpeg\"><img src=\"12.png\">"
       "<img src=\"12.gif\"><img src=\"2.jpg\">",
       {"1.jpg", "2.jpg"}},
      {"folder part ends the scan",
       "<img src=\"1.jpg\"><img src=\"images/12.jpg\"><img src=\"2.jpg\">",
       {"1.jpg"}},
      {"backslash ends the scan", "<img src=\"1.jpg\"><img src=\"a\\3.jpg\"><img src=\"2.jpg\">", {"1.jpg"}},
      {"leading zeros, sign and hex name the file anew",
       "<img src=\"0012.jpg\"><img src=\"+7.jpg\"><img src=\"$B.jpg\"><img src=\" 3.jpg\">",
       {"12.jpg", "7.jpg", "11.jpg", "3.jpg"}},
      {"number text ends before the first .jpg", "<img src=\"1.jpg.jpg\">", {"1.jpg"}},
      {"same image twice",
       "<img src=\"3.jpg\"><img src=\"5.jpg\"><img src=\"3.jpg\">",
       {"3.jpg", "5.jpg", "3.jpg"}},
      {"empty image entry is skipped", "<img src=\"4.jpg\"><img src=\"5.jpg\">", {"5.jpg"}},
      {"capital tag and tab or line break after img start nothing",
       "<IMG src=\"1.jpg\"><img\tsrc=\"2.jpg\"><img\nsrc=\"3.jpg\">",
       {}},
      {"capital SRC falls through to the next src marker",
       "<img SRC=\"1.jpg\" alt=\"x\"> <img src=\"2.jpg\">",
       {"2.jpg"}},
      {"single quotes leave no candidate", "<img src='1.jpg'>", {}},
      {"blanks around the equals sign", "<img src = \"1.jpg\">", {}},
      {"blank before the suffix does not parse and ends the scan",
       "<img src=\"6 .jpg\"><img src=\"2.jpg\">",
       {}},
      {"number past the image table and past the file is skipped",
       "<img src=\"100000.jpg\"><img src=\"2.jpg\">",
       {"2.jpg"}},
      {"no image marker", "<html><body>src=\"1.jpg\"</body></html>", {}},
  };
  const std::string bytes = ImageFixture().Bytes();
  for (const Case& c : cases) {
    // A fresh Scan for each case gives it its own folder and database, so files from one case
    // never count for another.
    Scan scan(bytes);
    EXPECT_EQ(scan.Run(c.text), c.written) << c.name;
    // A set, because an image named twice returns two entries but leaves one file.
    const std::set<std::string> expected(c.written.begin(), c.written.end());
    EXPECT_EQ(scan.Files(), expected) << c.name;
    for (const std::string& name : expected)
      EXPECT_EQ(ReadFileBytes(scan.dir / name), FakeJpeg(StrToInt(name.substr(0, name.size() - 4))))
          << c.name;
  }
}

TEST(ExtractImages, PageWithoutImageMarkerReadsNothing) {
  Scan scan(ImageFixture().Bytes());
  scan.Run("<html><p>no pictures here, just src=\"1.jpg\"</p></html>");
  // The text contains src="1.jpg" but no image marker, so the database is never read at all.
  EXPECT_EQ(scan.counter->reads, 0);
}

TEST(ExtractImages, CallersTextIsNotChanged) {
  Scan scan(ImageFixture().Bytes());
  const std::string text = "<img src=\"1.jpg\">";
  PageContext context{*scan.database, scan.dir.path(), scan.browser, ""};
  ExtractImages(context, text);
  EXPECT_EQ(text, "<img src=\"1.jpg\">");
}

TEST(ExtractImages, NegativeNumberNamesTheFileByItsUnsignedForm) {
  test::Fixture f = ImageFixture();
  std::string bytes = f.Bytes();
  // Opened only to learn the block offsets; the bytes are then patched and reopened by the Scan.
  const BlockPositions p = Database(std::make_unique<MemoryStream>(bytes)).positions();
  // Image -1 spans from the element just before the image table to image 0's start: make that
  // a real range (image 1's bytes).
  const std::uint32_t image1Start = GetU32(bytes, p.ImageIndexOffset + 4);
  const std::uint32_t image1End = GetU32(bytes, p.ImageIndexOffset + 8);
  // Image n spans from the entry at ImageIndexOffset + 4n to the next one, so image -1 uses the
  // entries at -4 and 0; both receive image 1's bounds.
  PutU32(bytes, p.ImageIndexOffset - 4, image1Start);
  PutU32(bytes, p.ImageIndexOffset, image1End);
  Scan scan(bytes);
  // The lookup uses -1's entries, but the file name is the unsigned form, 4294967295.
  EXPECT_EQ(scan.Run("<img src=\"-1.jpg\">"), (std::vector<std::string>{"4294967295.jpg"}));
  EXPECT_EQ(ReadFileBytes(scan.dir / "4294967295.jpg"), FakeJpeg(1));
}

TEST(ExtractImages, InvertedOrTruncatedEntriesAreSkipped) {
  test::Fixture f = ImageFixture();
  std::string bytes = f.Bytes();
  const BlockPositions p = Database(std::make_unique<MemoryStream>(bytes)).positions();
  // Entries are positions counted from ImageDataOffset, so dataSize is the first position past the
  // file.
  const std::uint32_t dataSize = static_cast<std::uint32_t>(bytes.size()) - p.ImageDataOffset;
  PutU32(bytes, p.ImageIndexOffset + 4 * 10, 0x90000000u);  // image 10: the position passes 2^31
  PutU32(bytes, p.ImageIndexOffset + 4 * 11, 0x90000010u);
  // This entry is image 9's start, and image 10's start at entry 10 is its end, so image 9 starts
  // above where it ends.
  PutU32(bytes, p.ImageIndexOffset + 4 * 9, 0xA0000000u);    // image 9: start above end
  PutU32(bytes, p.ImageIndexOffset + 4 * 13, dataSize + 1);  // image 12: one byte past the file
  Scan scan(bytes);
  // The three bad images come before 2.jpg, which shows that skipping them does not end the scan.
  EXPECT_EQ(scan.Run("<img src=\"9.jpg\"><img src=\"12.jpg\"><img src=\"10.jpg\"><img src=\"2.jpg\">"),
            (std::vector<std::string>{"2.jpg"}));
  EXPECT_EQ(scan.Files(), (std::set<std::string>{"2.jpg"}));
}

TEST(ExtractImages, ImageFileThatCannotBeCreatedEndsTheScan) {
  // Two ways 2.jpg cannot be created: a folder with that name, or an existing file held
  // exclusively.
  for (const bool asFolder : {false, true}) {
    Scan scan(ImageFixture().Bytes());
    std::unique_ptr<FileStream> holder;
    if (asFolder) {
      fs::create_directory(scan.dir / "2.jpg");
    } else {
      test::WriteFileBytes(scan.dir / "2.jpg", "mine");
      holder = std::make_unique<FileStream>(scan.dir / "2.jpg", OpenMode::ReadExclusive);
    }
    EXPECT_EQ(scan.Run("<img src=\"1.jpg\"><img src=\"2.jpg\"><img src=\"3.jpg\">"),
              (std::vector<std::string>{"1.jpg"}));
    // 2.jpg is still listed because the folder or the held file remains; 3.jpg never gets written.
    EXPECT_EQ(scan.Files(), (std::set<std::string>{"1.jpg", "2.jpg"}));
    holder.reset();  // on Windows an exclusive holder keeps readers out too
    if (!asFolder) {
      EXPECT_EQ(ReadFileBytes(scan.dir / "2.jpg"), "mine");
    }
  }
}

TEST(ExtractImages, MissingPageFolderWritesNothingAndDoesNotThrow) {
  Scan scan(ImageFixture().Bytes());
  // A missing page folder returns no names and throws nothing.
  EXPECT_EQ(scan.Run("<img src=\"1.jpg\">", scan.dir / "missing/"), std::vector<std::string>{});
  EXPECT_TRUE(scan.Files().empty());
}

}  // namespace
}  // namespace vellumar
