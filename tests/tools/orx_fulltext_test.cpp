// orx index and orx find: the same index and the same order as the reader's results page.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "fulltext/index_location.h"
#include "tests/fulltext/fulltext_fixture.h"
#include "tests/shell/shell_test_support.h"
#include "tests/tools/orx_test_support.h"

namespace vellumar::test {
namespace {

namespace fs = std::filesystem;

// The article numbers a results page links to, in page order.
std::string LinkedNumbers(const std::string& page) {
  std::string lines;
  for (auto at = page.find("<li><a href=\""); at != std::string::npos;
       at = page.find("<li><a href=\"", at + 1)) {
    // 13 is the length of <li><a href=", so from points at the article number, which runs up to
    // the next ".htm".
    const auto from = at + 13;
    lines += page.substr(from, page.find(".htm", from) - from) + "\n";
  }
  return lines;
}

// Keeps the text before the tab on each line, which is the article number in orx find output, so
// both sides compare as one number per line.
std::string Numbers(const std::string& orxOutput) {
  std::string lines;
  std::size_t from = 0;
  for (auto end = orxOutput.find('\n'); end != std::string::npos;
       from = end + 1, end = orxOutput.find('\n', from))
    lines += orxOutput.substr(from, orxOutput.find('\t', from) - from) + "\n";
  return lines;
}

TEST(OrxIndexAndFind, FindListsTheMatchesInTheReadersOrder) {
  ReaderRig rig;
  rig.Start(FullTextEncyclopedia());
  const std::string database = rig.reader.DatabasePath();
  const std::string folder = rig.dir / "orx-index";

  // The index reports six articles indexed and one damaged article skipped, and leaves a complete
  // index in the folder.
  const OrxResult built = Orx({"index", database, folder});
  EXPECT_EQ(built.code, 0) << built.err;
  EXPECT_NE(built.out.find("Indexed 6 articles"), std::string::npos) << built.out;
  EXPECT_NE(built.out.find("1 damaged articles skipped"), std::string::npos) << built.out;
  EXPECT_TRUE(IsCompleteIndex(folder));

  const OrxResult found = Orx({"find", database, "compiling", "--index", folder});
  EXPECT_EQ(found.code, 0) << found.err;
  // The expected order is the ranking of the matches, not the order of the article numbers.
  EXPECT_EQ(found.out, "1\tCompiler\n8\tLexer\n2\tInterpreter\n");

  // The reader builds its own index in the background, and the loop waits for it for up to 2000 ×
  // 10 ms, which is 20 seconds.
  rig.reader.StartFullText(rig.dir / "cache/", {});
  for (int i = 0; i < 2000 && !rig.reader.FullTextReady(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(rig.reader.FullTextReady());
  // For each query (an exact word, a prefix, a one-letter word and a quoted phrase), orx find over
  // its own index must list the same numbers in the same order as the reader's results page.
  for (const std::string query : {"compiling", "computing", "comput*", "a", "\"machine code\""}) {
    rig.reader.ShowFullTextResults(query, 0);
    const std::string page = ReadFileBytes(rig.reader.PageFolder() + "fulltext.htm");
    EXPECT_EQ(Numbers(Orx({"find", database, query, "--index", folder}).out), LinkedNumbers(page)) << query;
  }
}

TEST(OrxIndexAndFind, TitlesWithControlBytesPrintOneLinePerResult) {
  TempDir dir;
  Fixture f;
  f.articles[1] = "<p>walrus</p>";
  f.articles[2] = "<p>walrus</p>";
  // Printed raw, either title would split its result over lines or act on the terminal; find
  // escapes them the same way search does.
  f.titles = {{1, "bell\a\x1b[2J"}, {2, "two\r\nlines"}};
  WriteFileBytes(dir / "db.orx", f.Bytes());
  ASSERT_EQ(Orx({"index", dir / "db.orx", dir / "index"}).code, 0);
  const OrxResult found = Orx({"find", dir / "db.orx", "walrus", "--index", dir / "index"});
  EXPECT_EQ(found.code, 0) << found.err;
  EXPECT_EQ(found.out, "1\tbell\\a\\e[2J\n2\ttwo\\r\\nlines\n");
}

TEST(OrxIndexAndFind, FindWithoutIndexUsesAndBuildsTheReadersOwn) {
  TempDir dir;
  WriteFileBytes(dir / "db.orx", FullTextEncyclopedia().Bytes());
  // Points the cache at the temp folder, so find without --index both uses and builds its index
  // under cache/vellumar/index/.
  const ScopedEnv cache("XDG_CACHE_HOME", dir / "cache");
  // Another database's index, as the reader left it, and one of an older layout.
  const std::string root = dir / "cache/vellumar/index/";
  // These two folders check that find removes only the older-layout folder and keeps another
  // database's index.
  fs::create_directories(root + IndexFolderNameOf("0123-abcd"));
  fs::create_directories(root + "v1-0123-abcd");
  const OrxResult found = Orx({"find", dir / "db.orx", "qubits"});
  EXPECT_EQ(found.code, 0) << found.err;
  EXPECT_EQ(found.out, "3\tQuantum computing\n");
  EXPECT_TRUE(IsCompleteIndex(root + IndexFolderName(dir / "db.orx")));
  EXPECT_TRUE(fs::is_directory(root + IndexFolderNameOf("0123-abcd")));
  EXPECT_FALSE(fs::exists(root + "v1-0123-abcd"));
}

TEST(OrxIndexAndFind, FailuresAndEmptyResultsHaveTheirExitStatus) {
  TempDir dir;
  WriteFileBytes(dir / "db.orx", FullTextEncyclopedia().Bytes());
  ASSERT_EQ(Orx({"index", dir / "db.orx", dir / "ix"}).code, 0);

  // No match exits 1 with empty output and a spelling suggestion on standard error.
  const OrxResult none = Orx({"find", dir / "db.orx", "compilr", "--index", dir / "ix"});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("did you mean \"compiler\""), std::string::npos) << none.err;

  // A folder that holds no complete index is treated as a usage or file error, exit 2.
  const OrxResult incomplete = Orx({"find", dir / "db.orx", "x", "--index", dir.path()});
  EXPECT_EQ(incomplete.code, 2);
  EXPECT_NE(incomplete.err.find("holds no complete index"), std::string::npos) << incomplete.err;

  const OrxResult missing = Orx({"index", dir / "none.orx", dir / "ix2"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("none.orx"), std::string::npos) << missing.err;
  // A database that cannot be opened leaves no index folder behind.
  EXPECT_FALSE(fs::exists(dir / "ix2"));

  // index without its folder argument, and --index without its value, are usage errors.
  EXPECT_EQ(Orx({"index", dir / "db.orx"}).code, 2);
  EXPECT_EQ(Orx({"find", dir / "db.orx", "x", "--index"}).code, 2);
  EXPECT_NE(Orx({"--help"}).out.find("orx find DB QUERY [--index DIR]"), std::string::npos);
}

}  // namespace
}  // namespace vellumar::test
