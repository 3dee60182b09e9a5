// `orx import`'s work on sources the tests write themselves: a small dictd pair and a small ZIM made
// with libzim's writer; then what comes out of bad sources.
#include <gtest/gtest.h>
#include <zim/writer/creator.h>
#include <zim/writer/item.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/reader.h"
#include "database/database.h"
#include "database/database_writer.h"
#include "database/stream.h"
#include "import/collection.h"
#include "import/html_rewrite.h"
#include "import/importer.h"
#include "tests/support/recording_browser.h"
#include "tests/support/temp_dir.h"

namespace vellumar::import {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// dictd's base64 digits, most significant first.
std::string DictNumber(std::uint32_t value) {
  // Index 0 is the lowest digit. The do-while emits one digit even for 0; for example, 70 = 1·64 +
  // 6 gives "BG".
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  do {
    out.insert(out.begin(), digits[value % 64]);
    value /= 64;
  } while (value != 0);
  return out;
}

// An in-memory dictd pair. data is every text appended in turn; index holds one line per headword
// with the headword, offset and length, tab-separated and in DictNumber digits. Headwords added in
// one call share a single offset and length.
struct Dictionary {
  std::string data;
  std::string index;
  void Add(const std::vector<std::string>& headwords, const std::string& text) {
    // Taken before appending, so it is the first byte of this text.
    const auto offset = static_cast<std::uint32_t>(data.size());
    data += text;
    for (const std::string& h : headwords)
      index +=
          h + "\t" + DictNumber(offset) + "\t" + DictNumber(static_cast<std::uint32_t>(text.size())) + "\n";
  }
};

// Headwords in UTF-8, a cross-reference, a reference to nothing and a web link.
Dictionary SmallDictionary() {
  Dictionary d;
  // The two 00-database entries carry the name and web address; the import counts only the other
  // three as entries.
  d.Add({"00-database-short"}, "00-database-short\n     Tiny Test Dictionary\n");
  d.Add({"00-database-url"}, "00-database-url\n     https://example.org/tiny\n");
  d.Add({"café"}, "café\n\n   <drink> A place serving {thé}, see {nowhere at all}.\n\n");
  d.Add({"thé"}, "thé\n\n   <drink> Leaves in water; {Wikipedia (https://en.wikipedia.org/wiki/Tea)}.\n\n");
  d.Add({"zebra"}, "zebra\n\n   A striped animal drinking at the {café}.\n\n");
  return d;
}

// windowBits 16 + MAX_WBITS makes zlib write a gzip header and trailer. The buffer is deflateBound
// plus slack, so one Z_FINISH call finishes the stream; total_out then gives the real length.
std::string Gzip(const std::string& text) {
  z_stream s{};
  deflateInit2(&s, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&s, text.size()) + 64, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  s.avail_in = static_cast<uInt>(text.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

std::string Crc(const std::string& chunk) {
  // PNG's checksum covers the type and body and is stored big-endian.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((crc >> shift) & 0xFF);
  return out;
}

std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// The length field counts only the body, not the type or the CRC.
std::string PngChunk(const std::string& type, const std::string& body) {
  return Be32(static_cast<std::uint32_t>(body.size())) + type + body + Crc(type + body);
}

// An RGBA PNG, every pixel `rgba`; `claimed` sizes go into the header instead of the real ones.
std::string Png(std::uint32_t width, std::uint32_t height, std::uint32_t rgba, std::uint32_t claimedWidth = 0,
                std::uint32_t claimedHeight = 0) {
  std::string raw;
  for (std::uint32_t y = 0; y < height; ++y) {
    // Each scanline begins with filter byte 0, then four RGBA bytes per pixel.
    raw += '\0';
    for (std::uint32_t x = 0; x < width; ++x) raw += Be32(rgba);
  }
  // compress writes the zlib-format stream that IDAT holds.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  packed.resize(size);
  // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace all 0. A claimed
  // 60000×60000 is 3.6 billion pixels, far over the import's picture limit, while the data holds
  // only 2×2.
  const std::string header = Be32(claimedWidth ? claimedWidth : width) +
                             Be32(claimedHeight ? claimedHeight : height) +
                             std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", packed) +
         PngChunk("IEND", "");
}

// Scripts, inline handlers, an iframe and an outside style sheet, which the import must strip.
// Links go to a real page, a redirect, a missing path, a redirect loop and the web, plus four
// pictures of different kinds and sizes.
const char* kMainPage = R"html(<html><head><title>Home</title><script>alert(1)</script>
<link rel="stylesheet" href="style.css"></head><body onload="evil()">
<h1>Welcome to Tiny ZIM</h1>
<p onclick="steal()">Read <a href="Apple">apples</a>, <a href="Pear">pears via a redirect</a>,
<a href="Missing">a missing page</a>, <a href="Loop1">a loop</a> and
<a href="https://example.org/x?a=1&amp;b=2">the web</a>. Unicode stays: Ελληνικά ☕.</p>
<img src="pictures/clear.png" alt="A clear square">
<img src="pictures/shape.svg" alt="A shape">
<img src="pictures/huge.png" alt="A huge claim">
<img src="pictures/thing.xyz" alt="A thing">
<script src="app.js"></script><iframe src="https://example.org/"></iframe>
</body></html>)html";

struct ZimEntry {
  std::string path, mime, title, content;
};

// Full-text indexing is off and clusters are small. Every item and redirect is hinted as a front
// article, and each redirect is {path, title, target path}. An empty mainPath sets no main page.
void WriteZim(const std::string& file, const std::vector<ZimEntry>& items,
              const std::vector<std::array<std::string, 3>>& redirects, const std::string& mainPath) {
  zim::writer::Creator creator;
  creator.configIndexing(false, "").configClusterSize(1024);
  creator.startZimCreation(file);
  for (const ZimEntry& e : items)
    creator.addItem(zim::writer::StringItem::create(
        e.path, e.mime, e.title, zim::writer::Hints{{zim::writer::FRONT_ARTICLE, 1}}, e.content));
  for (const auto& r : redirects) creator.addRedirection(r[0], r[1], r[2], {{zim::writer::FRONT_ARTICLE, 1}});
  creator.addMetadata("Title", "Tiny ZIM");
  creator.addMetadata("Creator", "The Fruit Society");
  creator.addMetadata("Publisher", "Test Press");
  creator.addMetadata("License", "CC-BY-SA 4.0");
  creator.addMetadata("Date", "2026-12-13");
  creator.addMetadata("Language", "eng");
  if (!mainPath.empty()) creator.setMainPath(mainPath);
  creator.finishZimCreation();
}

void MakeSmallZim(const std::string& file) {
  WriteZim(file,
           {{"Home", "text/html", "Home", kMainPage},
            {"Apple", "text/html", "Apple",
             "<html><body><p>An apple. Back <a href=\"./Home\">home</a>.</p></body></html>"},
            {"Banana", "text/html", "Banana", "<p>A banana, <a href=\"Pear\">pear</a>.</p>"},
            {"style.css", "text/css", "", "p { color: #123456; } .x { background: url(evil.png); }"},
            {"pictures/clear.png", "image/png", "", Png(1200, 600, 0x00000000)},
            {"pictures/shape.svg", "image/svg+xml", "",
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"><rect width=\"40\" "
             "height=\"20\" fill=\"red\"/></svg>"},
            {"pictures/huge.png", "image/png", "", Png(2, 2, 0xFF0000FF, 60000, 60000)},
            {"pictures/thing.xyz", "application/x-unheard-of", "", "????"}},
           {{"Pear", "Pear", "Banana"}, {"Loop1", "Loop one", "Loop2"}, {"Loop2", "Loop two", "Loop1"}},
           "Home");
}

// libzim's writer takes a while to start and finish: the small ZIM is made once and copied.
void WriteSmallZim(const std::string& file) {
  // A function-local static is built once per process; its own temporary folder is gone once the
  // bytes are read.
  static const std::string bytes = [] {
    TempDir dir;
    MakeSmallZim(dir / "small.zim");
    return ReadFileBytes(dir / "small.zim");
  }();
  WriteFileBytes(file, bytes);
}

// Titles come from the database's titles block. The first item is not an article's title, so
// article n's title sits at titles[n + 1].
struct Imported {
  Database db;
  std::vector<std::string> titles;
  explicit Imported(const std::string& path) {
    db.Open(path);
    ForEachItem(db.TitlesBlock(), [this](std::string_view t) { titles.emplace_back(t); });
  }
  std::string Page(std::uint32_t n) {
    MemoryStream out;
    // EXPECT rather than ASSERT, so an incomplete extraction is reported and whatever was
    // extracted is still returned.
    const ExtractResult r = db.ExtractArticle(static_cast<std::int32_t>(n), out);
    EXPECT_TRUE(r.complete) << "article " << n;
    return out.Bytes();
  }
  std::uint32_t Number(const std::string& title) {
    const auto found = std::find(titles.begin(), titles.end(), title);
    // Throwing makes a missing title fail the test instead of yielding a number that might exist.
    if (found == titles.end()) throw std::runtime_error("no title " + title);
    return static_cast<std::uint32_t>(found - titles.begin() - 1);
  }
  std::string Link(const std::string& title) { return "href=\"" + std::to_string(Number(title)) + ".htm\""; }
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Nothing of an import, finished or not, is left in the folder but what the test put there.
std::vector<std::string> Leftovers(const TempDir& dir, const std::vector<std::string>& expected) {
  // Any name not listed, such as a partial or temporary output, is returned.
  std::vector<std::string> left;
  for (const auto& name : test::FolderNames(dir.path()))
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) left.push_back(name);
  return left;
}

TEST(DictdImport, DefinitionsLinksIndexesAndUtf8TitlesByteForByte) {
  TempDir dir;
  const Dictionary d = SmallDictionary();
  WriteFileBytes(dir / "tiny.index", d.index);
  WriteFileBytes(dir / "tiny.dict.dz", Gzip(d.data));
  const ImportSummary s = Import(dir / "tiny.index", dir / "tiny.orx", {});
  EXPECT_EQ(s.kind, SourceKind::DictdIndex);
  // café, thé and zebra are entries; the two 00-database texts are not.
  EXPECT_EQ(s.entries, 3u);
  EXPECT_EQ(s.plainLinks, 1u);  // {nowhere at all}

  Imported db(dir / "tiny.orx");
  // café is article 1; it sorts before thé and zebra.
  EXPECT_EQ(db.Number("café"), 1u);  // titles in order; "café" is stored as its UTF-8 bytes
  const std::string cafe = db.Page(db.Number("café"));
  EXPECT_TRUE(Contains(cafe, "<h1>café</h1>"));
  EXPECT_TRUE(Contains(cafe, "<a " + db.Link("thé") + ">thé</a>"));
  // A brace reference to no headword becomes plain text; it is the one counted in plainLinks.
  EXPECT_TRUE(Contains(cafe, "see nowhere at all."));  // no entry: plain text
  EXPECT_TRUE(Contains(cafe, "href=\"orrindex.css\""));
  EXPECT_TRUE(Contains(db.Page(db.Number("thé")), "href=\"https://en.wikipedia.org/wiki/Tea\""));
  EXPECT_TRUE(Contains(db.Page(kSubjectIndexArticle), db.Link("About this collection")));
  EXPECT_TRUE(Contains(db.Page(kSubjectIndexArticle), "Tiny Test Dictionary"));
  EXPECT_TRUE(Contains(db.Page(db.Number("About this collection")), "https://example.org/tiny"));
  // Guide words: the title index links a page of titles named by its first and last.
  EXPECT_TRUE(Contains(db.Page(kTitleIndexArticle), "About this collection"));
  EXPECT_EQ(db.titles[kTitleIndexArticle + 1], "Title index");
  // Keywords from the titles' words, UTF-8 ones included.
  std::vector<std::string> keywords;
  ForEachItem(db.db.KeywordsBlock(), [&keywords](std::string_view k) { keywords.emplace_back(k); });
  const auto cafeKeyword = std::find(keywords.begin(), keywords.end(), "café");
  ASSERT_NE(cafeKeyword, keywords.end());
  // The keyword list carries two items before the first keyword, so the keyword at list position i
  // has posting number i - 2.
  const auto postings = db.db.PostingArticles(static_cast<std::int32_t>(cafeKeyword - keywords.begin() - 2));
  EXPECT_NE(std::find(postings.begin(), postings.end(), db.Number("café")), postings.end());
  EXPECT_EQ(Leftovers(dir, {"tiny.index", "tiny.dict.dz", "tiny.orx"}), std::vector<std::string>{});
}

TEST(DictdImport, PlainDataFileGivenInsteadOfTheIndexAndLimit) {
  TempDir dir;
  const Dictionary d = SmallDictionary();
  WriteFileBytes(dir / "tiny.index", d.index);
  WriteFileBytes(dir / "tiny.dict", d.data);
  ImportOptions options;
  options.limit = 2;
  // Given the data file rather than the index, the kind is DictdData. The limit of 2 keeps the
  // first two entries, so zebra, the third, is left out.
  const ImportSummary s = Import(dir / "tiny.dict", dir / "two.orx", options);
  EXPECT_EQ(s.kind, SourceKind::DictdData);
  EXPECT_EQ(s.entries, 2u);
  Imported db(dir / "two.orx");
  EXPECT_EQ(std::count(db.titles.begin(), db.titles.end(), "zebra"), 0);
}

TEST(DictdImport, TooManyArticlesForThePostingsIsRefusedBeforeWriting) {
  TempDir dir;
  Dictionary d;
  // Each headword w<i> points at one byte at offset i, all inside the 70000-byte data, so only the
  // count is wrong.
  std::string data(70000, 'x');
  std::string index;
  for (std::uint32_t i = 0; i < 70000; ++i)
    index += "w" + std::to_string(i) + "\t" + DictNumber(i) + "\t" + DictNumber(1) + "\n";
  WriteFileBytes(dir / "big.index", index);
  WriteFileBytes(dir / "big.dict", data);
  try {
    Import(dir / "big.index", dir / "big.orx", {});
    FAIL() << "no error";
  } catch (const FormatLimitError& e) {
    EXPECT_TRUE(Contains(e.what(), "big.index")) << e.what();
    EXPECT_TRUE(Contains(e.what(), "70000 entries")) << e.what();
    EXPECT_TRUE(Contains(e.what(), "65535")) << e.what();
  }
  // The refusal comes before anything is written, so not even a partial big.orx remains.
  EXPECT_EQ(Leftovers(dir, {"big.index", "big.dict"}), std::vector<std::string>{});
}

TEST(ZimImport, MainPageFirstLinksRedirectsPicturesStyleAndAbout) {
  TempDir dir;
  WriteSmallZim(dir / "tiny.zim");
  const ImportSummary s = Import(dir / "tiny.zim", dir / "tiny.orx", {});
  EXPECT_EQ(s.kind, SourceKind::Zim);
  EXPECT_EQ(s.entries, 3u);  // Home, Apple, Banana
  EXPECT_EQ(s.images, 2u);   // the PNG and the SVG
  EXPECT_EQ(s.skipped.at("pictures of more than 100 million pixels"), 1u);
  EXPECT_EQ(s.skipped.at("pictures of a type not kept"), 1u);
  EXPECT_EQ(s.skipped.at("entries of an unknown type"), 1u);
  // At least one, since the loop is reached from the main page's link.
  EXPECT_GE(s.skipped.at("links through a redirect loop"), 1u);

  Imported db(dir / "tiny.orx");
  // The main page takes article 1, ahead of title order.
  EXPECT_EQ(db.titles[2], "Home");  // article 1: the main page
  const std::string home = db.Page(1);
  EXPECT_TRUE(Contains(home, "<h1>Welcome to Tiny ZIM</h1>"));
  EXPECT_TRUE(Contains(home, "<a " + db.Link("Apple") + ">apples</a>"));
  EXPECT_TRUE(Contains(home, "<a " + db.Link("Banana") + ">pears via a redirect</a>"));
  // The missing page and the loop leave only their link text.
  EXPECT_TRUE(Contains(home, "a missing page, a loop and"));
  EXPECT_TRUE(Contains(home, "<a href=\"https://example.org/x?a=1&amp;b=2\" class=\"outside\">the web</a>"));
  EXPECT_TRUE(Contains(home, "Ελληνικά ☕"));
  EXPECT_FALSE(Contains(home, "script"));
  EXPECT_FALSE(Contains(home, "alert"));
  EXPECT_FALSE(Contains(home, "onclick"));
  EXPECT_FALSE(Contains(home, "onload"));
  EXPECT_FALSE(Contains(home, "iframe"));
  // Scaled to the kept width; without a display size of its own, a picture gets its stored one.
  EXPECT_TRUE(Contains(home, "<img alt=\"A clear square\" src=\"0.jpg\" width=\"800\" height=\"400\">"));
  EXPECT_TRUE(Contains(home, "<img alt=\"A shape\" src=\"1.jpg\" width=\"40\" height=\"20\">"));
  EXPECT_TRUE(Contains(home, "A huge claim"));  // a picture left out keeps its words
  EXPECT_TRUE(Contains(db.Page(db.Number("Apple")), "<a " + db.Link("Home") + ">home</a>"));
  // Pictures are JPEG; the transparent one was laid on white.
  const std::string jpeg = db.db.ImageEntry(0);
  // Every stored picture must start with the JPEG start-of-image marker.
  EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
  // The source's style sheet joins the database's, without what would reach outside.
  const std::string css = db.Page(0);
  EXPECT_TRUE(Contains(css, "color: #123456"));
  EXPECT_FALSE(Contains(css, "evil.png"));
  const std::string about = db.Page(db.Number("About this collection"));
  for (const char* field :
       {"Tiny ZIM", "The Fruit Society", "Test Press", "CC-BY-SA 4.0", "2026-12-13", "eng"})
    EXPECT_TRUE(Contains(about, field)) << field;
  EXPECT_TRUE(Contains(db.Page(kSubjectIndexArticle), db.Link("About this collection")));
}

TEST(ZimImport, AnImportedDatabaseReadsInTheReader) {
  TempDir dir;
  WriteSmallZim(dir / "tiny.zim");
  std::filesystem::create_directories(dir / "reader");
  // Written under the name the reader opens from its folder.
  Import(dir / "tiny.zim", dir / "reader/Orrindex.orx", {});
  test::RecordingBrowser browser;
  // Collects any error the reader would show; none are expected.
  struct Host : ShellHost {
    std::vector<std::string> messages;
    void ShowErrorMessage(const std::string& m) override { messages.push_back(m); }
    void RequestQuit() override {}
  } host;
  Reader reader(browser, host);
  // Navigations the browser makes by itself go back through the reader, as in the real shell.
  browser.beforeNavigate = [&reader](const std::string& url, bool& cancel) {
    reader.WebBeforeNavigate2(url, cancel);
  };
  ASSERT_TRUE(reader.OpenDatabase(dir / "reader/"));
  bool cancel = false;
  // The reader cancels the browser's own load; it writes 1.htm and its picture 0.jpg into its page
  // folder itself.
  reader.WebBeforeNavigate2(reader.PageFolder() + "1.htm", cancel);
  EXPECT_TRUE(cancel);
  EXPECT_EQ(reader.CurrentPage(), "1.htm");
  EXPECT_TRUE(Contains(ReadFileBytes(reader.PageFolder() + "1.htm"), "Welcome to Tiny ZIM"));
  EXPECT_TRUE(std::filesystem::exists(reader.PageFolder() + "0.jpg"));
  reader.ShowSubjects();
  EXPECT_TRUE(Contains(ReadFileBytes(reader.PageFolder() + "2670.htm"), "About this collection"));
  EXPECT_EQ(host.messages, std::vector<std::string>{});
}

// Bad sources: a message naming the file and the reason, and nothing under the output's name.
struct BadCase {
  const char* name;
  // Writes the source and any partner files into the folder.
  std::function<void(const TempDir&)> make;  // writes "source" (and partners)
  const char* source;
  const char* reason;
};

class BadSource : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSource, NamesTheFileAndTheReasonAndLeavesNoOutput) {
  const BadCase& c = GetParam();
  TempDir dir;
  c.make(dir);
  std::vector<std::string> before;
  // Files made by `make`, such as a dictd partner, count as expected, so only what the import
  // itself leaves is reported.
  for (const auto& name : test::FolderNames(dir.path())) before.push_back(name);
  try {
    Import(dir / c.source, dir / "out.orx", {});
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    // A source missing its partner may be named by its folder instead of its own path.
    EXPECT_TRUE(Contains(e.what(), dir / c.source) || Contains(e.what(), dir.path())) << e.what();
    EXPECT_TRUE(Contains(e.what(), c.reason)) << e.what();
  }
  EXPECT_EQ(Leftovers(dir, before), std::vector<std::string>{});
}

// Keeps the leading fraction of the bytes; for example, 0.6 of 1000 bytes keeps 600.
std::string Cut(const std::string& bytes, double part) {
  return bytes.substr(0, static_cast<std::size_t>(static_cast<double>(bytes.size()) * part));
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Table, BadSource,
    ::testing::Values(
        BadCase{"EmptyFile", [](const TempDir& d) { WriteFileBytes(d / "empty.zim", ""); }, "empty.zim",
                "the file is empty"},
        BadCase{"NeitherKind", [](const TempDir& d) { WriteFileBytes(d / "notes.txt", "just some words\n"); },
                "notes.txt", "neither a ZIM file nor a dictd dictionary"},
        BadCase{"TruncatedZim",
                [](const TempDir& d) {
                  // Removing the whole copy leaves the cut file as the only ZIM, so the message
                  // can name only it.
                  WriteSmallZim(d / "full.zim");
                  WriteFileBytes(d / "cut.zim", Cut(ReadFileBytes(d / "full.zim"), 0.6));
                  std::filesystem::remove(d / "full.zim");
                },
                "cut.zim", "ZIM"},
        BadCase{"DamagedZim",
                [](const TempDir& d) {
                  WriteSmallZim(d / "full.zim");
                  std::string bytes = ReadFileBytes(d / "full.zim");
                  // XOR flips bits in 64 bytes from the middle while keeping the length and header
                  // intact.
                  for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] ^= 0x5A;
                  WriteFileBytes(d / "bad.zim", bytes);
                  std::filesystem::remove(d / "full.zim");
                },
                "bad.zim", "damaged"},
        BadCase{"ZimWithoutArticles",
                [](const TempDir& d) {
                  // Only a style sheet and no main page, so nothing counts as an article.
                  WriteZim(d / "bare.zim", {{"a.css", "text/css", "", "p{}"}}, {}, "");
                },
                "bare.zim", "holds no articles"},
        BadCase{"IndexPastTheData",
                [](const TempDir& d) {
                  const Dictionary dict = SmallDictionary();
                  WriteFileBytes(d / "t.index", dict.index);
                  // Halving the data leaves the later entries' offsets past its end.
                  WriteFileBytes(d / "t.dict", Cut(dict.data, 0.5));
                },
                "t.index", "points past the end of the data"},
        BadCase{"TruncatedCompressedData",
                [](const TempDir& d) {
                  const Dictionary dict = SmallDictionary();
                  WriteFileBytes(d / "t.index", dict.index);
                  // The gzip stream loses its end and trailer.
                  WriteFileBytes(d / "t.dict.dz", Cut(Gzip(dict.data), 0.7));
                },
                "t.index", "damaged or cut short"},
        BadCase{"MalformedIndexLine",
                [](const TempDir& d) {
                  // The first line is well formed; the second has no tabs.
                  WriteFileBytes(d / "t.index", "good\tA\tB\nno tabs here\n");
                  WriteFileBytes(d / "t.dict", "some text");
                },
                "t.index", "malformed dictionary index line"},
        BadCase{"IndexWithoutData",
                [](const TempDir& d) { WriteFileBytes(d / "lone.index", SmallDictionary().index); },
                "lone.index", "beside it"},
        BadCase{"DictionaryWithoutEntries",
                [](const TempDir& d) {
                  // Offset A (0) and length F (5) cover "short"; the only headword is a
                  // 00-database one, so no entries remain.
                  WriteFileBytes(d / "t.index", "00-database-short\tA\tF\n");
                  WriteFileBytes(d / "t.dict", "short");
                },
                "t.index", "holds no entries"}),
    [](const ::testing::TestParamInfo<BadCase>& param) { return std::string(param.param.name); });

