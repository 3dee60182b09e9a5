#pragma once
// The reader's state and behaviour without any GUI: start-up, the navigation dispatcher and the
// toolbar commands. The window in app/wx owns one Reader and forwards its events to it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/fulltext_service.h"
#include "database/database.h"
#include "pages/article_page.h"
#include "pages/browser.h"
#include "search/search_lists.h"
#include "store/store.h"

namespace vellumar {

inline constexpr const char* kMissingDatabaseMessage = "Orrindex database file Orrindex.orx does not exists!";
inline constexpr const char* kInitFailedMessage = "Could not initializate Orrindex";

// The standard error message box (caption "Error", error icon, one OK button) and the request to
// end the application; the window supplies the real ones, tests record them.
class ShellHost {
 public:
  virtual ~ShellHost() = default;
  virtual void ShowErrorMessage(const std::string& message) = 0;
  virtual void RequestQuit() = 0;
};

class Reader {
 public:
  Reader(BrowserControl& web, ShellHost& host);

  // Start-up on the database at `databasePath`: the page folder chosen for `executableFolder` (ending
  // in the path delimiter), the database, style sheet, help page. Returns false after either
  // start-up message.
  bool OpenDatabase(const std::string& databasePath, const std::string& executableFolder);
  // The same on the database beside the program: DefaultDatabasePath(executableFolder).
  bool OpenDatabase(const std::string& executableFolder);
  // The same beside the running executable (ExecutableFolder in app/shell/platform.h); a folder
  // the system cannot report counts as a failed start.
  bool OpenDatabase();

  // Start-up on the database the user named (the command line): the same as OpenDatabase() but on
  // `databasePath`, in its own page folder. A file that cannot be used is reported (which file and
  // why) and the database beside the program opens as without a file.
  bool OpenGivenDatabase(const std::string& databasePath);

  // Opens the database at `path` in place of the open one and shows the help page: the new
  // database, its lists, its page folder and its full-text index are made ready first and then
  // swapped in together. A file that cannot be used leaves everything as it was and shows a message
  // naming the file and the reason; returns false then.
  bool SwitchDatabase(const std::string& path);
  // The same for a database of the library, found by its identity, without showing a page (the
  // caller shows one). True at once when it is the open one. When the file is gone, or holds other
  // bytes now, the message says where it was last seen.
  bool SwitchToKnownDatabase(const std::string& identity);
  // Writes and shows library.htm: every database opened so far, the one used last first.
  void ShowLibrary();
  // Every database opened so far, the open one first, then the one used last.
  std::vector<KnownDatabase> LibraryDatabases();
  // The database of that identity leaves the library (the open one stays). True when it was there.
  bool ForgetDatabase(const std::string& identity);

  // Where the library is kept between runs; until set, only for this run. The store outlives the
  // reader.
  void SetStore(Store& store) { store_ = &store; }
  // The folder under which each database other than the one beside the program gets its page folder,
  // named by its identity; by default the per-user cache folder's "vellumar/pages/".
  void SetPagesRoot(std::string root) { pagesRoot_ = std::move(root); }
  // The page folder of a database other than the one beside the program.
  std::string PageFolderFor(const std::string& identity) const;
  // Counts the databases swapped in: whoever keeps something made from the open database's lists
  // (the find box's titles) makes it again when this has changed.
  std::uint64_t DatabaseGeneration() const { return generation_; }
  // The key the library page's forget links carry for this run.
  const std::string& LibraryKey() const { return libraryKey_; }

  // The before-navigate handler.
  void WebBeforeNavigate2(const std::string& url, bool& cancel);

  void ShowSubjects();       // ShowArticle of the subjects index
  void ShowTitles();         // ShowArticle of the title index
  void ShowSearch();         // ShowSearchPage
  void ShowRandomSubject();  // reseeds, draws, ShowArticle

  // Full-text search. StartFullText finds or builds the index on the worker thread, under the
  // per-user cache folder's "vellumar/index/" (or `indexRoot`); `progress` runs on that thread.
  void StartFullText(FullTextService::ProgressHandler progress);
  void StartFullText(const std::string& indexRoot, FullTextService::ProgressHandler progress);
  void StopFullText() { fullText_.Stop(); }
  bool FullTextReady() const { return fullText_.State() == FullTextState::Ready; }
  FullTextState FullTextStatus() const { return fullText_.State(); }
  int FullTextPercent() const { return fullText_.Percent(); }
  // Light clean-up, then writes PageFolder + "fulltext.htm": the results of `query` from rank
  // `start` on (negative counts as 0), or a page saying the index is being prepared or is not
  // available; records it as CurrentPage and navigates to it. Throws IndexError when a ready index
  // fails and FileError when the page cannot be written.
  void ShowFullTextResults(const std::string& query, int start);
  // The same over every database of the library (library.htm's order after the open one), merged by
  // rank, each hit naming its database and linking through the library's address to open it; the
  // databases whose index is not ready are named with how far it is.
  void ShowLibraryFullTextResults(const std::string& query, int start);
  // Whether the full-text worker also makes the indexes of the library's other databases ready (one
  // at a time, after the open one's). Turning it on restarts the worker when it was off.
  void SetIndexEveryDatabase(bool every);

