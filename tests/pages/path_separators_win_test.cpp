// Path delimiters on Windows: both slashes and the colon that ends a drive name. The colon also
// starts a stream name (12.htm:x), so such a page name has a folder part and is never written.
#include <gtest/gtest.h>

#include "pages/text_rules.h"

namespace vellumar {
namespace {

TEST(PathDelimiters, SlashesAndTheColon) {
  EXPECT_TRUE(IsPathDelimiter('/'));
  EXPECT_TRUE(IsPathDelimiter('\\'));
  EXPECT_TRUE(IsPathDelimiter(':'));
  EXPECT_FALSE(IsPathDelimiter('.'));
}

TEST(PathDelimiters, AColonEndsTheDriveOrFolderPart) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
    const char* ext;
  };
  const Case cases[] = {
      {"c:12.jpg", "12.jpg", "c:", ".jpg"},
      {"C:\\Reader\\HTML\\123.htm", "123.htm", "C:\\Reader\\HTML\\", ".htm"},
      {"12.htm:x.htm", "x.htm", "12.htm:", ".htm"},
      {"a.b:c", "c", "a.b:", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
  }
}

}  // namespace
}  // namespace vellumar
