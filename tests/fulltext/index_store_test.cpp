// Where indexes live and how an interrupted build is detected and redone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "database/stream.h"
#include "fulltext/fulltext_search.h"
#include "fulltext/index_build.h"
#include "fulltext/index_location.h"
#include "tests/fulltext/fulltext_fixture.h"
#include "tests/support/temp_dir.h"

namespace vellumar::test {
namespace {

namespace fs = std::filesystem;

// The entries of an index root but the identities kept beside the indexes (written once the
// database has been left alone for a while, so on a slow run only).
std::set<std::string> IndexEntries(const std::string& root) {
  std::set<std::string> names = FolderNames(root);
  std::erase_if(names, [](const std::string& name) { return name.rfind("identity-", 0) == 0; });
  return names;
}

struct Store {
  TempDir dir;
  std::string database = dir / "db.orx";
  std::string root = dir / "index";
  explicit Store(const Fixture& fixture = FullTextEncyclopedia()) {
    WriteFileBytes(database, fixture.Bytes());
  }

  // Builds (or reuses) the index; counts the progress calls a build makes.
  std::string Ensure(int* progressCalls = nullptr) {
    return EnsureIndex(database, root, [progressCalls](std::uint32_t, std::uint32_t) {
      if (progressCalls) ++*progressCalls;
      return true;
    });
  }
  bool Answers(const std::string& folder) {
    return FullTextIndex(folder).Search("qubits", 0, 10).matches == 1;
  }
};

TEST(IndexFolderName, FollowsTheDatabaseIdentity) {
  Store store;
  const std::string name = IndexFolderName(store.database);
  EXPECT_EQ(name.rfind("v3-", 0), 0u);
  EXPECT_EQ(IndexFolderName(store.database), name) << "same file, same name";

  // Same size and modification time, one header byte different: the hash tells them apart.
  const auto time = fs::last_write_time(store.database);
  std::string bytes = ReadFileBytes(store.database);
  bytes[10] = static_cast<char>(bytes[10] ^ 1);
  WriteFileBytes(store.database, bytes);
  fs::last_write_time(store.database, time);
  EXPECT_NE(IndexFolderName(store.database), name);

  // Same header and tables, the last byte of the last stored stream different: the index of one
  // would answer for the other.
  WriteFileBytes(store.database, ReadFileBytes(store.database));
  const std::string before = IndexFolderName(store.database);
  bytes.back() = static_cast<char>(bytes.back() ^ 1);
  WriteFileBytes(store.database, bytes);
  fs::last_write_time(store.database, time);
  EXPECT_NE(IndexFolderName(store.database), before);

  // A longer file at the same time.
  WriteFileBytes(store.database, bytes + "x");
  fs::last_write_time(store.database, time);
  EXPECT_NE(IndexFolderName(store.database), name);

  EXPECT_THROW(IndexFolderName(store.dir / "missing.orx"), FileError);
}

TEST(EnsureIndex, BuildsOnceThenReusesAndRemovesIndexesOfOtherDatabases) {
  Store store;
  const std::string old = "/v1-5f3a2-18c2d7e9a0b41f00-9e3779b185ebca87";
  fs::create_directories(store.root + old);
  WriteFileBytes(store.root + old + "/stale", "x");
  int calls = 0;
  const std::string folder = store.Ensure(&calls);
  EXPECT_GT(calls, 0);
  EXPECT_TRUE(store.Answers(folder));
  EXPECT_EQ(IndexEntries(store.root), std::set<std::string>{IndexFolderName(store.database)});

  calls = 0;
  EXPECT_EQ(store.Ensure(&calls), folder);
  EXPECT_EQ(calls, 0) << "a complete index is used as it is";
}

// The clean-up once emptied whatever folder the index root led to, and removed any entry it did not
// keep. Now it removes only index folders it recognises by name, never through a link.
TEST(EnsureIndex, TheCleanUpLeavesLinksAndForeignEntriesAlone) {
  Store store;
  const std::string elsewhere = store.dir / "elsewhere";
  fs::create_directories(elsewhere + "/v1-5f3a2-18c2d7e9a0b41f00-9e3779b185ebca87");
  WriteFileBytes(elsewhere + "/precious.txt", "x");
  fs::create_directories(store.root);
  const std::string stale = "v2-9e3779b185ebca87-5f3a2";
  const struct {
    std::string name;
    bool kept;
  } entries[] = {
      {stale, false},        {stale + ".partial-999999999", false},  // no such process
      {"v2-0123abcd", true},                                         // a link, though named as an index
      {"photos", true},      {"v2-not-hex-zz", true},
      {"notes.txt", true},   {"v2-abc", true},  // a file, not a folder
  };
  for (const auto& e : entries) {
    if (e.name == "v2-0123abcd")
      fs::create_directory_symlink(elsewhere, store.root + "/" + e.name);
    else if (e.name == "notes.txt" || e.name == "v2-abc")
      WriteFileBytes(store.root + "/" + e.name, "mine");
    else
      fs::create_directories(store.root + "/" + e.name + "/inside");
  }
  const std::string folder = store.Ensure();
  ASSERT_FALSE(folder.empty());
  for (const auto& e : entries)
    EXPECT_EQ(fs::exists(fs::symlink_status(store.root + "/" + e.name)), e.kept) << e.name;
  EXPECT_TRUE(fs::exists(elsewhere + "/precious.txt"));
  EXPECT_TRUE(fs::exists(elsewhere + "/v1-5f3a2-18c2d7e9a0b41f00-9e3779b185ebca87"));

  // The root itself a link to a folder of someone else's: nothing in it is removed.
  Store linked;
  fs::create_directory_symlink(elsewhere, linked.root);
  ASSERT_FALSE(linked.Ensure().empty());
  EXPECT_TRUE(fs::exists(elsewhere + "/precious.txt"));
  EXPECT_TRUE(fs::exists(elsewhere + "/v1-5f3a2-18c2d7e9a0b41f00-9e3779b185ebca87"));
}

TEST(EnsureIndex, ABuildStoppedHalfWayLeavesNothingAndTheNextOneCompletes) {
  Store store(ManyArticles(40));
  const std::string stopped = EnsureIndex(
      store.database, store.root, [](std::uint32_t done, std::uint32_t total) { return done < total / 2; });
  EXPECT_EQ(stopped, "");
  EXPECT_TRUE(IndexEntries(store.root).empty()) << "the temporary folder is removed";

  const std::string folder = store.Ensure();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(FullTextIndex(folder).Search("common", 0, 50).matches, 40u);
}

// A build killed part-way (a crash, power loss): what it left is found and rebuilt, never used.
TEST(EnsureIndex, ABuildKilledPartWayIsDetectedAndRebuilt) {
  Store store(ManyArticles(3000));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child builds and dies mid-way without any clean-up, after the first batches are on disk.
    EnsureIndex(store.database, store.root, [](std::uint32_t done, std::uint32_t) {
      if (done == 2500) kill(getpid(), SIGKILL);
      return true;
    });
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const std::set<std::string> left = IndexEntries(store.root);
  ASSERT_EQ(left.size(), 1u);
  const std::string partial = store.root + "/" + *left.begin();
  EXPECT_NE(partial.find(".partial-"), std::string::npos);
  EXPECT_FALSE(fs::is_empty(partial)) << "the crash left Xapian files behind";
  EXPECT_THROW(FullTextIndex{partial}, IndexError);

  int calls = 0;
  const std::string folder = store.Ensure(&calls);
  EXPECT_EQ(calls, 3001) << "entries 0 to 3000, each once";
  // 2537 and 2670 are the index articles' numbers, left out.
  EXPECT_EQ(FullTextIndex(folder).Search("common", 0, 10).matches, 2998u);
  EXPECT_EQ(IndexEntries(store.root), std::set<std::string>{IndexFolderName(store.database)});
}

// A folder with the final name but no marker (the disk filled while the marker was written, or a
// copy cut short) is rebuilt as well.
TEST(EnsureIndex, AFolderWithoutTheMarkerIsRebuilt) {
  Store store;
  const std::string folder = store.Ensure();
  fs::remove(fs::path(folder) / "vellumar-index-complete");
  EXPECT_FALSE(IsCompleteIndex(folder));
  EXPECT_THROW(FullTextIndex{folder}, IndexError);

  int calls = 0;
  EXPECT_EQ(store.Ensure(&calls), folder);
  EXPECT_GT(calls, 0);
  EXPECT_TRUE(IsCompleteIndex(folder));
  EXPECT_TRUE(store.Answers(folder));
}

// One article of a few mebibytes of words and lone '&'s: a stop asked for while it is being indexed
// is heard within half a second, not after the article (seconds, or half an hour at 16 MiB before
// the text extraction was linear).
TEST(EnsureIndex, AStopInsideALargeArticleEndsTheBuildWithinHalfASecond) {
  Fixture large;
  std::string page = "<html><body><p>";
  for (int i = 0; page.size() < (4u << 20); ++i) page += "&w" + std::to_string(i % 50000) + " ";
  large.articles[1] = page + "</p></body></html>";
  large.titles = {{1, "Large"}};
  large.lzma.level = 0;
  Store store(large);
  std::atomic<bool> stop{false};
  std::atomic<std::uint32_t> calls{0};
  std::chrono::steady_clock::time_point asked;
  // The stop is asked once the build has reported twice, so it always falls inside the article,
  // however fast the build is.
  std::thread stopper([&] {
    while (calls < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    asked = std::chrono::steady_clock::now();
    stop = true;
  });
  const std::string folder = EnsureIndex(store.database, store.root, [&](std::uint32_t, std::uint32_t) {
    ++calls;
    return !stop;
  });
  const auto ended = std::chrono::steady_clock::now();
  stopper.join();
  EXPECT_EQ(folder, "");
  EXPECT_LT(std::chrono::duration<double>(ended - asked).count(), 0.5);
  EXPECT_LE(calls, 400u) << "asked between pieces of the article, not at every word";
  EXPECT_EQ(IndexEntries(store.root).size(), 0u) << "nothing half-built is left";
}

TEST(BuildIndex, ReplacesAnIndexAlreadyInTheFolder) {
  Store store;
  const std::string folder = store.dir / "explicit";
  ASSERT_TRUE(BuildIndex(store.database, folder).complete);
  WriteFileBytes(store.database, ManyArticles(5).Bytes());
  ASSERT_TRUE(BuildIndex(store.database, folder).complete);
  const FullTextIndex index(folder);
  EXPECT_EQ(index.ArticleCount(), 5u);
  EXPECT_EQ(index.Search("qubits", 0, 10).matches, 0u);
}

TEST(BuildIndex, AMissingDatabaseThrowsNamingTheFile) {
  TempDir dir;
  try {
    BuildIndex(dir / "none.orx", dir / "index");
    FAIL() << "no exception";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("none.orx"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(dir / "index"));
}

}  // namespace
}  // namespace vellumar::test
