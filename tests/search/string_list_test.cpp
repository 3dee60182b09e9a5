/*
 * Checks StringList as a positional list of strings. Items keep their append order and their
 * duplicates. At throws ListIndexError whose message carries the rejected position. Find returns
 * the first exactly equal item at or after a start position, or -1.
 */
#include "search/string_list.h"

#include <gtest/gtest.h>

namespace vellumar {
namespace {

TEST(StringList, ReadsByPositionInAppendOrderWithDuplicates) {
  StringList list;
  list.Add("b");
  list.Add("a");
  list.Add("b");
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.At(0), "b");
  EXPECT_EQ(list.At(1), "a");
  EXPECT_EQ(list.At(2), "b");
}

TEST(StringList, PositionOutsideTheListFailsWithItsNumber) {
  StringList list;
  list.Add("only");
  list.Add("two");
  // Positions are held as long long so that -1 and 65536 reach At as written, and each message
  // must show the number as passed.
  const struct {
    long long position;
    const char* message;
  } cases[] = {
      {2, "List index out of bounds (2)"},
      {-1, "List index out of bounds (-1)"},
      {65536, "List index out of bounds (65536)"},
  };
  for (const auto& c : cases) {
    try {
      (void)list.At(c.position);
      // Reached only when At returns instead of throwing, so a missing error fails the case.
      ADD_FAILURE() << "no error for " << c.position;
    } catch (const ListIndexError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(StringList, FindReturnsTheFirstEqualItemFromAPosition) {
  StringList list;
  // Empty items and case variants show that Find compares whole items exactly: "c" and "ca" do not
  // hit "cat", and "Cat" is not "cat".
  for (const char* item : {"", "cat", "Cat", "", "cat", "cats", "ca"}) list.Add(item);
  const struct {
    const char* text;
    int from;
    int found;
  } cases[] = {
      {"cat", 0, 1}, {"cat", 2, 4}, {"cat", 5, -1}, {"", 0, 0},     {"", 1, 3},
      {"Cat", 0, 2}, {"ca", 0, 6},  {"cats", 0, 5}, {"dog", 0, -1}, {"c", 0, -1},
  };
  // Trace: "cat" from 2 skips item 1 and finds 4; from 5 nothing equals it, so -1.
  for (const auto& c : cases) EXPECT_EQ(list.Find(c.text, c.from), c.found) << c.text << " from " << c.from;
  // An empty list finds nothing, not even the empty string.
  EXPECT_EQ(StringList().Find("", 0), -1);
}

TEST(StringList, EmptyListHasNoPositionZero) {
  StringList list;
  EXPECT_TRUE(list.Empty());
  EXPECT_THROW((void)list.At(0), ListIndexError);
}

}  // namespace
}  // namespace vellumar
