#pragma once
// The reader's state and behaviour without any GUI: start-up, the navigation dispatcher and the
// toolbar commands. The window in app/wx owns one Reader and forwards its events to it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/fulltext_service.h"
#include "database/database.h"
#include "pages/article_page.h"
#include "pages/browser.h"
#include "search/search_lists.h"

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
  // Told the query and first rank of a full-text results page before it is written and shown.
  std::function<void(const std::string& query, int start)> OnFullTextSearch;
  // Asked first with the local path of every navigation: true when it is an address of the program's
  // own pages that was handled there (the navigation is then cancelled).
  std::function<bool(const std::string& path)> OnOwnPage;

 private:
  Database database_;
  PageContext context_;
  SearchLists lists_;
  ShellHost& host_;
  std::string databasePath_;
  std::optional<std::string> identity_;
  // Where the identity is kept between runs (the full-text index's folder, which keeps it too);
  // empty: in memory only.
  std::string identityCache_;
  FullTextService fullText_;  // last: its worker stops before anything else goes
};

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
