/*
 * Tests the help page: HelpPageText's markup, and ShowHelpPage, which writes that text to
 * help.html in the page folder and sends the browser there. The text tests check the line
 * structure (CR separators, printable ASCII only), split the last line into a heading and
 * paragraphs on double breaks, and require every anchor to open a blank target. The fixture shares
 * one PageContext over an in-memory small encyclopedia, a recording browser and a temp folder with
 * an HTML subfolder. The failure tests fix the fallback order: if the help page cannot be written
 * or shown, 2670.htm becomes the current page and is shown instead, and a failure there leaves
 * ShowHelpPage.
 */
#include "pages/help_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "pages/page_file.h"
#include "tests/support/fixtures.h"
#include "tests/support/recording_browser.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempDir;

// Each CR LF pair ends one line, so "a\r\nb\r\n" gives {"a","b"}; bytes after the last pair are
// not returned but fail the expectation, so a missing final break is caught rather than silently
// dropped.
std::vector<std::string> SplitCrLf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // start jumps past both break bytes; when no pair is left, start sits just after the last break,
  // which is what the check below compares with the size.
  for (std::size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(bytes.substr(start, at - start));
  EXPECT_EQ(start, bytes.size()) << "text after the last CR LF";
  return lines;
}

// The whole style sheet is expected as one line, with no separators between rules and the closing
// style tag directly after the last rule.
const char kStyleLine[] =
    "body {color: black;margin: 10;padding: 0;}"
    "a {text-decoration: none;color: #002bb8;background: none;}"
    "a:visited {color: #5a3696;}"
    "a:active {color: #faa700;}"
    "a:hover {text-decoration: underline;}"
    "a.stub {color: #772233;}"
    "img {border: none;vertical-align: middle;}"
    "p {margin: .4em 0 .5em 0;line-height: 1.5em;}"
    "p img {margin: 0;}"
    "hr {height: 1px;color: #aaa;background-color: #aaa;border: 0;margin: .2em 0 .2em 0;}"
    "h1, h2, h3, h4, h5, h6 {color: black;background: none;font-weight: normal;margin: 0;"
    "border-bottom: 1px solid #aaa;}"
    "ul {line-height: 1.5em;list-style-type: square;margin: .3em 0 0 1.5em;padding: 0;}"
    "ol {line-height: 1.5em;margin: .3em 0 0 3.2em;padding: 0;}"
    "li {margin-bottom: .1em;}"
    "dt {font-weight: bold;margin-bottom: .1em;}"
    "dl {margin-top: .2em;margin-bottom: .5em;}"
    "dd {line-height: 1.5em;margin-left: 2em;margin-bottom: .1em;}"
    "</style>";

TEST(HelpPageText, FiveLinesJoinedByCrOnly) {
  const std::string text = HelpPageText();
  // Four CRs mean five lines; with no LF anywhere, the CR LF endings in the written file must come
  // from the file writer.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 4);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // Iterating as unsigned char keeps bytes of 128 and above from comparing as negative values.
  for (unsigned char c : text) EXPECT_TRUE(c == '\r' || (c >= 32 && c < 127)) << int(c);
}

