// The shell's address codec: percent-encoding both ways, file URLs to and from local paths, and the
// form report. No display needed.
#include "app/shell/address.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

TEST(PercentCodec, DecodesWhatItEncodesForEveryByte) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  // Encoding then decoding must return every one of the 256 byte values.
  EXPECT_EQ(PercentDecode(PercentEncode(every)), every);
  // The second argument names the bytes kept as they are: "/" survives here but is encoded in the
  // next line, and "~" is never encoded.
  EXPECT_EQ(PercentEncode("a/b c~", "/"), "a/b%20c~");
  EXPECT_EQ(PercentEncode("a/b"), "a%2Fb");
  // Escapes that are not followed by two hex digits are copied literally. In "%%41" the first "%"
  // is kept and "%41" still decodes. Hex digits are read in either case.
  const struct {
    const char* encoded;
    const char* decoded;
  } cases[] = {
      {"a%20b", "a b"}, {"%41%61", "Aa"}, {"%e2%82%AC", "\xE2\x82\xAC"},
      {"100%", "100%"}, {"x%2", "x%2"},   {"%zz", "%zz"},
      {"%%41", "%A"},   {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentDecode(c.encoded), c.decoded) << c.encoded;
}

TEST(FileUrlFromPath, EncodesEveryByteOutsideTheUnreservedSet) {
  EXPECT_EQ(FileUrlFromPath("/tmp/app/HTML/123.htm"), "file:///tmp/app/HTML/123.htm");
  // Blank, "#", "%" and "?" are encoded while "/" separators stay.
  EXPECT_EQ(FileUrlFromPath("/tmp/my app/#1%/a?.htm"), "file:///tmp/my%20app/%231%25/a%3F.htm");
  // Bytes above 0x7F are encoded one by one in upper-case hex.
  EXPECT_EQ(FileUrlFromPath("/t\xC3\xA9/x"), "file:///t%C3%A9/x");
}

// What the reader hands the view and what the view reports back name the same file, on every
// system: a well-formed file URL (no host, the path after a third slash) and back.
TEST(FileUrlFromPath, ComesBackAsAPathOfTheSameFile) {
  // Real files are written so that fs::equivalent can compare the files themselves rather than the
  // spelling of their paths.
  test::TempDir dir;
  namespace fs = std::filesystem;
  for (const std::string name : {"plain.orx", "a b#1%;.orx"}) {
    const std::string path = dir / name;
    test::WriteFileBytes(path, "x");
    const std::string url = FileUrlFromPath(path);
    EXPECT_EQ(url.rfind("file:///", 0), 0u) << url;
    const std::string back = LocalPathFromUrl(url);
    std::error_code error;
    // The error_code form keeps a missing file from throwing; a failed call returns false and the
    // message is shown.
    EXPECT_TRUE(fs::equivalent(back, path, error)) << url << " gave " << back << ": " << error.message();
  }
}

// Backslashes become slashes, and a slash before a letter and a colon is dropped. "/1:/x" keeps it
// because a digit is no drive letter, and "/C" because no colon follows.
TEST(ComparablePath, GivesTheReadersPathAndTheViewsReportOneSpelling) {
  const struct {
    const char* path;
    const char* comparable;
  } cases[] = {
      {"/tmp/app/HTML/3.htm", "/tmp/app/HTML/3.htm"},
      {"C:\\Reader\\HTML\\3.htm", "C:/Reader/HTML/3.htm"},
      {"/C:/Reader/HTML/3.htm", "C:/Reader/HTML/3.htm"},  // file:///C:/Reader/... as a view reports it
      {"/c:\\x", "c:/x"},
      {"/1:/x", "/1:/x"},  // not a drive
      {"/C", "/C"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ComparablePath(c.path), c.comparable) << c.path;
}

TEST(ParseFormsReport, ReadsCountFormsNamesAndValues) {
  const DocumentForms forms =
      ParseFormsReport("2\nsearch_keyword=gr%C3%A9ek&search_submit=Go\n\nname%3D=a%26b%0Ac");
  EXPECT_EQ(forms.formElementCount, 2);
  ASSERT_EQ(forms.forms.size(), 3u);
  ASSERT_EQ(forms.forms[0].size(), 2u);
  EXPECT_EQ(forms.forms[0][0].name, "search_keyword");
  EXPECT_EQ(forms.forms[0][0].value,
            "gr\xC3\xA9"
            "ek");
  EXPECT_EQ(forms.forms[0][1].value, "Go");
  EXPECT_TRUE(forms.forms[1].empty());
  ASSERT_EQ(forms.forms[2].size(), 1u);
  EXPECT_EQ(forms.forms[2][0].name, "name=");
  EXPECT_EQ(forms.forms[2][0].value, "a&b\nc");
}

TEST(ParseFormsReport, DocumentWithoutForms) {
  const DocumentForms forms = ParseFormsReport("0");
  EXPECT_EQ(forms.formElementCount, 0);
  EXPECT_TRUE(forms.forms.empty());
}

TEST(ParseFormsReport, RejectsWhatTheScriptNeverProduces) {
  EXPECT_THROW(ParseFormsReport(""), std::runtime_error);
  EXPECT_THROW(ParseFormsReport("undefined"), std::runtime_error);
  // An empty report, a count that is not a number, and a pair without "=" each throw.
  EXPECT_THROW(ParseFormsReport("1\nno-equals-sign"), std::runtime_error);
}

TEST(LocalPathFromUrl, DecodesFileUrlsAndLeavesOtherAddresses) {
  EXPECT_EQ(LocalPathFromUrl("file:///a/b%20c/1.htm"), "/a/b c/1.htm");
  EXPECT_EQ(LocalPathFromUrl("file:///a/%E2%82%AC.htm"), "/a/\xE2\x82\xAC.htm");
  // As in PercentDecode, a "%" without two hex digits stays as it is.
  EXPECT_EQ(LocalPathFromUrl("file:///a/100%.htm"), "/a/100%.htm");  // not an escape: kept
  EXPECT_EQ(LocalPathFromUrl("file:///a/x%2"), "/a/x%2");
  // With a "?" in the address, the result keeps "%20" undecoded.
  EXPECT_EQ(LocalPathFromUrl("file:///a/command_find?search_keyword=a%20b"),
            "/a/command_find?search_keyword=a%20b");
  EXPECT_EQ(LocalPathFromUrl("http://host/a%20b.htm"), "http://host/a%20b.htm");
  // A plain path that is not a file URL comes back unchanged.
  EXPECT_EQ(LocalPathFromUrl("C:\\Reader\\HTML\\1.htm"), "C:\\Reader\\HTML\\1.htm");
  EXPECT_EQ(LocalPathFromUrl(""), "");
}

}  // namespace
}  // namespace vellumar
