// Pages past the display limit are replaced on screen by a notice, and only on screen.
#include "app/shell/display_limit.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace vellumar::test {
namespace {

TEST(PageToDisplay, APageUpToTheLimitIsShownItself) {
  TempDir dir;
  // Sizes 0 and 30000 and exactly kDisplayLimit all return the page itself, so the limit is
  // inclusive.
  for (const std::uint64_t size : {std::uint64_t{0}, std::uint64_t{30000}, kDisplayLimit}) {
    WriteFileBytes(dir / "12.htm", std::string(size, 'x'));
    EXPECT_EQ(PageToDisplay(dir / "12.htm"), dir / "12.htm") << size;
  }
  // No notice file was written beside the page for any of these sizes.
  EXPECT_EQ(FolderNames(dir.path()), std::set<std::string>{"12.htm"});
  // A missing page is returned as it stands, not replaced.
  EXPECT_EQ(PageToDisplay(dir / "missing.htm"), dir / "missing.htm");
}

TEST(PageToDisplay, ALargerPageGivesANoticeBesideItAndStaysAsWritten) {
  TempDir dir;
  // Three bytes of markup put the page just past the limit.
  const std::string page = "<p>" + std::string(kDisplayLimit, 'x');
  WriteFileBytes(dir / "12.htm", page);
  const std::string shown = PageToDisplay(dir / "12.htm");
  // Beside the page, whichever separator the folder's path was written with.
  EXPECT_EQ(std::filesystem::path(shown), std::filesystem::path(dir / kTooLargePageName));
  const std::string notice = ReadFileBytes(shown);
  EXPECT_NE(notice.find("This article is too large to show"), std::string::npos);
  EXPECT_NE(notice.find("The page 12.htm holds 4.0 MB of HTML"), std::string::npos) << notice;
  EXPECT_NE(notice.find(dir / "12.htm"), std::string::npos);
  // The original page keeps its bytes; only what is shown changes.
  EXPECT_EQ(ReadFileBytes(dir / "12.htm"), page);
}

TEST(TooLargePageText, NamesAreText) {
  // 29u << 20 is 30408704 bytes, reported as 29.0 MB, so an MB here is 2^20 bytes; both names are
  // escaped as text.
  const std::string text = TooLargePageText("<b>x</b>.htm", 29u << 20, "/tmp/<i>/x.htm");
  EXPECT_NE(text.find("&lt;b&gt;x&lt;/b&gt;.htm holds 29.0 MB"), std::string::npos) << text;
  EXPECT_EQ(text.find("<b>x"), std::string::npos);
  EXPECT_EQ(text.find("<i>"), std::string::npos);
}

}  // namespace
}  // namespace vellumar::test