// Bad entries inside a good source are left out and counted; the rest is imported.
TEST(ZimImport, UnsafePathsAndHugeArticlesAreSkippedAndCounted) {
  TempDir dir;
  std::string huge = "<p>";
  // Over 5000 bytes, past the page limit of 4096 set below.
  huge.append(5000, 'x');
  // "../../etc/passwd" climbs above the root from Fine's folder, and so does "up/../../Sneaky";
  // the first becomes plain link text, the second is skipped.
  WriteZim(dir / "odd.zim",
           {{"Fine", "text/html", "Fine", "<p>Fine, <a href=\"../../etc/passwd\">escape</a>.</p>"},
            {"up/../../Sneaky", "text/html", "Sneaky", "<p>sneaky</p>"},
            {"Huge", "text/html", "Huge", huge}},
           {}, "Fine");
  ImportOptions options;
  options.pageLimit = 4096;  // stands for the reader's 32 MiB, which a test need not write
  const ImportSummary s = Import(dir / "odd.zim", dir / "odd.orx", options);
  EXPECT_EQ(s.skipped.at("articles larger than a page may be"), 1u);
  Imported db(dir / "odd.orx");
  const std::string fine = db.Page(1);
  EXPECT_TRUE(Contains(fine, "Fine, escape."));
  // Huge keeps its title, but its page is replaced by something under the limit.
  EXPECT_LT(db.Page(db.Number("Huge")).size(), 4096u);
  // (libzim's writer stores paths as C strings, so a NUL cannot be written into a test's ZIM; the
  // rewriting's test and fuzz target see a NUL refused in a link's path.)
  EXPECT_EQ(s.skipped.at("entries with an unsafe path"), 1u);
  EXPECT_EQ(std::count(db.titles.begin(), db.titles.end(), "Sneaky"), 0);
}

