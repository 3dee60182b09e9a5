#include <algorithm>

#include "app/shell/platform.h"
#include "app/shell/reader.h"
#include "fulltext/results_page.h"
#include "pages/page_file.h"
#include "pages/page_folder.h"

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
  fullText_.Start(databasePath_, indexRoot, progress_);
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
