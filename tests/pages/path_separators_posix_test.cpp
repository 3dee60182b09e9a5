// Path delimiters on POSIX: both slashes (pages and links may carry either), never the colon, which
// is an ordinary byte of a file name here.
#include <gtest/gtest.h>

#include "pages/text_rules.h"

namespace vellumar {
namespace {

TEST(PathDelimiters, SlashesButNotTheColon) {
  EXPECT_TRUE(IsPathDelimiter('/'));
  EXPECT_TRUE(IsPathDelimiter('\\'));
  EXPECT_FALSE(IsPathDelimiter(':'));
  EXPECT_FALSE(IsPathDelimiter('.'));
}

TEST(PathDelimiters, AColonBelongsToTheFileName) {
  EXPECT_EQ(ExtractFileName("c:12.jpg"), "c:12.jpg");
  EXPECT_EQ(ExtractFilePath("c:12.jpg"), "");
  EXPECT_EQ(ExtractFileExt("c:12.jpg"), ".jpg");
  EXPECT_EQ(ExtractFileName("/pages/12.htm:x.htm"), "12.htm:x.htm");
}

}  // namespace
}  // namespace vellumar