  const std::string& DatabasePath() const { return databasePath_; }
  // The identity of the open database (database/identity.h), which every page address carries:
  // computed when first asked, empty before start-up or when the file cannot be read.
  const std::string& DatabaseIdentity();
  const std::string& PageFolder() const { return context_.PageFolder; }
  const std::string& CurrentPage() const { return context_.CurrentPage; }
  Database& database() { return database_; }
  PageContext& context() { return context_; }
  SearchLists& lists() { return lists_; }

  // Run with the typed keyword just before each keyword search that a form submission starts (the
  // history names the results page by it).
  std::function<void(const std::string& keyword)> OnKeywordSearch;
  // Run when another database has been swapped in, before any page of it is shown.
  std::function<void()> OnDatabaseSwitched;
  // Told the query and first rank of a full-text results page before it is written and shown.
  std::function<void(const std::string& query, int start)> OnFullTextSearch;
  // Asked first with the local path of every navigation: true when it is an address of the program's
  // own pages that was handled there (the navigation is then cancelled).
  std::function<bool(const std::string& path)> OnOwnPage;

 private:
  struct PreparedDatabase;
  // Everything a switch needs, made ready without touching the open database. Throws FileError
  // naming the file and the reason.
  PreparedDatabase Prepare(const std::string& path);
  // Swaps `prepared` in; nothrow apart from the full-text restart.
  void Commit(PreparedDatabase& prepared);
  // Prepares the database at `path` and swaps it in, the one it replaces and itself remembered in the
  // library; when `identity` is given the file must still hold it, else `otherwise` is the message.
  // On any failure nothing changes and the message names the file and the reason: false.
  bool SwapIn(const std::string& path, const std::string& identity = {}, const std::string& otherwise = {});
  // The program's folder, with the per-user identity cache set up, as every start-up needs them; on
  // failure the initialisation message, a quit request and nothing.
  std::optional<std::string> StartUpFolder();
  // Records the open database in the library with the time of use now. Never throws: a library that
  // cannot be written only forgets.
  void RememberOpenDatabase();
  std::vector<KnownDatabase> Library();
  bool HandleLibraryRequest(const std::string& path);
  // The library's databases but the open one, for the full-text worker.
  std::vector<LibraryIndexSource> OtherIndexSources();
  void RestartFullText();

  Database database_;
  PageContext context_;
  SearchLists lists_;
  ShellHost& host_;
  std::string databasePath_;
  std::optional<std::string> identity_;
  // Where the identity is kept between runs (the full-text index's folder, which keeps it too);
  // empty: in memory only.
  std::string identityCache_;
  std::string executableFolder_;
  std::string pagesRoot_;
  std::uint64_t generation_ = 0;
  std::string libraryKey_;
  // The databases opened in this run, the one used last first, so that Back and the library work
  // without a store too.
  std::vector<KnownDatabase> session_;
  Store* store_ = nullptr;
  // The full-text index as last started, restarted for each database switched to.
  std::optional<std::string> indexRoot_;
  FullTextService::ProgressHandler progress_;
  bool indexEveryDatabase_ = false;
  FullTextService fullText_;  // last: its worker stops before anything else goes
};

// Why the opened `database` cannot be read as a database ("it is too short to be a database ..."),
// or empty when its header is whole and every block it places lies inside the file.
std::string DatabaseProblem(const Database& database);

// The random subject's range rule: n from 1 to articleCount - 1; 1 for a count of 1; for a count
// below 1, articleCount + a draw below 1 - articleCount. `draw(k)` returns 0..k-1 (0 for k <= 1).
std::int32_t PickRandomArticle(std::int32_t articleCount,
                               const std::function<std::int64_t(std::int64_t)>& draw);

// The per-user folder of the full-text indexes, which keeps the databases' identities too; empty
// when the system names no cache folder.
std::string PerUserIndexRoot();

// The database a program in `executableFolder` opens when it is given none: "Orrindex.orx" there.
std::string DefaultDatabasePath(const std::string& executableFolder);

// The page folder for a program in `executableFolder`: its "HTML/" sub-folder, created when
// missing, while that folder is writable; otherwise the per-user "vellumar/HTML/" in the user's
// cache folder (created when missing), so that an install in a read-only place still shows pages.
std::string ChoosePageFolder(const std::string& executableFolder);

// The random subject's page name for `articleCount` from a generator seeded with `seed`.
std::string RandomPageName(std::int32_t articleCount, std::uint32_t seed);

}  // namespace vellumar
