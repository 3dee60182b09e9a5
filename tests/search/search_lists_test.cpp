/*
 * Tests SplitBlock, which cuts a block at each backquote and appends the pieces to a StringList.
 * Also tests LoadSearchLists, which reads a database's titles and keywords blocks into the two
 * lists of SearchLists. A load reads nothing when both lists already hold items; when either is
 * empty, it reads and appends both. Databases are built with BuildDatabase and read either from
 * memory or through a stream that counts reads. Some are cut short or given damaged sizes to show
 * what is read then.
 */
#include "search/search_lists.h"

#include <gtest/gtest.h>

#include <vector>

#include "database/database_writer.h"
#include "tests/support/counting_stream.h"
#include "tests/support/fixtures.h"

namespace vellumar {
namespace {

// Copies the items out so that whole lists compare with one EXPECT_EQ.
std::vector<std::string> Items(const StringList& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.emplace_back(list.At(i));
  return items;
}

using Strings = std::vector<std::string>;

// The items put back together with the separator: the block that was read.
std::string Joined(const StringList& list) {
  std::string text;
  for (int i = 0; i < list.Count(); ++i) (text += (i ? "`" : "")) += list.At(i);
  return text;
}

// The item count is the separator count plus one. The last case is built with an explicit length
// so that its NUL byte stays in the block.
TEST(SplitBlock, SeparatorsGiveOneMoreItemThanTheyAre) {
  const struct {
    std::string block;
    Strings items;
  } cases[] = {
      {"`Alpha`Beta", {"", "Alpha", "Beta"}},
      {"`Alpha`Beta`", {"", "Alpha", "Beta", ""}},
      {"", {""}},
      {"`", {"", ""}},
      {"a``b", {"a", "", "b"}},
      {"cat", {"cat"}},
      {"``cat", {"", "", "cat"}},
      // Line breaks, NUL and high bytes are item bytes like any other.
      {std::string("a\r\nb`c\0d`\xE9t\xE9", 12), {"a\r\nb", std::string("c\0d", 3), "\xE9t\xE9"}},
  };
  for (const auto& c : cases) {
    StringList list;
    SplitBlock(c.block, list);
    EXPECT_EQ(Items(list), c.items) << "block: " << c.block;
  }
}

TEST(SplitBlock, AppendsBehindWhatIsThere) {
  StringList list;
  // An item added before the split stays first.
  list.Add("kept");
  SplitBlock("x`y", list);
  EXPECT_EQ(Items(list), (Strings{"kept", "x", "y"}));
}

DatabaseContent TwoBlocks(std::string titles, std::string keywords) {
  DatabaseContent c;
  c.titlesBlock = std::move(titles);
  c.keywordsBlock = std::move(keywords);
  // One postings list, holding article 1; the tests read only the two blocks.
  c.postings = {{1}};
  return c;
}

TEST(LoadSearchLists, ReadsBothBlocksIntoTheLists) {
  Database db = test::InMemory(BuildDatabase(TwoBlocks("`Alpha`Beta", "``cat`dog")));
  SearchLists lists;
  LoadSearchLists(db, lists);
  EXPECT_EQ(Items(lists.Titles), (Strings{"", "Alpha", "Beta"}));
  EXPECT_EQ(Items(lists.Keywords), (Strings{"", "", "cat", "dog"}));
}

TEST(LoadSearchLists, EmptyBlocksStillGiveOneItemEach) {
  Database db = test::InMemory(BuildDatabase(TwoBlocks("", "")));
  SearchLists lists;
  LoadSearchLists(db, lists);
  EXPECT_EQ(Items(lists.Titles), Strings{""});
  EXPECT_EQ(Items(lists.Keywords), Strings{""});
}

TEST(LoadSearchLists, SecondLoadReadsNothing) {
  auto stream = std::make_unique<test::CountingStream>(BuildDatabase(TwoBlocks("", "")));
  // A reference taken before ownership moves into the Database, so the counts can still be read.
  test::CountingStream& counter = *stream;
  Database db(std::move(stream));
  SearchLists lists;
  LoadSearchLists(db, lists);
  const int readsAfterFirst = counter.reads;
  const std::size_t bytesAfterFirst = counter.bytesRead;
  EXPECT_GT(readsAfterFirst, 0);
  // Both lists hold an item now, so this load reads no bytes and adds no items.
  LoadSearchLists(db, lists);
  EXPECT_EQ(counter.reads, readsAfterFirst);
  EXPECT_EQ(counter.bytesRead, bytesAfterFirst);
  EXPECT_EQ(lists.Titles.Count(), 1);
  EXPECT_EQ(lists.Keywords.Count(), 1);
}

TEST(LoadSearchLists, OneEmptyListLoadsAndAppendsBoth) {
  // A load that failed after the titles leaves them; the next load appends a second copy.
  Database db = test::InMemory(BuildDatabase(TwoBlocks("`Alpha", "`cat")));
  SearchLists lists;
  // Titles already loaded and keywords empty: the load still runs and appends a second copy of the
  // titles.
  SplitBlock("`Alpha", lists.Titles);
  LoadSearchLists(db, lists);
  EXPECT_EQ(Items(lists.Titles), (Strings{"", "Alpha", "", "Alpha"}));
  EXPECT_EQ(Items(lists.Keywords), (Strings{"", "cat"}));
  EXPECT_EQ(lists.Titles.At(1), "Alpha");

  SearchLists keywordsOnly;
  // The other way round: keywords hold an item and titles are empty, and the load appends to both.
  keywordsOnly.Keywords.Add("old");
  LoadSearchLists(db, keywordsOnly);
  EXPECT_EQ(Items(keywordsOnly.Titles), (Strings{"", "Alpha"}));
  EXPECT_EQ(Items(keywordsOnly.Keywords), (Strings{"old", "", "cat"}));
}

TEST(LoadSearchLists, TruncatedDatabaseLosesTheMissingTail) {
  const std::string full = BuildDatabase(TwoBlocks("`Alpha`Beta", "``cat`dog"));
  // The titles block "`Alpha`Beta" is 11 bytes, and the keywords block follows it directly.
  const std::size_t keywordsAt = kTitlesPosition + 11;
  {
    // Cut inside the keywords block: "``ca" is what is left of it.
    Database db = test::InMemory(full.substr(0, keywordsAt + 4));
    SearchLists lists;
    LoadSearchLists(db, lists);
    EXPECT_EQ(Items(lists.Titles), (Strings{"", "Alpha", "Beta"}));
    EXPECT_EQ(Items(lists.Keywords), (Strings{"", "", "ca"}));
  }
  {
    // Cut inside the titles block: the keywords block is absent altogether.
    Database db = test::InMemory(full.substr(0, kTitlesPosition + 4));
    SearchLists lists;
    LoadSearchLists(db, lists);
    EXPECT_EQ(Items(lists.Titles), (Strings{"", "Alp"}));
    EXPECT_EQ(Items(lists.Keywords), Strings{""});
  }
}

TEST(LoadSearchLists, HugeTitlesSizeIsCappedAtTheFile) {
  // A damaged header that claims 4 GB of titles: the read stops at the end of the file and the
  // keywords position wraps around 2^32 to 251.
  std::string bytes = BuildDatabase(TwoBlocks("`A", "`k"));
  PutU32(bytes, HeaderValuePosition(HeaderValue::TitlesSize), 0xFFFFFFFFu);
  PutU32(bytes, HeaderValuePosition(HeaderValue::KeywordsSize), 3);
  Database db = test::InMemory(bytes);
  SearchLists lists;
  LoadSearchLists(db, lists);
  // The titles read stops at the end of the file, so joined together they are every byte from
  // kTitlesPosition on.
  EXPECT_EQ(Joined(lists.Titles), bytes.substr(kTitlesPosition));
  // Adding 0xFFFFFFFF to the titles position wraps to one byte before it, and the keywords size of
  // 3 takes three bytes from there.
  EXPECT_EQ(Joined(lists.Keywords), bytes.substr(kTitlesPosition - 1, 3));
}

}  // namespace
}  // namespace vellumar
