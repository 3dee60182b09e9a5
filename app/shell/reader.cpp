#include "app/shell/reader.h"

#include "app/shell/platform.h"
#include "database/format.h"
#include "database/identity.h"
#include "pages/help_page.h"
#include "pages/page_folder.h"
#include "pages/page_names.h"
#include "search/search_page.h"

namespace vellumar {

namespace {

inline constexpr const char* kDatabaseFileName = "Orrindex.orx";
inline constexpr const char* kPageFolderName = "HTML/";
inline constexpr const char* kPerUserPageFolder = "vellumar/HTML/";

void MakeFolder(const std::string& folder) {
  // The outcome is judged by the caller (or not at all): a folder that cannot be made shows up
  // later as pages that cannot be written.
  if (!DirectoryExists(folder)) ForceDirectories(folder);
}

}  // namespace

Reader::Reader(BrowserControl& web, ShellHost& host)
    : context_{database_, std::string(), web, std::string()}, host_(host) {}

std::string ChoosePageFolder(const std::string& executableFolder) {
  const std::string beside = executableFolder + kPageFolderName;
  MakeFolder(beside);
  if (IsWritableFolder(beside)) return beside;
  const std::string cache = UserCacheFolder();
  if (cache.empty()) return beside;
  const std::string perUser = cache + kPerUserPageFolder;
  MakeFolder(perUser);
  return perUser;
}

std::string DefaultDatabasePath(const std::string& executableFolder) {
  return executableFolder + kDatabaseFileName;
}

bool Reader::OpenDatabase(const std::string& executableFolder) {
  return OpenDatabase(DefaultDatabasePath(executableFolder), executableFolder);
}

bool Reader::OpenDatabase(const std::string& databasePath, const std::string& executableFolder) {
  enum class Outcome { Ready, Missing, Failed };
  Outcome outcome = Outcome::Failed;
  try {
    databasePath_ = databasePath;
    executableFolder_ = executableFolder;
    identity_.reset();
    context_.PageFolder = ChoosePageFolder(executableFolder);
    if (!FileExists(databasePath_)) {
      outcome = Outcome::Missing;
    } else {
      ClearPageFolder(context_.PageFolder, true);
      database_.Open(databasePath_);
      lists_ = SearchLists{};
      outcome = Outcome::Ready;
    }
  } catch (...) {
    outcome = Outcome::Failed;
  }
  // The messages are shown outside the guard so that a failing message box is not reported as a
  // second, different start-up failure.
  if (outcome != Outcome::Ready) {
    host_.ShowErrorMessage(outcome == Outcome::Missing ? kMissingDatabaseMessage : kInitFailedMessage);
    host_.RequestQuit();
    return false;
  }
  ExtractStyleSheet(database_, context_.PageFolder);
  ShowHelpPage(context_);
  return true;
}

std::optional<std::string> Reader::StartUpFolder() {
  try {
    std::string folder = ExecutableFolder();
    identityCache_ = PerUserIndexRoot();
    return folder;
  } catch (const std::exception&) {
    host_.ShowErrorMessage(kInitFailedMessage);
    host_.RequestQuit();
    return std::nullopt;
  }
}

bool Reader::OpenDatabase() {
  const std::optional<std::string> folder = StartUpFolder();
  return folder && OpenDatabase(*folder);
}

const std::string& Reader::DatabaseIdentity() {
  if (!identity_) {
    // A file that cannot be read again gives addresses without an identity; the pages still show.
    try {
      identity_ = vellumar::DatabaseIdentity(databasePath_, identityCache_);
    } catch (const std::exception&) {
      identity_ = std::string();
    }
  }
  return *identity_;
}

void Reader::ShowSubjects() { ShowArticle(context_, ArticlePageName(kSubjectsIndexArticle)); }

void Reader::ShowTitles() { ShowArticle(context_, ArticlePageName(kTitleIndexArticle)); }

void Reader::ShowSearch() { ShowSearchPage(context_, lists_); }

}  // namespace vellumar
