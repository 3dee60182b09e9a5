/*
 * Tests the string and number helpers the page code relies on: Pos, Copy and Delete with 1-based
 * positions that clamp instead of failing, ASCII-only LowerCase, splitting a path into name,
 * folder and extension, StrToInt with decimal and hex forms, and IntToStr. Most tests run a case
 * table and print the input when a case fails. StrToInt either returns a 32-bit value or throws
 * ConvertError with a message that quotes the text.
 */
#include "pages/text_rules.h"

#include <gtest/gtest.h>

#include <optional>

namespace vellumar {
namespace {

TEST(TextRules, PosFindsFirstOccurrenceCountingFromOne) {
  struct Case {
    const char* piece;
    const char* text;
    int expected;
  };
  // Positions count from 1 and 0 means no match; an empty piece never matches, even in empty text,
  // and matching is case-sensitive. With repeats, the first match wins: "<img " in "a<img <img "
  // is 2.
  const Case cases[] = {
      {"b", "abcb", 2}, {"abc", "abc", 1}, {"c", "abc", 3}, {"x", "abc", 0},    {"", "abc", 0},
      {"a", "", 0},     {"", "", 0},       {"B", "abc", 0}, {"abcd", "abc", 0}, {"<img ", "a<img <img ", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Pos(c.piece, c.text), c.expected) << c.piece << " in " << c.text;
}

TEST(TextRules, PosIsByteExactAcrossNul) {
  // Built with an explicit length so the NUL is part of the text; the quote sits at byte 3, which
  // is position 4.
  const std::string text("a\0b\"c", 5);
  EXPECT_EQ(Pos("\"", text), 4);
  EXPECT_EQ(Pos(std::string_view("\0b", 2), text), 2);
}

TEST(TextRules, CopyClampsStartAndCount) {
  struct Case {
    const char* text;
    int index;
    int count;
    const char* expected;
  };
  // An index below 1 acts as 1, so (-5,2) and (0,2) both give "ab"; a count past the end stops at
  // the end; an index past the end or a count of 0 or less gives "". The INT_MAX count shows that
  // index plus count does not wrap.
  const Case cases[] = {
      {"abcdef", 2, 3, "bcd"},       {"abcdef", 0, 2, "ab"}, {"abcdef", -5, 2, "ab"},
      {"abcdef", 5, 10, "ef"},       {"abcdef", 6, 1, "f"},  {"abcdef", 7, 1, ""},
      {"abcdef", 2, -1, ""},         {"abcdef", 2, 0, ""},   {"", 1, 5, ""},
      {"abc", 1, 2147483647, "abc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Copy(c.text, c.index, c.count), c.expected) << c.text << " " << c.index << " " << c.count;
}

TEST(TextRules, DeleteRemovesOnlyWithinTheText) {
  struct Case {
    const char* text;
    int index;
    int count;
    const char* expected;
  };
  // Unlike Copy, an index of 0 deletes nothing. A count past the end is cut at the end, so (5,10)
  // leaves "abcd"; an index past the end, or a count of 0 or less, changes nothing.
  const Case cases[] = {
      {"abcdef", 2, 3, "aef"},     {"abcdef", 1, 1, "bcdef"},
      {"abcdef", 5, 10, "abcd"},   {"abcdef", 0, 2, "abcdef"},
      {"abcdef", 7, 1, "abcdef"},  {"abcdef", 2, 0, "abcdef"},
      {"abcdef", 2, -3, "abcdef"}, {"", 1, 1, ""},
      {"abc", 1, 2147483647, ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    Delete(text, c.index, c.count);
    EXPECT_EQ(text, c.expected) << c.text << " " << c.index << " " << c.count;
  }
}

TEST(TextRules, LowerCaseTouchesOnlyAsciiLetters) {
  EXPECT_EQ(LowerCase("ABC xyz 12.HTM [@]"), "abc xyz 12.htm [@]");
  const std::string high("\xC4\xD6\xDC", 3);  // Latin-1 capitals stay as they are
  // Only A to Z change; bytes of 0x80 and above pass through untouched.
  EXPECT_EQ(LowerCase(high), high);
}

TEST(TextRules, FileNameFolderAndExtension) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
    const char* ext;
  };
  // The folder part keeps its trailing delimiter. The extension starts at the last dot of the name
  // part, dot included, so "a.b/c" has none and "trailing." has "."; a path that ends in a
  // delimiter has an empty name.
  const Case cases[] = {
      {"/home/r/html/123.htm", "123.htm", "/home/r/html/", ".htm"},
      {"c:\\reader\\html\\123.htm", "123.htm", "c:\\reader\\html\\", ".htm"},
      {"123.htm", "123.htm", "", ".htm"},
      {"images/12.jpg", "12.jpg", "images/", ".jpg"},
      {"a.b/c", "c", "a.b/", ""},
      {"a.b\\c", "c", "a.b\\", ""},
      {"1.jpg.jpg", "1.jpg.jpg", "", ".jpg"},
      {"12.JPG", "12.JPG", "", ".JPG"},
      {"noext", "noext", "", ""},
      {"trailing.", "trailing.", "", "."},
      {"dir/", "", "dir/", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
  }
}

TEST(TextRules, IntegerRule) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> expected;
  };
  // Accepted: leading spaces (not tabs), at most one sign, then decimal or hex after $, x, X, 0x
  // or 0X. Hex is read as 32 bits, so $FFFFFFFF is -1, and the minus applies afterwards:
  // -$FFFFFFFF is 1. Leading zeros never count against the range, but decimal must fit int32 and
  // hex must fit in 32 bits, so $100000000 fails.
  const Case cases[] = {
      {"0", 0},
      {"5", 5},
      {"  5", 5},
      {"+5", 5},
      {"-5", -5},
      {"  -5", -5},
      {"0123", 123},
      {"000", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"00000000002147483647", 2147483647},
      {"$1F", 31},
      {"$1f", 31},
      {"x1F", 31},
      {"X1f", 31},
      {"0x1F", 31},
      {"0X1F", 31},
      {"+$10", 16},
      {"$0000000001", 1},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"-$1", -1},
      {"-$FFFFFFFF", 1},
      {"-$80000000", INT32_MIN},
      {"  0x10", 16},
      // Conversion failures.
      {"", std::nullopt},
      {" ", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"--5", std::nullopt},
      {"+-5", std::nullopt},
      {"- 5", std::nullopt},
      {"5 ", std::nullopt},
      {"\t5", std::nullopt},
      {"5a", std::nullopt},
      {"12.", std::nullopt},
      {"1 2", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$", std::nullopt},
      {"x", std::nullopt},
      {"0x", std::nullopt},
      {"0X", std::nullopt},
      {"$G", std::nullopt},
      {"$1G", std::nullopt},
      {"$100000000", std::nullopt},
      {"00x1F", std::nullopt},
      {"0$1", std::nullopt},
      {"$-1", std::nullopt},
      {"images/12", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const Case& c : cases) {
    if (c.expected) {
      EXPECT_EQ(StrToInt(c.text), *c.expected) << "'" << c.text << "'";
    } else {
      // Rows without a value must throw ConvertError, never return.
      EXPECT_THROW(StrToInt(c.text), ConvertError) << "'" << c.text << "'";
    }
  }
}

TEST(TextRules, ConversionFailureNamesTheText) {
  try {
    StrToInt("12.");
    FAIL() << "no exception";
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "'12.' is not a valid integer value");
  }
}

TEST(TextRules, IntToStrIsPlainDecimal) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(42), "42");
  EXPECT_EQ(IntToStr(-7), "-7");
  // An unsigned argument prints its full unsigned value; that is how image -1 gets the name
  // 4294967295.jpg.
  EXPECT_EQ(IntToStr(4294967295u), "4294967295");
  EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
}

}  // namespace
}  // namespace vellumar
