// Opening other databases: the switch that swaps database, lists, page folder and full-text index in
// one step, the library of databases opened so far and its page.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/shell/platform.h"
#include "app/shell/reader.h"
#include "database/identity.h"
#include "pages/help_page.h"
#include "pages/page_file.h"
#include "pages/page_folder.h"
#include "store/library_address.h"
#include "store/library_page.h"
#include "store/store_platform.h"

namespace vellumar {

namespace {

// Joined under the per-user cache folder when no pages root was set. Each database identity gets
// its own sub-folder below it.
constexpr const char* kPerUserPagesFolder = "vellumar/pages/";

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Every failure of a switch is built here, so the message names the file in quotes first and then
// the reason.
FileError Unusable(const std::string& path, const std::string& reason) {
  return FileError("Cannot open the database " + Quoted(path) + ": " + reason);
}

// The file's name without its folder and extension, as the library calls a database.
std::string FileStem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// The file's name with its extension, which RememberOpenDatabase stores as the known database's
// name.
std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The size shown on the library page. It is nullopt when the path is gone, is not a regular file
// or has an unreadable size; the error_code overloads keep this from throwing.
std::optional<std::int64_t> CurrentSize(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  return static_cast<std::int64_t>(size);
}

// Builds a 16-character lowercase hex key from two seeds, each XORed with its own constant and
// written four bits at a time, lowest nibble first. An XORed value of 0x000000ab writes
// "ba000000".
std::string HexKey() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string key;
  for (int part = 0; part < 2; ++part) {
    std::uint32_t seed = RandomSeed() ^ (part == 0 ? 0x9e3779b9u : 0x7f4a7c15u);
    for (int i = 0; i < 8; ++i, seed >>= 4) key += kDigits[seed & 15];
  }
  return key;
}

}  // namespace

// What Prepare makes ready and Commit moves in. Until Commit runs, the open database, its lists
// and its page folder stay untouched.
struct Reader::PreparedDatabase {
  Database database;
  std::string path;
  std::string identity;
  std::string pageFolder;
  SearchLists lists;
};

// Checks in order and returns the first problem: the file is shorter than kTitlesPosition, the
// article count is zero, or a block runs past the end. A block starting at 900 with size 200 fails
// in a 1000-byte file, since 1100 > 1000.
std::string DatabaseProblem(const Database& database) {
  const std::int64_t size = database.FileSize();
  if (size < static_cast<std::int64_t>(kTitlesPosition))
    return "it is too short to be a database (" + std::to_string(size) + " bytes).";
  if (database.header().ArticleCount == 0) return "its header names no articles.";
  for (const UnwrappedBlock& block : UnwrappedBlocks(database.header())) {
    if (block.start + block.size > static_cast<std::uint64_t>(size))
      return std::string("its header places the ") + block.name +
             " past the end of the file: it is damaged or not a database.";
  }
  return {};
}

// An explicit pages root wins, otherwise the cache folder's "vellumar/pages/". With neither, the
// result is empty, and Prepare reports that as no cache folder. A root "C:/c/p/" and identity "ab"
// give "C:/c/p/ab/".
std::string Reader::PageFolderFor(const std::string& identity) const {
  std::string root = pagesRoot_;
  if (root.empty()) {
    const std::string cache = UserCacheFolder();
    if (!cache.empty()) root = cache + kPerUserPagesFolder;
  }
  return root.empty() ? std::string() : root + identity + "/";
}

// The file is checked before anything is written: existence, opening, header sanity, then
// identity. Only after that is a page folder made and cleared, so a file rejected early leaves no
// folder behind.
Reader::PreparedDatabase Reader::Prepare(const std::string& path) {
  if (!FileExists(path)) throw Unusable(path, "the file does not exist.");
  PreparedDatabase prepared;
  prepared.path = path;
  try {
    prepared.database.Open(path);
  } catch (const FileError& error) {
    throw Unusable(path, error.what());
  }
  if (const std::string problem = DatabaseProblem(prepared.database); !problem.empty())
    throw Unusable(path, problem);
  prepared.identity = vellumar::DatabaseIdentity(path, identityCache_);
  // The database beside the program keeps the page folder it has always had.
  const bool besideProgram = !executableFolder_.empty() && path == DefaultDatabasePath(executableFolder_);
  prepared.pageFolder =
      besideProgram ? ChoosePageFolder(executableFolder_) : PageFolderFor(prepared.identity);
  if (prepared.pageFolder.empty()) throw Unusable(path, "there is no cache folder for its pages.");
  if (!DirectoryExists(prepared.pageFolder)) ForceDirectories(prepared.pageFolder);
  // The folder is created first and then probed, because a folder can exist and still refuse
  // writes.
  if (!IsWritableFolder(prepared.pageFolder))
    throw Unusable(path, "its page folder " + Quoted(prepared.pageFolder) + " cannot be written.");
  LoadSearchLists(prepared.database, prepared.lists);
  // The clean-ups of a start-up, in the new folder, which nothing shows yet.
  ClearPageFolder(prepared.pageFolder, true);
  ExtractStyleSheet(prepared.database, prepared.pageFolder);
  return prepared;
}