// The positions' 2 GiB, lowered here to 64 KiB: the writer refuses, naming the limit and the size,
// and leaves no file behind.
TEST(DatabaseFileWriter, PastTheReachableSizeIsRefusedAndNothingIsLeft) {
  TempDir dir;
  FileWriterOptions options;
  // 64 KiB; eight articles of about 200 KB each go far past it.
  options.reachableSize = 64 << 10;
  options.threads = 2;
  try {
    DatabaseFileWriter writer(dir / "big.orx", options);
    std::string noise;
    std::uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
      // A fixed-seed linear congruential generator; its top byte gives noise that LZMA cannot
      // shrink much, the same on every run.
      state = state * 1664525u + 1013904223u;
      noise += static_cast<char>(state >> 24);
    }
    for (int i = 0; i < 8; ++i) writer.AddArticle(noise);  // each compresses to about 200 KB
    writer.Finish({});
    FAIL() << "no error";
  } catch (const FormatLimitError& e) {
    EXPECT_TRUE(Contains(e.what(), "reach only the first 65536")) << e.what();
  }
  EXPECT_EQ(Leftovers(dir, {}), std::vector<std::string>{});
}

// A finished file is what the in-memory builder makes of the same content.
TEST(DatabaseFileWriter, WritesWhatBuildDatabaseBuilds) {
  TempDir dir;
  DatabaseContent content;
  content.titlesBlock = TitlesBlock("t", {"style", "one", "two"});
  content.keywordsBlock = KeywordsBlock("A", "B", {"one", "two"});
  content.postings = {{1}, {2}};
  content.preamble = "preamble";
  DatabaseLists lists{content.titlesBlock, content.keywordsBlock, content.postings, 0, content.preamble};
  DatabaseFileWriter writer(dir / "x.orx", {});
  // Each page added to the writer is also compressed with default LzmaOptions into the content
  // BuildDatabase uses, so both hold the same articles in the same order.
  for (const char* page : {"p { }", "<p>one</p>", "<p>two</p>"}) {
    writer.AddArticle(page);
    content.articles.push_back(EncodeLzma(page, LzmaOptions{}));
  }
  writer.AddImage("\xFF\xD8 image");
  content.images.push_back("\xFF\xD8 image");
  writer.Finish(lists);
  // Byte-for-byte equality with BuildDatabase's output.
  EXPECT_EQ(ReadFileBytes(dir / "x.orx"), BuildDatabase(content));
  EXPECT_EQ(Leftovers(dir, {"x.orx"}), std::vector<std::string>{});
}

TEST(HtmlRewrite, ResolvesPathsAndRefusesWhatLeavesTheRoot) {
  // Links resolve against the page's folder. ".." may climb no higher than the root,
  // percent-escapes are decoded, fragments and queries are dropped, and a leading '/' starts from
  // the root.
  EXPECT_EQ(ResolveEntryPath("A/Page", "Other"), "A/Other");
  EXPECT_EQ(ResolveEntryPath("A/Page", "../I/pic.png"), "I/pic.png");
  EXPECT_EQ(ResolveEntryPath("Page", "./Caf%C3%A9#top"), "Café");
  EXPECT_EQ(ResolveEntryPath("Page", "/Root?x=1"), "Root");
  // Anything above the root, a decoded NUL, a scheme or a protocol-relative address gives no path.
  EXPECT_EQ(ResolveEntryPath("Page", "../../etc/passwd"), std::nullopt);
  EXPECT_EQ(ResolveEntryPath("Page", "a%00b"), std::nullopt);
  EXPECT_EQ(ResolveEntryPath("Page", "javascript:alert(1)"), std::nullopt);
  EXPECT_EQ(ResolveEntryPath("Page", "//example.org/x"), std::nullopt);
}

}  // namespace
}  // namespace vellumar::import
