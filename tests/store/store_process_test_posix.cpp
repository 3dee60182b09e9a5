// The store shared by processes: two readers saving at once, and a reader killed while saving.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "store/open_store.h"
#include "tests/support/temp_dir.h"

namespace vellumar::test {
namespace {

Entry Page(int process, int n) {
  return Entry{{"db-1", "/data/Orrindex.orx", "Orrindex.orx"},
               std::to_string(process * 100000 + n) + ".htm",
               "Article " + std::to_string(n),
               1000 + n};
}

std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return verdict;
}

// A child process that adds `count` bookmarks (or until killed when count is 0), writing the number
// of each one saved to `report`. Ends with 0 when all went well.
pid_t StartSaver(const std::string& folder, int process, int count, int report) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  int status = 0;
  try {
    OpenedStore opened = OpenStore(folder);
    for (int n = 0; count == 0 || n < count; ++n) {
      opened.store->AddBookmark(Page(process, n));
      if (report >= 0 && write(report, &n, sizeof n) != sizeof n) status = 3;
    }
  } catch (...) {
    status = 2;
  }
  _exit(status);
}

int Finish(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(StoreProcesses, TwoReadersSavingAtOnceKeepEveryBookmark) {
  TempDir folder;
  const pid_t first = StartSaver(folder.path(), 1, 60, -1);
  const pid_t second = StartSaver(folder.path(), 2, 60, -1);
  EXPECT_EQ(Finish(first), 0);
  EXPECT_EQ(Finish(second), 0);
  OpenedStore opened = OpenStore(folder.path());
  EXPECT_EQ(opened.message, "");
  std::set<std::string> addresses;
  for (const auto& b : opened.store->AllBookmarks()) addresses.insert(b.entry.address);
  EXPECT_EQ(addresses.size(), 120u);
  for (int n = 0; n < 60; ++n) {
    EXPECT_TRUE(addresses.count(Page(1, n).address)) << n;
    EXPECT_TRUE(addresses.count(Page(2, n).address)) << n;
  }
}

// Killed in the middle of saving: every bookmark whose save had returned is there, and the store
// opens cleanly, without being set aside.
TEST(StoreProcesses, AReaderKilledWhileSavingLosesNothingSaved) {
  TempDir folder;
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t saver = StartSaver(folder.path(), 1, 0, pipeEnds[1]);
  close(pipeEnds[1]);
  std::set<int> saved;
  int n = 0;
  while (saved.size() < 40 && read(pipeEnds[0], &n, sizeof n) == sizeof n) saved.insert(n);
  kill(saver, SIGKILL);
  EXPECT_EQ(Finish(saver), 100 + SIGKILL);
  while (read(pipeEnds[0], &n, sizeof n) == sizeof n) saved.insert(n);
  close(pipeEnds[0]);
  ASSERT_GE(saved.size(), 40u);

  EXPECT_EQ(IntegrityCheck(folder / "vellumar.sqlite3"), "ok");
  OpenedStore opened = OpenStore(folder.path());
  EXPECT_EQ(opened.message, "");
  std::set<std::string> addresses;
  for (const auto& b : opened.store->AllBookmarks()) addresses.insert(b.entry.address);
  for (const int s : saved) EXPECT_TRUE(addresses.count(Page(1, s).address)) << s;
  EXPECT_TRUE(opened.store->AddBookmark(Page(2, 0)));
}

}  // namespace
}  // namespace vellumar::test