// The old database's progress hook is handed to the new one before the assignment replaces it, so
// progress keeps its receiver. generation_ is raised before OnDatabaseSwitched, so listeners
// already see the new count.
void Reader::Commit(PreparedDatabase& prepared) {
  prepared.database.SetProgressHook(database_.ProgressHook());
  database_ = std::move(prepared.database);
  lists_ = std::move(prepared.lists);
  databasePath_ = std::move(prepared.path);
  identity_ = std::move(prepared.identity);
  context_.PageFolder = std::move(prepared.pageFolder);
  // The old name refers to a page of the old folder. Clearing it keeps the next navigation from
  // being taken for a page already shown.
  context_.CurrentPage.clear();
  ++generation_;
  if (OnDatabaseSwitched) OnDatabaseSwitched();
  // The old index goes with its database; the new one is found or built like at start-up.
  RestartFullText();
}

// The database is remembered twice. The first call stamps the database being left as used now; the
// second puts the new one first in the session list. An identity mismatch shows `otherwise` and
// commits nothing.
bool Reader::SwapIn(const std::string& path, const std::string& identity, const std::string& otherwise) {
  std::string failure;
  try {
    PreparedDatabase prepared = Prepare(path);
    if (!identity.empty() && prepared.identity != identity) {
      failure = otherwise;
    } else {
      RememberOpenDatabase();
      Commit(prepared);
      RememberOpenDatabase();
    }
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (failure.empty()) return true;
  host_.ShowErrorMessage(failure);
  return false;
}

// A failure here shows the Unusable message but does not quit. It then falls back to the database
// beside the program through OpenDatabase(folder), which may show its own messages. A relative
// path is made absolute and normalised; if that fails, the path is used as given.
bool Reader::OpenGivenDatabase(const std::string& databasePath) {
  const std::optional<std::string> folder = StartUpFolder();
  if (!folder) return false;
  // Set before Prepare, so a given path equal to the default one keeps the "HTML/" page folder.
  executableFolder_ = *folder;
  std::string failure;
  try {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(databasePath, error);
    PreparedDatabase prepared = Prepare(error ? databasePath : absolute.lexically_normal().string());
    Commit(prepared);
    RememberOpenDatabase();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (!failure.empty()) {
    host_.ShowErrorMessage(failure);
    return OpenDatabase(*folder);
  }
  ShowHelpPage(context_);
  return true;
}

bool Reader::SwitchDatabase(const std::string& path) {
  if (!SwapIn(path)) return false;
  ShowHelpPage(context_);
  return true;
}

// Returns true with no message when the identity is already the open one. The library lookup, the
// existence check and SwapIn's identity check each give their own message.
bool Reader::SwitchToKnownDatabase(const std::string& identity) {
  if (identity == DatabaseIdentity()) return true;
  const std::vector<KnownDatabase> known = Library();
  const auto found = std::find_if(known.begin(), known.end(),
                                  [&](const KnownDatabase& k) { return k.database.identity == identity; });
  if (found == known.end()) {
    host_.ShowErrorMessage("The database " + identity + " is no longer in the library.");
    return false;
  }
  const std::string name = found->title.empty() ? found->database.name : found->title;
  const std::string where =
      "The database " + Quoted(name) + " was last seen at " + Quoted(found->database.path);
  if (!FileExists(found->database.path)) {
    host_.ShowErrorMessage(where + "; that file is gone.");
    return false;
  }
  return SwapIn(found->database.path, identity, where + "; that file holds another database now.");
}

void Reader::RememberOpenDatabase() {
  // Nothing is recorded before a database is open, or when its identity could not be read.
  if (!database_.IsOpen()) return;
  const std::string& identity = DatabaseIdentity();
  if (identity.empty()) return;
  const KnownDatabase known{{identity, databasePath_, FileName(databasePath_)},
                            FileStem(databasePath_),
                            static_cast<std::int64_t>(database_.header().ArticleCount),
                            CurrentTime()};
  // Any older entry for this identity goes first, so the session holds each identity once, latest
  // first.
  std::erase_if(session_, [&](const KnownDatabase& k) { return k.database.identity == identity; });
  session_.insert(session_.begin(), known);
  if (store_ == nullptr) return;
  try {
    store_->RememberDatabase(known);
  } catch (const StoreError&) {
    // A store that cannot be written (read-only, unavailable) keeps this run's library only.
  }
}

// Store entries are added only for identities not already in the session, so this run's record
// wins over an earlier one.
std::vector<KnownDatabase> Reader::Library() {
  // This run's databases first, in the order of their use; then those of earlier runs.
  std::vector<KnownDatabase> all = session_;
  if (store_ != nullptr) {
    for (KnownDatabase& kept : store_->KnownDatabases()) {
      const bool seen = std::any_of(all.begin(), all.end(), [&](const KnownDatabase& k) {
        return k.database.identity == kept.database.identity;
      });
      if (!seen) all.push_back(std::move(kept));
    }
  }
  return all;
}

std::vector<KnownDatabase> Reader::LibraryDatabases() {
  RememberOpenDatabase();
  return Library();
}

bool Reader::ForgetDatabase(const std::string& identity) {
  // The open database cannot be forgotten, so this returns false.
  if (identity == DatabaseIdentity()) return false;
  bool forgotten =
      std::erase_if(session_, [&](const KnownDatabase& k) { return k.database.identity == identity; }) > 0;
  if (store_ != nullptr) {
    try {
      // The store is asked first, so its entry is removed even when the session already held one.
      // A StoreError counts as not found there.
      forgotten = store_->ForgetDatabase(identity) || forgotten;
    } catch (const StoreError&) {
    }
  }
  return forgotten;
}

void Reader::ShowLibrary() {
  RememberOpenDatabase();
  // The key is made once per run. HandleLibraryRequest forgets only for a request carrying this
  // same key.
  if (libraryKey_.empty()) libraryKey_ = HexKey();
  std::vector<LibraryRow> rows;
  for (KnownDatabase& known : Library()) {
    const std::optional<std::int64_t> size = CurrentSize(known.database.path);
    rows.push_back({std::move(known), size});
  }
  const LibraryPageContext page{DatabaseIdentity(), libraryKey_};
  const std::string text = LibraryPageText(rows, page);
  ClearPageFolder(context_.PageFolder, false);
  const std::string path = context_.PageFolder + std::string(kLibraryPageName);
  WritePageFile(path, text);
  // Recorded first, so the navigation raised inside Navigate finds the name equal and passes.
  context_.CurrentPage = std::string(kLibraryPageName);
  context_.Web.Navigate(path);
}

// Returns true when the path is a library address handled here, so the caller cancels the
// navigation. Returns false to let the navigation continue.
bool Reader::HandleLibraryRequest(const std::string& path) {
  const std::optional<LibraryRequest> request = ParseLibraryAddress(path);
  if (!request) return false;
  switch (request->action) {
    case LibraryRequest::Action::Show:
      // The page itself, as the reader asked for it, goes through.
      if (context_.CurrentPage == kLibraryPageName && path.find('?') == std::string::npos) return false;
      ShowLibrary();
      return true;
    case LibraryRequest::Action::Forget:
      if (!libraryKey_.empty() && request->key == libraryKey_) ForgetDatabase(request->identity);
      ShowLibrary();
      return true;
    case LibraryRequest::Action::Open:
      break;
  }
  // A failed switch has already shown its message. Returning true still cancels the navigation.
  if (!SwitchToKnownDatabase(request->identity)) return true;
  // The page goes through the dispatcher like a link of the database's own; a page the dispatcher
  // leaves to the view (or none) shows the help page.
  bool shown = false;
  // Cleared so the dispatcher does not treat the requested page as the one already shown.
  context_.CurrentPage.clear();
  // A page that is itself a library address is not dispatched, so one address cannot chain into
  // another switch.
  if (!request->page.empty() && !ParseLibraryAddress(request->page))
    WebBeforeNavigate2(context_.PageFolder + request->page, shown);
  if (!shown) ShowHelpPage(context_);
  return true;
}

}  // namespace vellumar
