// The reader's memory at the sizes a long-time user reaches (1,000 bookmarks, 10,000 visits):
// - bookmarks.htm and history.htm, each read from the SQLite store, produced and written into the
//   page folder, against ShowArticle of a typical article (40 KB of HTML, three 30 KB images, the
//   same article as pages_bench) in the same run;
// - opening that store (what start-up adds), against opening an empty one;
// - RecordVisit while another connection holds the write lock, against RecordVisit on an idle store;
// - the reader's start-up as the window makes it (store opened, preferences and place read, old
//   visits forgotten, then the database and help page), with a store of that size, with an empty
//   one, with none yet, and without the store at all;
// - a click on an article link through the dispatcher and the history, recorded in a store whose
//   write lock another process holds, against the same click with no store.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/shell/history.h"
#include "app/shell/memory.h"
#include "app/shell/reader.h"
#include "database/database_writer.h"
#include "database/ulzmadec.h"
#include "pages/article_page.h"
#include "pages/page_file.h"
#include "store/memory_pages.h"
#include "store/open_store.h"
#include "store/preferences.h"
#include "store/sqlite_store.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

constexpr int kArticle = 123;
constexpr int kImages[] = {7, 8, 9};
constexpr int kBookmarks = 1000;
constexpr int kVisits = 10000;

std::string ArticleHtml() {
  static const char* const kWords[] = {"the",     "computer",  "memory", "of",   "a",
                                       "program", "language",  "system", "data", "which",
                                       "network", "is",        "used",   "for",  "protocol",
                                       "and",     "algorithm", "in",     "file", "process"};
  std::mt19937 random(42);
  std::string html = "<html><head><link rel=stylesheet href=\"orrindex.css\"></head><body><h1>Article</h1>";
  int paragraph = 0;
  while (html.size() < 40 * 1024) {
    html += "<p>";
    for (int w = 0; w < 60; ++w) {
      html += kWords[random() % std::size(kWords)];
      html += w % 17 == 5 ? " <a href=\"" + std::to_string(random() % 15000) + ".htm\">link</a> " : " ";
    }
    html += "</p>\n";
    if (paragraph < 3 && html.size() > (paragraph + 1) * 10 * 1024u)
      html += "<img src=\"" + std::to_string(kImages[paragraph++]) + ".jpg\" width=200>";
  }
  return html + "</body></html>";
}

