/*
 * Tests that showing an article by page name decodes the matching entry from an in-memory database
 * into the page folder, writes the images the page names, sets the current page and then navigates
 * the recording browser. The fixture puts a page folder HTML/ and a working folder cwd/ in a
 * temporary folder and switches into cwd/, so any stray write shows up. Cases cover how names are
 * parsed, the clean-up between pages, the state seen by the nested navigation event, bad entries,
 * failed writes, refused navigation and a full disk. ProduceArticlePage's report of the decode and
 * the images is checked on its own.
 */
#include "pages/article_page.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "database/stream.h"
#include "pages/text_rules.h"
#include "tests/support/fixtures.h"
#include "tests/support/recording_browser.h"
#include "tests/support/scoped_state.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

namespace fs = std::filesystem;
using test::FakeJpeg;
using test::FolderNames;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Each article gets a body carrying its number, so reading the written file back shows which entry
// was decoded; for example, "0123.htm" must give Html(123).
std::string Html(int n) { return "<html><body>article " + std::to_string(n) + "</body></html>"; }

// Article 2 names two images, with src placed differently in each tag. Raw entries 8 and 9 are
// stored as given and not encoded: one is empty and one has a header the decoder refuses. These
// give the failing decodes used below.
test::Fixture ArticleFixture() {
  test::Fixture f;
  for (int n : {1, 3, 5, 12, 31, 123, 2537, 2670}) f.articles[n] = Html(n);
  f.articles[2] = "<p><img src=\"1.jpg\" width=10> and <img alt=\"x\" src=\"2.jpg\"></p>";
  f.rawArticles[8] = "";                             // empty entry
  f.rawArticles[9] = "\x5D\x00\x00\x10\x00garbage";  // refused header, nothing decodes
  f.images[1] = FakeJpeg(1);
  f.images[2] = FakeJpeg(2);
  return f;
}

// A reader with its page folder HTML/ inside a temporary folder, run from a working directory of
// its own so that anything written beside the page folder or into the working directory shows.
class ArticlePageTest : public testing::Test {
 protected:
  // Members are built in declaration order, so root already exists when context is built from it.
  // The page folder ends in a slash because tests form paths as PageFolder + name.
  ArticlePageTest()
      : database(std::make_unique<MemoryStream>(ArticleFixture().Bytes())),
        context{database, root / "HTML/", web, ""} {
    fs::create_directory(root / "HTML");
    fs::create_directory(root / "cwd");
    previous = fs::current_path();
    fs::current_path(root / "cwd");
  }
  // The destructor body runs before the members are destroyed, so the working directory leaves
  // root before TempDir removes it.
  ~ArticlePageTest() override { fs::current_path(previous); }

  // Root may hold only the two folders made in the constructor, and cwd/ must stay empty.
  void ExpectNothingOutsideThePageFolder() {
    EXPECT_EQ(FolderNames(root.path()), (std::set<std::string>{"HTML", "cwd"}));
    EXPECT_TRUE(FolderNames(root / "cwd").empty());
  }

  TempDir root;
  Database database;
  test::RecordingBrowser web;
  PageContext context;
  fs::path previous;
};

