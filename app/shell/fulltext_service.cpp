#include "app/shell/fulltext_service.h"

#include "app/shell/worker_priority.h"
#include "fulltext/fulltext_search.h"
#include "fulltext/index_build.h"

namespace vellumar {

struct FullTextService::Index {
  Index(const std::string& folder, const std::string& databasePath) : index(folder, databasePath) {}
  FullTextIndex index;
};

FullTextService::FullTextService() = default;

FullTextService::~FullTextService() { Stop(); }

void FullTextService::Start(const std::string& databasePath, const std::string& indexRoot,
                            ProgressHandler progress) {
  Stop();
  index_.reset();
  stop_ = false;
  percent_ = 0;
  progress_ = std::move(progress);
  state_ = FullTextState::Preparing;
  worker_ = std::thread(&FullTextService::Run, this, databasePath, indexRoot);
}

void FullTextService::Stop() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

std::string FullTextService::Failure() const {
  const std::lock_guard lock(failureMutex_);
  return failure_;
}

void FullTextService::Report(FullTextState state, int percent) {
  state_ = state;
  percent_ = percent;
  // After Stop the window may be closing: it hears nothing more.
  if (progress_ && !stop_) progress_(state, percent);
}

void FullTextService::Run(std::string databasePath, std::string indexRoot) {
  // Indexing competes with the page the user is reading; it takes what the UI leaves.
  LowerCurrentThreadPriority();
  try {
    Report(FullTextState::Preparing, 0);
    if (indexRoot.empty()) throw IndexError("There is no cache folder to keep the index in.");
    int lastPercent = 0;
    const std::string folder =
        EnsureIndex(databasePath, indexRoot, [this, &lastPercent](std::uint32_t done, std::uint32_t total) {
          if (stop_) return false;
          const int percent = total ? static_cast<int>(std::uint64_t{done} * 100 / total) : 100;
          if (percent != lastPercent) {
            lastPercent = percent;
            Report(FullTextState::Preparing, percent);
          }
          return true;
        });
    if (folder.empty()) {
      const std::lock_guard lock(failureMutex_);
      failure_ = "indexing was stopped.";
    } else {
      index_ = std::make_unique<Index>(folder, databasePath);
      Report(FullTextState::Ready, 100);
      return;
    }
  } catch (const std::exception& e) {
    const std::lock_guard lock(failureMutex_);
    failure_ = e.what();
  }
  Report(FullTextState::Unavailable, percent_);
}

FullTextResults FullTextService::Search(std::string_view query, std::uint32_t start, std::uint32_t count) {
  if (state_ != FullTextState::Ready || !index_) return {};
  return index_->index.Search(query, start, count);
}

}  // namespace vellumar