std::string ImageBytes(int n) {
  std::mt19937 random(static_cast<unsigned>(n));
  std::string bytes(30 * 1024, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Bookmarks have one address each; visits come back to the same pages.
Entry Page(std::mt19937& random, int n, std::int64_t time, bool bookmark) {
  static const char* const kWords[] = {"Binary",  "tree",   "Hash", "table",    "protocol",
                                       "network", "Linked", "list", "compiler", "kernel"};
  std::string title;
  for (int w = 0; w < 3; ++w) title += std::string(w ? " " : "") + kWords[random() % std::size(kWords)];
  title += " " + std::to_string(n);
  // One entry in ten from another database, as after using two.
  const bool other = n % 10 == 0;
  return Entry{{other ? "db-2" : "db-1", other ? "/data/Other.orx" : "/data/Orrindex.orx",
                other ? "Other.orx" : "Orrindex.orx"},
               std::to_string(bookmark ? n : static_cast<int>(random() % 15000)) + ".htm",
               title,
               time};
}

// A store of the given size, written in one transaction through the test's own connection.
void FillStore(const std::string& path, int bookmarks, int visits) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  MigrateStoreSchema(db, path, kStoreSchemaVersion);
  sqlite3_exec(db, "PRAGMA journal_mode = WAL; BEGIN", nullptr, nullptr, nullptr);
  std::mt19937 random(7);
  for (const auto& [table, count] : {std::pair{"bookmarks", bookmarks}, std::pair{"visits", visits}}) {
    sqlite3_stmt* insert = nullptr;
    const std::string sql = std::string("INSERT OR IGNORE INTO ") + table +
                            "(db_identity, db_path, db_name, address, title, time) VALUES(?, ?, ?, ?, ?, ?)";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
    for (int n = 0; n < count; ++n) {
      const Entry e = Page(random, n, 1765000000 + n * 97, std::string_view(table) == "bookmarks");
      int column = 1;
      for (const std::string* text :
           {&e.database.identity, &e.database.path, &e.database.name, &e.address, &e.title})
        sqlite3_bind_text(insert, column++, text->c_str(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, column, e.time);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

struct Setup {
  Setup() {
    std::filesystem::create_directory(root + "HTML");
    DatabaseContent content;
    content.articles.resize(kArticle + 2);
    content.articles[0] = EncodeLzma("body { color: black; }");
    content.articles[kArticle] = EncodeLzma(ArticleHtml());
    // A second one, so that clicks can go back and forth between two articles.
    content.articles[kArticle + 1] = content.articles[kArticle];
    content.images.resize(10);
    for (int n : kImages) content.images[static_cast<std::size_t>(n)] = ImageBytes(n);
    std::vector<std::string> titles(kArticle + 2);
    titles[kArticle] = "Binary tree";
    titles[kArticle + 1] = "Hash table";
    content.titlesBlock = TitlesBlock("", titles);
    content.keywordsBlock = KeywordsBlock("", "", {});
    const std::string bytes = BuildDatabase(content);
    std::ofstream(root + "Orrindex.orx", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    database.Open(root + "Orrindex.orx");
    FillStore(full, kBookmarks, kVisits);
    FillStore(empty, 0, 0);
  }
  test::TempDir folder;
  const std::string root = folder.path();
  const std::string full = root + "full.sqlite3";
  const std::string empty = root + "empty.sqlite3";
  Database database;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

void BM_StoreShowArticleBaseline(benchmark::State& state) {
  Setup& s = Shared();
  NullBrowser web;
  PageContext context{s.database, s.root + "HTML/", web, ""};
  const std::string name = std::to_string(kArticle) + ".htm";
  ShowArticle(context, name);
  std::error_code ec;
  if (std::filesystem::file_size(context.PageFolder + name, ec) < 40 * 1024) {
    state.SkipWithError("the article page was not produced");
    return;
  }
  for (auto _ : state) ShowArticle(context, name);
}

const MemoryPageContext& PageContextOf() {
  static const MemoryPageContext context{"db-1", "k", LocalCalendarTime};
  return context;
}

void BM_BookmarksPage(benchmark::State& state) {
  Setup& s = Shared();
  auto store = SqliteStore::Open(s.full);
  const std::string path = s.root + "HTML/" + std::string(kBookmarksPageName);
  const EntryQuery query{"", 0, kBookmarksPerPage};
  for (auto _ : state)
    WritePageFile(path, BookmarksPageText(query, store->Bookmarks(query), PageContextOf()));
  if (store->AllBookmarks().size() != kBookmarks) state.SkipWithError("the store is not full");
}

// Where the bookmarks page's time goes: reading the store, making the text.
void BM_BookmarksRead(benchmark::State& state) {
  auto store = SqliteStore::Open(Shared().full);
  for (auto _ : state) benchmark::DoNotOptimize(store->Bookmarks({"", 0, kBookmarksPerPage}));
}

void BM_BookmarksText(benchmark::State& state) {
  auto store = SqliteStore::Open(Shared().full);
  const EntryQuery query{"", 0, kBookmarksPerPage};
  const EntrySlice slice = store->Bookmarks(query);
  for (auto _ : state) benchmark::DoNotOptimize(BookmarksPageText(query, slice, PageContextOf()));
}

void HistoryPage(benchmark::State& state, const std::string& filter) {
  Setup& s = Shared();
  auto store = SqliteStore::Open(s.full);
  const std::string path = s.root + "HTML/" + std::string(kHistoryPageName);
  const EntryQuery query{filter, 0, kHistoryPerPage};
  for (auto _ : state) WritePageFile(path, HistoryPageText(query, store->History(query), PageContextOf()));
  if (store->History({}).total != kVisits) state.SkipWithError("the store is not full");
}

void BM_HistoryPage(benchmark::State& state) { HistoryPage(state, ""); }
void BM_HistoryPageFiltered(benchmark::State& state) { HistoryPage(state, "tree"); }

// The filter after each page shown: the folded titles take the new visit first.
void BM_HistoryPageFilteredAfterAVisit(benchmark::State& state) {
  Setup& s = Shared();
  const std::string copy = s.root + "visited.sqlite3";
  std::filesystem::copy_file(s.full, copy, std::filesystem::copy_options::overwrite_existing);
  auto store = SqliteStore::Open(copy);
  const std::string path = s.root + "HTML/" + std::string(kHistoryPageName);
  const EntryQuery query{"tree", 0, kHistoryPerPage};
  std::mt19937 random(5);
  int n = 0;
  for (auto _ : state) {
    ++n;
    store->RecordVisit(Page(random, n, 1766000000 + n, false));
    WritePageFile(path, HistoryPageText(query, store->History(query), PageContextOf()));
  }
}

void OpenStore(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    auto store = SqliteStore::Open(path);
    benchmark::DoNotOptimize(store.get());
  }
}

void BM_OpenFullStore(benchmark::State& state) { OpenStore(state, Shared().full); }
void BM_OpenEmptyStore(benchmark::State& state) { OpenStore(state, Shared().empty); }

// RecordVisit as the UI thread calls it; with `locked`, another connection holds BEGIN EXCLUSIVE
// the whole time, so the store's writer waits and the visits queue up.
void RecordVisit(benchmark::State& state, bool locked) {
  Setup& s = Shared();
  const std::string path = s.root + (locked ? "locked.sqlite3" : "idle.sqlite3");
  SqliteStoreOptions options;
  options.maxQueuedVisits = 1000000;
  auto store = SqliteStore::Open(path, false, options);
  sqlite3* other = nullptr;
  sqlite3_open(path.c_str(), &other);
  if (locked && sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
    state.SkipWithError("no lock");
  std::mt19937 random(3);
  const Entry visit = Page(random, 1, 1765000000, false);
  for (auto _ : state) store->RecordVisit(visit);
  if (locked) sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  store.reset();
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-wal");
  std::filesystem::remove(path + "-shm");
}

void BM_RecordVisitIdle(benchmark::State& state) { RecordVisit(state, false); }
void BM_RecordVisitLocked(benchmark::State& state) { RecordVisit(state, true); }

// --- Start-up and clicks with the reader's memory ---------------------------------------------------

class NoHost : public ShellHost {
 public:
  void ShowErrorMessage(const std::string& message) override { throw std::runtime_error(message); }
  void RequestQuit() override {}
};

class NoScroll : public PageScroll {
 public:
  double ScrollPosition() override { return 0; }
  void ScrollTo(double) override {}
};

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A data folder whose store holds kBookmarks bookmarks and kVisits visits of the last days, so that
// the start-up's pruning (90 days) keeps them all.
const std::string& RecentStoreFolder() {
  static const std::string folder = [] {
    const std::string path = Shared().root + "recent/";
    std::filesystem::create_directories(path);
    OpenedStore opened = vellumar::OpenStore(path);
    std::mt19937 random(11);
    std::vector<Entry> bookmarks, visits;
    const std::int64_t start = Now() - 30 * 86400;
    for (int n = 0; n < kBookmarks; ++n) bookmarks.push_back(Page(random, n, start + n * 60, true));
    for (int n = 0; n < kVisits; ++n) visits.push_back(Page(random, n, start + n * 60, false));
    opened.store->AddBookmarks(bookmarks);
    opened.store->AddVisits(visits);
    return path;
  }();
  return folder;
}

// What the window does from its creation to the help page, less the window: `folder` empty means
// without the store. The store is opened as the window opens it: the check of every page left to its
// own thread, which the next iteration does not wait for (the store's closing does, untimed).
void StartUp(benchmark::State& state, const std::function<std::string()>& folderFor) {
  Setup& s = Shared();
  NoHost host;
  NoScroll scroll;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = folderFor();
    state.ResumeTiming();
    NullBrowser web;
    BrowsingHistory history(web, scroll);
    Reader reader(history, host);
    history.Attach(reader);
    std::unique_ptr<Store> store;
    std::unique_ptr<ReaderMemory> memory;
    if (!folder.empty()) {
      store = vellumar::OpenStore(folder, {true, {}}).store;
      benchmark::DoNotOptimize(LoadPreferences(*store));
      benchmark::DoNotOptimize(LoadWindowPlace(*store));
      reader.SetStore(*store);
      memory = std::make_unique<ReaderMemory>(reader, history, *store, [](const std::string&) {});
      memory->Start();
    }
    if (!reader.OpenDatabase(s.root + "Orrindex.orx", s.root)) state.SkipWithError("no start-up");
    state.PauseTiming();
    memory.reset();
    store.reset();
    state.ResumeTiming();
  }
}

void BM_StartUpWithoutStore(benchmark::State& state) {
  StartUp(state, [] { return std::string(); });
}

void BM_StartUpFullStore(benchmark::State& state) {
  StartUp(state, [] { return RecentStoreFolder(); });
}

// A store that holds nothing yet (the second start of a user who has read nothing): the baseline of
// the work that grows with the store.
const std::string& EmptyStoreFolder() {
  static const std::string folder = [] {
    const std::string path = Shared().root + "emptied/";
    std::filesystem::create_directories(path);
    vellumar::OpenStore(path);
    return path;
  }();
  return folder;
}

void BM_StartUpEmptyStore(benchmark::State& state) {
  StartUp(state, [] { return EmptyStoreFolder(); });
}

// The first start: no store file yet, so it is made.
void BM_StartUpNoStoreYet(benchmark::State& state) {
  StartUp(state, [] {
    const std::string folder = Shared().root + "first/";
    std::filesystem::remove_all(folder);
    return folder;
  });
}

// Another process that holds the store's write lock until it is ended.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      sqlite3* db = nullptr;
      sqlite3_open(path.c_str(), &db);
      const char ok = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK ? 'y' : 'n';
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    char ok = 'n';
    locked_ = pid_ > 0 && read(ready[0], &ok, 1) == 1 && ok == 'y';
    close(ready[0]);
    close(ready[1]);
  }
  ~LockHolder() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  bool Locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

// A click on a link to the other article, as the view raises it; `store` null: the reader without one.
void Clicks(benchmark::State& state, bool withStore, bool locked = true) {
  Setup& s = Shared();
  NoHost host;
  NoScroll scroll;
  NullBrowser web;
  BrowsingHistory history(web, scroll);
  Reader reader(history, host);
  history.Attach(reader);
  const std::string folder = s.root + "locked/";
  std::filesystem::remove_all(folder);
  std::unique_ptr<Store> store;
  std::unique_ptr<ReaderMemory> memory;
  std::unique_ptr<LockHolder> lock;
  if (withStore) {
    store = vellumar::OpenStore(folder).store;
    memory = std::make_unique<ReaderMemory>(reader, history, *store, [](const std::string&) {});
    memory->Start();
  }
  if (!reader.OpenDatabase(s.root + "Orrindex.orx", s.root)) state.SkipWithError("no start-up");
  // The store's thread idle before the fork below: a child forked while it held SQLite's or the
  // allocator's lock would wait for it for ever. A read waits for what start-up queued.
  if (store) store->History({"", 0, 1});
  if (withStore && locked) {
    lock = std::make_unique<LockHolder>(folder + std::string(kStoreFileName));
    if (!lock->Locked()) state.SkipWithError("the other process has no lock");
  }
  const std::string urls[] = {"file://" + reader.PageFolder() + std::to_string(kArticle) + ".htm",
                              "file://" + reader.PageFolder() + std::to_string(kArticle + 1) + ".htm"};
  std::size_t n = 0;
  for (auto _ : state) {
    bool cancel = false;
    history.BeforeNavigate(urls[n++ % 2], cancel);
  }
  if (history.history().Entries().size() < 2) state.SkipWithError("the clicks showed nothing");
  // The lock goes first, so the queued visits can be written as the store closes.
  lock.reset();
}

void BM_ClickWithoutStore(benchmark::State& state) { Clicks(state, false); }
void BM_ClickLockedStore(benchmark::State& state) { Clicks(state, true); }
void BM_ClickIdleStore(benchmark::State& state) { Clicks(state, true, false); }

BENCHMARK(BM_StartUpWithoutStore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUpNoStoreYet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUpEmptyStore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUpFullStore)->Unit(benchmark::kMicrosecond);
// The same number of clicks each (few enough that the visits queued behind the lock stay a few
// megabytes), so a repetition of each takes about as long and meets the same spells of the machine.
BENCHMARK(BM_ClickWithoutStore)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_ClickLockedStore)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_ClickIdleStore)->Unit(benchmark::kMicrosecond)->Iterations(2000);

BENCHMARK(BM_StoreShowArticleBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BookmarksPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BookmarksRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BookmarksText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryPageFiltered)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryPageFilteredAfterAVisit)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_OpenEmptyStore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenFullStore)->Unit(benchmark::kMicrosecond);
// Few enough iterations that the queued visits stay a few megabytes.
BENCHMARK(BM_RecordVisitIdle)->Unit(benchmark::kMicrosecond)->Iterations(5000);
BENCHMARK(BM_RecordVisitLocked)->Unit(benchmark::kMicrosecond)->Iterations(5000);

}  // namespace
}  // namespace vellumar

BENCHMARK_MAIN();