TEST(HelpPageText, BodyHasHeadingFiveParagraphsAndBlankTargetLinks) {
  const std::string text = HelpPageText();
  // The body is the last of the five lines, after the final CR.
  const std::string body = text.substr(text.rfind('\r') + 1);
  const std::string heading = "<body leftmargin=10><center><h2>Vellumar</h2></center><br><br>";
  ASSERT_EQ(body.compare(0, heading.size(), heading), 0);
  // Stripping the heading, which ends in its own double break, keeps the first paragraph from
  // showing up as an empty piece.
  const std::string paragraphs = body.substr(heading.size());
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t at = paragraphs.find("<br><br>", start);
    parts.push_back(paragraphs.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    // 8 is the length of "<br><br>".
    start = at + 8;
  }
  ASSERT_EQ(parts.size(), 5u);
  // rfind from position 0 is a starts-with test.
  EXPECT_EQ(parts[4].rfind("Author: ", 0), 0u);
  EXPECT_NE(parts[4].find("<br>"), std::string::npos);
  EXPECT_NE(parts[2].find("(Subjects Index, Title Index, Search for keywords, Random subject)"),
            std::string::npos);
  EXPECT_NE(
      parts[1].find("<a href=\"https://foldoc.org/\" target=_blank>Free On-line Dictionary of Computing</a>"),
      std::string::npos);
  EXPECT_NE(parts[1].find(" target=_blank>here</a>"), std::string::npos);
  // The fourth paragraph's link shows its own address.
  const std::size_t href = parts[3].find("<a href=\"");
  ASSERT_NE(href, std::string::npos);
  // 9 is the length of the opening `<a href="`.
  const std::size_t addressStart = href + 9;
  const std::string address = parts[3].substr(addressStart, parts[3].find('"', addressStart) - addressStart);
  EXPECT_NE(parts[3].find("<a href=\"" + address + "\" target=_blank>" + address + "</a>"),
            std::string::npos);
  // Every link opens in a window of its own.
  int links = 0;
  for (std::size_t at = body.find("<a "); at != std::string::npos; at = body.find("<a ", at + 1)) {
    ++links;
    const std::string tag = body.substr(at, body.find('>', at) + 1 - at);
    EXPECT_EQ(tag.rfind("<a href=\"", 0), 0u) << tag;
    // The href's closing quote must be the first quote after the opening one and sit where the
    // 16-byte `" target=_blank>` suffix starts, so nothing stands between the address and the
    // target.
    EXPECT_EQ(tag.find('"', 9), tag.size() - 16) << tag;
    EXPECT_TRUE(tag.ends_with("\" target=_blank>")) << tag;
  }
  EXPECT_EQ(links, 4);
  // No closing body or html tag.
  EXPECT_EQ(body.find("</body>"), std::string::npos);
  EXPECT_EQ(body.find("</html>"), std::string::npos);
}

class HelpPageTest : public testing::Test {
 protected:
  // The constructor body runs after the members are built, so the HTML folder exists before any
  // test writes help.html into it.
  HelpPageTest() : database(std::make_unique<MemoryStream>(test::SmallEncyclopedia().Bytes())) {
    fs::create_directory(root / "HTML");
  }
  TempDir root;
  Database database;
  test::RecordingBrowser web;
  PageContext context{database, root / "HTML/", web, ""};
};

TEST_F(HelpPageTest, WritesFiveCrLfLinesAndShowsThem) {
  // The 5000 stale bytes would survive past the fifth line if the file were not truncated, and
  // SplitCrLf would then report them.
  test::WriteFileBytes(context.PageFolder + "help.html", std::string(5000, 'x'));  // replaced, not reused
  ShowHelpPage(context);
  const std::vector<std::string> lines = SplitCrLf(ReadFileBytes(context.PageFolder + "help.html"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(
      lines[0],
      "<html lang=en xml:lang=en xmlns=\"http://www.w3.org/1999/xhtml\"><head><meta content=\"text/html; "
      "charset=utf-8\" http-equiv=\"Content-Type\">");
  EXPECT_EQ(lines[1], "<style type=\"text/css\">");
  EXPECT_EQ(lines[2], kStyleLine);
  EXPECT_EQ(lines[3], "</head>");
  EXPECT_EQ(lines[4].rfind("<body leftmargin=10>", 0), 0u);
  EXPECT_EQ(web.navigations, std::vector<std::string>{context.PageFolder + "help.html"});
  // A successful help page leaves CurrentPage empty, as it started.
  EXPECT_EQ(context.CurrentPage, "");
}

TEST_F(HelpPageTest, UnwritablePageFolderShowsTheSubjectIndex) {
  test::WriteFileBytes(root / "file", "a regular file");
  // With a regular file as the parent, neither the folder nor any file under it can be created.
  context.PageFolder = root / "file/HTML/";  // under a regular file: nothing can be created
  EXPECT_NO_THROW(ShowHelpPage(context));
  EXPECT_EQ(web.navigations, std::vector<std::string>{context.PageFolder + "2670.htm"});
  EXPECT_EQ(context.CurrentPage, "2670.htm");
}

TEST_F(HelpPageTest, RefusedNavigationFallsBackAndTheFallbackFailurePassesOn) {
  web.refuseNavigate = true;  // refuses the help page and then the subject index too
  // The refused help page is caught and the fallback is tried; the fallback's own refusal is what
  // escapes.
  EXPECT_THROW(ShowHelpPage(context), std::runtime_error);
  // CurrentPage and the fallback file are both in place before the refused navigation, so they
  // survive it.
  EXPECT_EQ(context.CurrentPage, "2670.htm");
  EXPECT_EQ(ReadFileBytes(context.PageFolder + "2670.htm"), test::SmallEncyclopedia().articles.at(2670));
}

}  // namespace
}  // namespace vellumar
