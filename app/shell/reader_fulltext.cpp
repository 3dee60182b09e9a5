#include <algorithm>
#include <filesystem>

#include "app/shell/platform.h"
#include "app/shell/reader.h"
#include "fulltext/results_page.h"
#include "pages/page_file.h"
#include "pages/page_folder.h"
#include "pages/page_names.h"
#include "store/library_address.h"

namespace vellumar {

namespace {

constexpr const char* kPerUserIndexFolder = "vellumar/index/";

}  // namespace

std::string PerUserIndexRoot() {
  const std::string cache = UserCacheFolder();
  return cache.empty() ? std::string() : cache + kPerUserIndexFolder;
}

void Reader::StartFullText(FullTextService::ProgressHandler progress) {
  // Without a cache folder the index has no home; the service then reports why.
  StartFullText(PerUserIndexRoot(), std::move(progress));
}

void Reader::StartFullText(const std::string& indexRoot, FullTextService::ProgressHandler progress) {
  // Kept, so that the index of each database switched to is found or built the same way.
  indexRoot_ = indexRoot;
  progress_ = std::move(progress);
  RestartFullText();
}

void Reader::RestartFullText() {
  if (!indexRoot_) return;
  // The other databases' indexes are kept either way; they are built only when asked for.
  std::vector<LibraryIndexSource> others = OtherIndexSources();
  fullText_.Start(databasePath_, *indexRoot_, progress_, std::move(others), indexEveryDatabase_);
}

void Reader::SetIndexEveryDatabase(bool every) {
  if (every == indexEveryDatabase_) return;
  indexEveryDatabase_ = every;
  if (every) RestartFullText();
}

std::vector<LibraryIndexSource> Reader::OtherIndexSources() {
  std::vector<LibraryIndexSource> others;
  // The open database's identity costs a read of its file when first asked; the clean-up alone does
  // not need it (keeping the open index twice is harmless).
  const std::string open = indexEveryDatabase_ ? DatabaseIdentity() : std::string();
  for (const KnownDatabase& known : Library()) {
    if (known.database.identity == open || known.database.identity.empty()) continue;
    others.push_back({known.database.identity, known.database.path,
                      known.title.empty() ? known.database.name : known.title});
  }
  return others;
}

void Reader::ShowLibraryFullTextResults(const std::string& query, int start) {
  if (OnFullTextSearch) OnFullTextSearch(query, start);
  const auto first = static_cast<std::uint32_t>(std::max(start, 0));
  const std::string& open = DatabaseIdentity();
  const std::string openName = std::filesystem::path(databasePath_).stem().string();
  const LibraryFullTextResults found = fullText_.SearchLibrary(query, first, kResultsPerPage, open, openName);
  std::vector<LibraryPageHit> hits;
  for (const LibraryFullTextHit& listed : found.hits) {
    const std::string page = ArticlePageName(listed.hit.number);
    // A hit of another database opens it first, through the library's address.
    hits.push_back({listed.hit, listed.identity == open ? page : LibraryOpenAddress(listed.identity, page),
                    listed.name});
  }
  std::vector<NotSearchedDatabase> notSearched;
  for (const LibraryIndexState& database : found.notSearched) {
    std::string reason;
    switch (database.state) {
      case FullTextState::Preparing:
        reason = "still indexing (" + std::to_string(database.percent) + " %)";
        break;
      case FullTextState::Idle:
        reason = "waiting to be indexed";
        break;
      case FullTextState::Ready:
      case FullTextState::Unavailable:
        reason = database.identity == open ? "full-text search is not available: " + fullText_.Failure()
                                           : "it could not be indexed";
        break;
    }
    notSearched.push_back({database.name, reason});
  }
  ClearPageFolder(context_.PageFolder, false);
  const std::string path = context_.PageFolder + std::string(kFullTextPageName);
  WritePageFile(path, LibraryFullTextPageText(query, first, found.matches, hits, notSearched));
  context_.CurrentPage = std::string(kFullTextPageName);
  context_.Web.Navigate(path);
}

void Reader::ShowFullTextResults(const std::string& query, int start) {
  if (OnFullTextSearch) OnFullTextSearch(query, start);
  const auto first = static_cast<std::uint32_t>(std::max(start, 0));
  std::string text;
  switch (fullText_.State()) {
    case FullTextState::Ready:
      text = FullTextPageText(query, first, fullText_.Search(query, first, kResultsPerPage));
      break;
    case FullTextState::Preparing:
      text = FullTextPreparingPageText(query, fullText_.Percent());
      break;
    case FullTextState::Idle:
      text = FullTextUnavailablePageText(query, "the index has not been started.");
      break;
    case FullTextState::Unavailable:
      text = FullTextUnavailablePageText(query, fullText_.Failure());
      break;
  }
  ClearPageFolder(context_.PageFolder, false);
  const std::string path = context_.PageFolder + std::string(kFullTextPageName);
  WritePageFile(path, text);
  // Recorded first, so the navigation raised inside Navigate finds the name equal and passes.
  context_.CurrentPage = std::string(kFullTextPageName);
  context_.Web.Navigate(path);
}

}  // namespace vellumar
