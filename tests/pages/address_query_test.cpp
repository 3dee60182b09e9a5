// Reading addresses: percent- and form-decoding byte by byte, and a query's pairs.
#include "pages/address_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumar {
namespace {

TEST(AddressQuery, DecodesPercentAndFormTextByteForByte) {
  using namespace std::string_literals;
  const struct {
    std::string text, percent, form;
  } cases[] = {
      {"a%20b", "a b", "a b"},
      {"%e2%82%AC", "\xE2\x82\xAC", "\xE2\x82\xAC"},  // a three-byte UTF-8 character, hex of both cases
      {"caf\xC3\xA9", "caf\xC3\xA9", "caf\xC3\xA9"},  // raw UTF-8 passes as it is
      {"a%00b", "a\0b"s, "a\0b"s},                    // a NUL is a byte like any other
      {"a+b%2B", "a+b+", "a b+"},                     // '+' is a space in a form only, %2B a plus
      {"100%", "100%", "100%"},                       // malformed escapes stay as they are
      {"x%2", "x%2", "x%2"},
      {"%zz%4", "%zz%4", "%zz%4"},
      {"%+41", "%+41", "% 41"},
      {"%%41", "%A", "%A"},
      {"%4%41", "%4A", "%4A"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PercentDecode(c.text), c.percent) << c.text;
    EXPECT_EQ(FormDecode(c.text), c.form) << c.text;
  }
}

TEST(AddressQuery, SplitsPairsUpToTheFragmentWithoutDecoding) {
  const struct {
    const char* query;
    std::vector<std::pair<std::string, std::string>> pairs;
  } cases[] = {
      {"open=1-2&page=3.htm", {{"open", "1-2"}, {"page", "3.htm"}}},
      {"q=a%20b&start=10#top", {{"q", "a%20b"}, {"start", "10"}}},
      {"q=a=b&flag&&x=", {{"q", "a=b"}, {"flag", ""}, {"", ""}, {"x", ""}}},
      {"a=1&", {{"a", "1"}}},
      {"#a=1", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> got;
    for (const QueryPair& pair : QueryPairs(c.query)) got.emplace_back(pair.key, pair.value);
    EXPECT_EQ(got, c.pairs) << c.query;
  }
}

TEST(AddressQuery, SplitsALocalAddressIntoItsPageNameAndQuery) {
  const struct {
    const char* address;
    bool local;
    const char* name;
    const char* query;
  } cases[] = {
      {"/tmp/HTML/library.htm?open=1-2", true, "library.htm", "open=1-2"},
      {"C:\\Reader\\HTML\\Bookmarks.HTM", true, "Bookmarks.HTM", ""},
      {"history.htm?q=a/b://c", true, "history.htm", "q=a/b://c"},  // a web address in the query is text
      {"/a/b/?x", true, "", "x"},
      {"http://example.org/library.htm?open=1-2", false, "", ""},
      {"file:///tmp/library.htm", false, "", ""},
  };
  for (const auto& c : cases) {
    const std::optional<LocalAddress> address = SplitLocalAddress(c.address);
    ASSERT_EQ(address.has_value(), c.local) << c.address;
    if (!address) continue;
    EXPECT_EQ(address->name, c.name) << c.address;
    EXPECT_EQ(address->query, c.query) << c.address;
  }
  EXPECT_TRUE(IsPageName("LIBRARY.htm", "library.htm"));
  EXPECT_FALSE(IsPageName("library.html", "library.htm"));
  EXPECT_FALSE(IsPageName("\xC9t\xC9.htm", "\xE9t\xE9.htm"));  // ASCII letters only, whatever the bytes
}

}  // namespace
}  // namespace vellumar