TEST_F(ArticlePageTest, NameDecidesTheArticleTheFileAndTheNavigation) {
  struct Case {
    std::string name;
    std::optional<std::string> page;
  };
  // Worked cases: "$1F.htm" reads 0x1F = 31; "12.HTM" and "12.html" both lose their last four
  // characters, which leaves "12" (valid) and "12." (invalid). Invalid names write nothing but
  // still navigate.
  const Case cases[] = {
      {"2670.htm", Html(2670)},
      {"0123.htm", Html(123)},  // leading zeros: article 123, file 0123.htm
      {"+5.htm", Html(5)},
      {" 5.htm", Html(5)},
      {"$1F.htm", Html(31)},
      {"12.HTM", Html(12)},                   // the suffix is dropped by its length
      {"0.htm", "body { color: black; }\n"},  // entry 0 is the style sheet
      {"12.html", std::nullopt},              // number text "12." does not parse
      {"5 .htm", std::nullopt},
      {"7", std::nullopt},
      {".htm", std::nullopt},
      {"", std::nullopt},
      {"/home/u/HTML/12.htm", std::nullopt},
      {"5/abc", std::nullopt},  // folder part: never decoded outside the page folder
      {"7\\xyz", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name '" + c.name + "'");
    // Navigations are cleared so that each case checks exactly one navigation.
    web.navigations.clear();
    ShowArticle(context, c.name);
    EXPECT_EQ(context.CurrentPage, c.name);
    EXPECT_EQ(web.navigations, std::vector<std::string>{context.PageFolder + c.name});
    if (c.page) {
      // Only the current page remains, so the page from the previous case is gone by now.
      EXPECT_EQ(FolderNames(context.PageFolder), std::set<std::string>{c.name});
      EXPECT_EQ(ReadFileBytes(context.PageFolder + c.name), *c.page);
    } else {
      EXPECT_TRUE(FolderNames(context.PageFolder).empty());
    }
    ExpectNothingOutsideThePageFolder();
  }
}

// Even an existing cwd/5 gets nothing, so a folder part is not resolved against the working
// directory.
TEST_F(ArticlePageTest, FolderPartIsNotFollowedEvenWhenTheFolderExists) {
  fs::create_directory(root / "cwd/5");
  ShowArticle(context, "5/abc");
  EXPECT_TRUE(FolderNames(root / "cwd/5").empty());
  EXPECT_EQ(context.CurrentPage, "5/abc");
  EXPECT_EQ(web.navigations, std::vector<std::string>{context.PageFolder + "5/abc"});
}

TEST_F(ArticlePageTest, WritesTheImagesTheArticleNames) {
  ShowArticle(context, "2.htm");
  EXPECT_EQ(FolderNames(context.PageFolder), (std::set<std::string>{"2.htm", "1.jpg", "2.jpg"}));
  EXPECT_EQ(ReadFileBytes(context.PageFolder + "1.jpg"), FakeJpeg(1));
  EXPECT_EQ(ReadFileBytes(context.PageFolder + "2.jpg"), FakeJpeg(2));
}

// After the second page, the first page, its images and notes.txt are removed. The three named
// reader files are kept.
TEST_F(ArticlePageTest, LightCleanUpRemovesTheEarlierArticle) {
  ShowArticle(context, "2.htm");
  for (const char* name : {"orrindex.css", "help.html", "search.html", "notes.txt"})
    WriteFileBytes(context.PageFolder + name, name);
  ShowArticle(context, "3.htm");
  EXPECT_EQ(FolderNames(context.PageFolder),
            (std::set<std::string>{"orrindex.css", "help.html", "search.html", "3.htm"}));
}

// The handler cancels only when the URL's file name differs from CurrentPage. A single false in
// cancelled shows that CurrentPage and all three files were in place when the event fired.
TEST_F(ArticlePageTest, CurrentPageIsSetAndThePageWrittenBeforeTheNestedEvent) {
  std::string seenPage;
  std::set<std::string> seenFiles;
  web.beforeNavigate = [&](const std::string& url, bool& cancel) {
    seenPage = context.CurrentPage;
    seenFiles = FolderNames(context.PageFolder);
    cancel = ExtractFileName(url) != context.CurrentPage;
  };
  ShowArticle(context, "2.htm");
  EXPECT_EQ(seenPage, "2.htm");
  EXPECT_EQ(seenFiles, (std::set<std::string>{"2.htm", "1.jpg", "2.jpg"}));
  EXPECT_EQ(web.cancelled, std::vector<bool>{false});
}

// A stale file of the same name is overwritten, and a second navigation happens instead of the
// call being skipped.
TEST_F(ArticlePageTest, SameNameTwiceDecodesAgain) {
  ShowArticle(context, "1.htm");
  WriteFileBytes(context.PageFolder + "1.htm", "stale");
  ShowArticle(context, "1.htm");
  EXPECT_EQ(ReadFileBytes(context.PageFolder + "1.htm"), Html(1));
  EXPECT_EQ(web.navigations.size(), 2u);
}

TEST_F(ArticlePageTest, BadEntriesGiveAnEmptyPageAndStillNavigate) {
  // 0x10000000 is 268435456. Used as an article number, its index entry points beyond the end of
  // the database.
  const std::string pastTheFile = std::to_string(0x10000000);  // index entry lies past the end of file
  const std::string pastTheTable = "3000";                     // inside the file, past the table
  for (const std::string& number : {std::string("8"), std::string("9"), pastTheFile, pastTheTable}) {
    SCOPED_TRACE(number);
    const std::string name = number + ".htm";
    ShowArticle(context, name);
    EXPECT_EQ(context.CurrentPage, name);
    EXPECT_EQ(web.navigations.back(), context.PageFolder + name);
    ExpectNothingOutsideThePageFolder();
    const std::set<std::string> files = FolderNames(context.PageFolder);
    EXPECT_LE(files.size(), 1u);
    // For 8, 9 and pastTheFile, an empty page file is written. For 3000, only "at most one file"
    // is required.
    if (number != pastTheTable) {  // whatever lies past the table is not fixed; the rest is
      EXPECT_EQ(files, std::set<std::string>{name});
      EXPECT_EQ(ReadFileBytes(context.PageFolder + name), "");
    }
  }
}

// While another stream holds the page exclusively, the write fails silently: the old bytes stay,
// and CurrentPage is still set.
TEST_F(ArticlePageTest, LockedPageFileAndMissingFolderAreSwallowed) {
  WriteFileBytes(context.PageFolder + "3.htm", "held");
  {
    FileStream holder(context.PageFolder + "3.htm", OpenMode::ReadExclusive);
    EXPECT_NO_THROW(ShowArticle(context, "3.htm"));
  }
  EXPECT_EQ(ReadFileBytes(context.PageFolder + "3.htm"), "held");
  EXPECT_EQ(context.CurrentPage, "3.htm");

  // With a folder that does not exist, navigation still targets it, and no folder is created
  // anywhere under root.
  context.PageFolder = root / "gone/";
  EXPECT_NO_THROW(ShowArticle(context, "1.htm"));
  EXPECT_EQ(context.CurrentPage, "1.htm");
  EXPECT_EQ(web.navigations.back(), root / "gone/1.htm");
  ExpectNothingOutsideThePageFolder();
}

// The throw comes from navigation, which is the last step: the page is already written and
// CurrentPage set, and the exception reaches the caller.
TEST_F(ArticlePageTest, RefusedNavigationPassesOnAfterThePageIsWritten) {
  web.refuseNavigate = true;
  EXPECT_THROW(ShowArticle(context, "1.htm"), std::runtime_error);
  EXPECT_EQ(context.CurrentPage, "1.htm");
  EXPECT_EQ(ReadFileBytes(context.PageFolder + "1.htm"), Html(1));
}

// What page production reports: the decode's verdict and the image files, from one decode.
TEST_F(ArticlePageTest, ProduceArticlePageReportsTheDecodeAndTheImages) {
  // Entry 9 is written but neither complete nor empty. "5/1.htm" is refused before any writing.
  // Image paths are full paths, in the order the page names them.
  const struct {
    const char* name;
    bool written, complete, empty;
    std::vector<std::string> images;
  } cases[] = {
      {"2.htm", true, true, false, {"1.jpg", "2.jpg"}},
      {"1.htm", true, true, false, {}},
      {"8.htm", true, false, true, {}},
      {"9.htm", true, false, false, {}},
      {"5/1.htm", false, false, false, {}},
  };
  for (const auto& c : cases) {
    const ArticlePage page = ProduceArticlePage(context, c.name);
    EXPECT_EQ(page.written, c.written) << c.name;
    EXPECT_EQ(page.article.complete, c.complete) << c.name;
    EXPECT_EQ(page.article.empty, c.empty) << c.name;
    std::vector<std::string> expected;
    for (const std::string& image : c.images) expected.push_back(context.PageFolder + image);
    EXPECT_EQ(page.images, expected) << c.name;
    // The decode's byte count equals the size of the file on disk.
    if (c.written) {
      EXPECT_EQ(page.article.bytes,
                static_cast<std::int64_t>(ReadFileBytes(context.PageFolder + c.name).size()))
          << c.name;
    }
  }
  ExpectNothingOutsideThePageFolder();
}

// A disk that fills up inside the page: the failure is swallowed like any other, the page is shown
// with what fit, and no image is written for a page that was cut short.
TEST_F(ArticlePageTest, AFullDiskIsSwallowedAndStillNavigates) {
  {
    // Writes are capped at 20 bytes. The test is skipped where the limit cannot be applied.
    test::ScopedFileSizeLimit limit(20);
    if (!limit.Enforced()) GTEST_SKIP() << "no per-process file size limit on this system";
    EXPECT_NO_THROW(ShowArticle(context, "2.htm"));
  }
  EXPECT_EQ(FolderNames(context.PageFolder), std::set<std::string>{"2.htm"});
  // The page keeps its first 20 bytes. Neither image is written, even though both exist in the
  // database.
  EXPECT_EQ(ReadFileBytes(context.PageFolder + "2.htm"), ArticleFixture().articles[2].substr(0, 20));
  EXPECT_EQ(context.CurrentPage, "2.htm");
  EXPECT_EQ(web.navigations.back(), context.PageFolder + "2.htm");
}

}  // namespace
}  // namespace vellumar
