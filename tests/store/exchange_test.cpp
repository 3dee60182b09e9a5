// Bookmarks and history to a JSON file and back; a file to import comes from outside.
#include "store/exchange.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "store/memory_store.h"
#include "tests/support/temp_dir.h"

namespace vellumar::test {
namespace {

namespace fs = std::filesystem;

// Every entry gets the same database identity, path and file name, so entries differ only in
// address, title and time.
Entry Page(const std::string& address, const std::string& title, std::int64_t time) {
  return Entry{{"db-1", "/data/Orrindex.orx", "Orrindex.orx"}, address, title, time};
}

TEST(Exchange, EveryByteOfEveryTextComesBack) {
  // Quotes, a backslash, each JSON control escape, raw control bytes, DEL, an embedded NUL,
  // multi-byte UTF-8, a lone high byte and markup characters must all come back unchanged.
  constexpr char kTitle[] = "\"q\" \\ / \b\f\n\r\t\x01\x1f\x7f \0 \xC3\xA9 \xF0\x9F\x93\x96 \xff<b>&";
  // Taking sizeof minus one keeps the embedded NUL and the bytes after it, which constructing from
  // the pointer alone would cut off.
  const std::string title(kTitle, sizeof kTitle - 1);
  MemoryContent content;
  content.bookmarks = {Page("1.htm", title, 1765636496), Page("fulltext.htm?q=a%20b&start=0", "", -1)};
  // Edge values for the format: an empty identity and name, a path with backslashes, an empty
  // title, and times of -1, 0 and the largest int64.
  content.bookmarks[1].database = {"", "C:\\Users\\A\\Orrindex.orx", ""};
  content.history = {Page("2.htm", "Two", 0), Page("3.htm", title, 9223372036854775807)};
  const std::string json = MemoryToJson(content);
  EXPECT_EQ(MemoryFromJson(json, "x.json"), content);
  // Empty content also survives, so empty lists are written and read back as empty.
  EXPECT_EQ(MemoryFromJson(MemoryToJson({}), "x.json"), MemoryContent{});
}

TEST(Exchange, ReadsEscapesAndSkipsWhatItDoesNotKnow) {
  const std::string json =
      "{\"comment\": [1, 2.5e3, true, null, {\"deep\": [false]}], \"version\": 1,"
      " \"history\": [{\"time\": -2, \"address\": \"1.htm\", \"title\": \"\\u00e9\\ud83d\\udcd6\\u0041\","
      " \"extra\": {}, \"database\": {\"identity\": \"i\", \"colour\": \"red\"}}],"
      " \"format\": \"vellumar-memory\"}";
  // Members the reader does not know, of any JSON type and at any depth, are skipped, and member
  // order is free: the format member comes last here.
  const MemoryContent content = MemoryFromJson(json, "in.json");
  ASSERT_EQ(content.history.size(), 1u);
  EXPECT_EQ(content.history[0].title,
            "\xC3\xA9\xF0\x9F\x93\x96"
            "A");
  EXPECT_EQ(content.history[0].database.identity, "i");
  EXPECT_EQ(content.history[0].time, -2);
}

// A bad file gives one clear error naming it, in bounded time and memory.
TEST(Exchange, ABadFileIsRefusedWithItsNameAndTheReason) {
  // This is a valid start up to the bookmarks array, so the cases built on it fail where they are
  // meant to and not at the format check.
  const std::string head = "{\"format\": \"vellumar-memory\", \"bookmarks\": ";
  struct Case {
    std::string name, text, reason;
  };
  // Each input is paired with a fragment its message must hold. The nesting and long-title cases
  // must end in a limit's message rather than being read through.
  const std::vector<Case> cases{
      {"empty", "", "ends too early"},
      {"not JSON", "<html>bookmarks</html>", "'{' expected (line 1, column 1)"},
      {"another program's JSON", "{\"roots\": {}}", "not a file of Vellumar's"},
      {"no format", "{\"bookmarks\": []}", "not a file of Vellumar's"},
      {"newer version", "{\"format\": \"vellumar-memory\", \"version\": 2}", "version"},
      {"cut short", head + "[{\"address\": \"1.htm\", \"time\": 5}", "ends too early"},
      {"an entry without time", head + "[{\"address\": \"1.htm\"}]}", "without its address or time"},
      {"text after the end", head + "[]} {}", "text after the end"},
      {"deep nesting", "{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
       "nested too deeply"},
      {"a long title", head + "[{\"title\": \"" + std::string(kMaxImportText + 10, 'x') + "\"}]}",
       "longer than"},
      {"a huge number", head + "[{\"address\": \"1.htm\", \"time\": 99999999999999999999}]}", "out of range"},
      {"a broken escape", head + "[{\"title\": \"\\u12\"}]}", "broken \\u escape"},
      {"a string that never ends", head + "[{\"title\": \"abc", "does not end"},
      {"a line further down", "{\n\"format\": \"vellumar-memory\",\n  \"history\": [ nope ]}",
       "(line 3, column 16)"},
  };
  // Every case must throw ExchangeError, so reaching the line after the call counts as a failure.
  for (const Case& c : cases) {
    try {
      MemoryFromJson(c.text, "/home/u/moved.json");
      ADD_FAILURE() << c.name << ": read";
    } catch (const ExchangeError& error) {
      const std::string message = error.what();
      // Checking rfind at position 0 requires the message to begin with the quoted file name.
      EXPECT_EQ(message.rfind("Cannot import \"/home/u/moved.json\": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
    }
  }
}

TEST(Exchange, ExportedFileImportsIntoAnotherStoreOnce) {
  TempDir folder;
  MemoryStore from;
  from.AddBookmark(Page("1.htm", "One", 100));
  from.AddBookmark(Page("2.htm", "Two", 200));
  for (int i = 0; i < 5; ++i) from.RecordVisit(Page(std::to_string(i) + ".htm", "Page", 1000 + i));
  // Export leaves exactly one file in the folder, with nothing beside it.
  ExportMemory(from, folder / "moved.json");
  EXPECT_EQ(FolderNames(folder.path()), (std::set<std::string>{"moved.json"}));

  MemoryStore to;
  // The target store already holds a bookmark for the same address as one in the file.
  to.AddBookmark(Page("2.htm", "Two, bookmarked here too", 50));
  const ImportCounts counts = ImportMemory(to, folder / "moved.json");
  // Only 1.htm counts as a new bookmark, since 2.htm is already bookmarked, while all five visits
  // count.
  EXPECT_EQ(counts.bookmarks, 1u);
  EXPECT_EQ(counts.visits, 5u);
  // Importing the same file a second time must add nothing: the checks below still find two
  // bookmarks and five visits.
  ImportMemory(to, folder / "moved.json");
  const auto bookmarks = to.AllBookmarks();
  ASSERT_EQ(bookmarks.size(), 2u);
  EXPECT_EQ(bookmarks[0].entry, Page("1.htm", "One", 100));
  // The target's own title for 2.htm is kept over the imported one.
  EXPECT_EQ(bookmarks[1].entry.title, "Two, bookmarked here too");
  const auto history = to.History({});
  ASSERT_EQ(history.total, 5u);
  // The imported history equals the source's history entry for entry, in the same order.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(history.entries[i].entry, from.History({}).entries[i].entry);
}

TEST(Exchange, FileErrorsNameTheFileAndLeaveNothingBehind) {
  TempDir folder;
  MemoryStore store;
  store.AddBookmark(Page("1.htm", "One", 100));
  // The parent folder does not exist, so the file cannot be created.
  const std::string missing = folder / "missing/out.json";
  try {
    ExportMemory(store, missing);
    ADD_FAILURE() << "exported";
  } catch (const ExchangeError& error) {
    EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
  }
  // The failed export leaves neither the missing folder nor a partial file behind.
  EXPECT_TRUE(FolderNames(folder.path()).empty());

  try {
    ImportMemory(store, folder / "none.json");
    ADD_FAILURE() << "imported";
  } catch (const ExchangeError& error) {
    // The error names the file in double quotes.
    EXPECT_NE(std::string(error.what()).find("Cannot open file \"" + folder / "none.json" + "\""),
              std::string::npos)
        << error.what();
  }

  // A file past the bound is refused without being read (a sparse file: no time or room spent).
  const std::string huge = folder / "huge.json";
  WriteFileBytes(huge, "{");
  fs::resize_file(huge, kMaxImportBytes + 1);
  EXPECT_THROW(ImportMemory(store, huge), ExchangeError);

  // A file that breaks half-way adds nothing, not even what came before the break.
  WriteFileBytes(folder / "half.json",
                 "{\"format\": \"vellumar-memory\", \"bookmarks\": [{\"address\": \"9.htm\", \"time\": 1}, ");
  // The first bookmark in this file is complete before the break, yet none of the file's bookmarks
  // are kept.
  EXPECT_THROW(ImportMemory(store, folder / "half.json"), ExchangeError);
  EXPECT_EQ(store.AllBookmarks().size(), 1u);
}

}  // namespace
}  // namespace vellumar::test
