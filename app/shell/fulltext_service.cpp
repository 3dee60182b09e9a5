/*
 * Owns one worker thread that finds or builds the open database's index and then, when asked, the
 * other library databases' indexes one after another. Start stops any earlier worker, resets the
 * state and moves the others' list in under othersMutex_. Run reports the open index's progress
 * through Report, which sets the atomics and calls the handler. IndexOthers records each other
 * database's progress with SetOther and attaches its index under the mutex. On the UI thread,
 * Search uses only the open index, while SearchLibrary merges the hits of every ready index by
 * rank.
 */
#include "app/shell/fulltext_service.h"

#include <algorithm>
#include <tuple>

#include "app/shell/worker_priority.h"
#include "database/identity.h"
#include "fulltext/index_build.h"

namespace vellumar {

struct FullTextService::Index {
  Index(const std::string& folder, const std::string& databasePath) : index(folder, databasePath) {}
  FullTextIndex index;
};

struct FullTextService::Other {
  LibraryIndexSource source;
  FullTextState state = FullTextState::Idle;
  int percent = 0;
  std::unique_ptr<FullTextIndex> index;  // set with the state Ready
};

FullTextService::FullTextService() = default;

// Joining here keeps the worker from running on after the object is gone.
FullTextService::~FullTextService() { Stop(); }

void FullTextService::Start(const std::string& databasePath, const std::string& indexRoot,
                            ProgressHandler progress, std::vector<LibraryIndexSource> others,
                            bool indexOthers) {
  // The old worker is joined before index_ is reset, since it may still be setting it.
  Stop();
  index_.reset();
  {
    const std::lock_guard lock(othersMutex_);
    others_.clear();
    for (LibraryIndexSource& source : others) {
      auto other = std::make_unique<Other>();
      other->source = std::move(source);
      others_.push_back(std::move(other));
    }
  }
  indexOthers_ = indexOthers;
  // The flag is cleared only once the old worker has been joined.
  stop_ = false;
  percent_ = 0;
  progress_ = std::move(progress);
  state_ = FullTextState::Preparing;
  worker_ = std::thread(&FullTextService::Run, this, databasePath, indexRoot);
}

void FullTextService::Stop() {
  // The flag is checked by Report and by the build callbacks, whose returning false ends the
  // build. It stays set until the next Start, so the handler hears nothing more after a Stop.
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

void FullTextService::SetOther(std::size_t i, FullTextState state, int percent) {
  const std::lock_guard lock(othersMutex_);
  others_[i]->state = state;
  others_[i]->percent = percent;
}

void FullTextService::Run(std::string databasePath, std::string indexRoot) {
  // Indexing competes with the page the user is reading; it takes what the UI leaves.
  LowerCurrentThreadPriority();
  // These are the identities of the other databases, whose index folders EnsureIndex is told to
  // keep.
  std::vector<std::string> keep;
  {
    const std::lock_guard lock(othersMutex_);
    for (const auto& other : others_) keep.push_back(other->source.identity);
  }
  try {
    Report(FullTextState::Preparing, 0);
    // Thrown here, the error reaches the catch below and becomes the Failure text.
    if (indexRoot.empty()) throw IndexError("There is no cache folder to keep the index in.");
    int lastPercent = 0;
    const std::string folder = EnsureIndex(
        databasePath, indexRoot,
        [this, &lastPercent](std::uint32_t done, std::uint32_t total) {
          if (stop_) return false;
          // The wide multiplication keeps done * 100 from overflowing. An empty total counts as
          // 100; done 3 of total 8 gives 37.
          const int percent = total ? static_cast<int>(std::uint64_t{done} * 100 / total) : 100;
          // The handler is called only when the whole percentage changes.
          if (percent != lastPercent) {
            lastPercent = percent;
            Report(FullTextState::Preparing, percent);
          }
          return true;
        },
        nullptr, keep);
    // An empty folder is taken as a build that the stop flag ended.
    if (folder.empty()) {
      const std::lock_guard lock(failureMutex_);
      failure_ = "indexing was stopped.";
      Report(FullTextState::Unavailable, percent_);
      return;
    }
    // The open database's index is kept by its own build; the others' builds must keep it too (its
    // identity was just computed for the folder's name, and is kept there).
    keep.push_back(DatabaseIdentity(databasePath, indexRoot));
    // The index is set before Ready is reported; Search checks both.
    index_ = std::make_unique<Index>(folder, databasePath);
    Report(FullTextState::Ready, 100);
  } catch (const std::exception& e) {
    {
      const std::lock_guard lock(failureMutex_);
      failure_ = e.what();
    }
    Report(FullTextState::Unavailable, percent_);
    return;
  }
  // The others are indexed only after the open index is ready; any failure above returns first.
  if (indexOthers_) IndexOthers(indexRoot, keep);
}

void FullTextService::IndexOthers(const std::string& indexRoot, const std::vector<std::string>& keep) {
  std::size_t count = 0;
  {
    const std::lock_guard lock(othersMutex_);
    // The count is read once. Start replaces the list only after Stop has joined this thread, so
    // each i stays valid.
    count = others_.size();
  }
  // One at a time, in the library's order, after the open database's: the list is fixed once started.
  for (std::size_t i = 0; i < count && !stop_; ++i) {
    std::string path;
    {
      const std::lock_guard lock(othersMutex_);
      path = others_[i]->source.path;
    }
    SetOther(i, FullTextState::Preparing, 0);
    try {
      const std::string folder = EnsureIndex(
          path, indexRoot,
          [this, i](std::uint32_t done, std::uint32_t total) {
            if (stop_) return false;
            // The others' progress only updates their entries; the progress handler is never
            // called for them.
            SetOther(i, FullTextState::Preparing,
                     total ? static_cast<int>(std::uint64_t{done} * 100 / total) : 100);
            return true;
          },
          nullptr, keep);
      if (folder.empty()) {
        SetOther(i, FullTextState::Unavailable, 0);
        continue;
      }
      // The index is opened outside the lock; then it and its Ready state are stored under one
      // lock, so SearchLibrary sees both together.
      auto index = std::make_unique<FullTextIndex>(folder, path);
      const std::lock_guard lock(othersMutex_);
      others_[i]->index = std::move(index);
      others_[i]->state = FullTextState::Ready;
      others_[i]->percent = 100;
    } catch (const std::exception&) {
      // A database of the library that cannot be indexed (gone, damaged) is named as not searched.
      SetOther(i, FullTextState::Unavailable, 0);
    }
  }
}

FullTextResults FullTextService::Search(std::string_view query, std::uint32_t start, std::uint32_t count) {
  if (state_ != FullTextState::Ready || !index_) return {};
  return index_->index.Search(query, start, count);
}

LibraryFullTextResults FullTextService::SearchLibrary(std::string_view query, std::uint32_t start,
                                                      std::uint32_t count, const std::string& openIdentity,
                                                      const std::string& openName) {
  struct Ranked {
    LibraryFullTextHit hit;
    std::size_t database;  // 0 the open one, then the library's order
    std::size_t rank;      // within its database
  };
  LibraryFullTextResults results;
  std::vector<Ranked> all;
  // Every database gives its best start + count: the merged page can take no more from any one.
  const auto take = [&](const FullTextIndex& index, const std::string& identity, const std::string& name,
                        std::size_t database) {
    // Each index is searched from rank 0. For start 20 and count 10, each gives its best 30 hits,
    // and the merged list is cut to ranks 20 to 29.
    FullTextResults found = index.Search(query, 0, start + count);
    // The match count adds up every searched database's matches.
    results.matches += found.matches;
    for (std::size_t rank = 0; rank < found.hits.size(); ++rank)
      all.push_back({{identity, name, std::move(found.hits[rank])}, database, rank});
  };
  if (state_ == FullTextState::Ready && index_)
    take(index_->index, openIdentity, openName, 0);
  else
    results.notSearched.push_back({openIdentity, openName, state_.load(), percent_.load()});
  {
    // The other indexes are searched while the lock is held, so the worker's SetOther waits
    // meanwhile.
    const std::lock_guard lock(othersMutex_);
    for (std::size_t i = 0; i < others_.size(); ++i) {
      const Other& other = *others_[i];
      // An entry with the open database's identity is skipped, so that database is neither
      // searched nor listed twice.
      if (other.source.identity == openIdentity) continue;
      if (other.state == FullTextState::Ready && other.index)
        take(*other.index, other.source.identity, other.source.name, i + 1);
      else
        results.notSearched.push_back({other.source.identity, other.source.name, other.state, other.percent});
    }
  }
  const auto key = [](const Ranked& r) {
    // A title that is the query sorts first (false before true, hence the negation), then higher
    // weight, then the database's order, then the rank within it.
    return std::make_tuple(!r.hit.hit.titleIsQuery, -r.hit.hit.weight, r.database, r.rank);
  };
  std::stable_sort(all.begin(), all.end(), [&](const Ranked& a, const Ranked& b) { return key(a) < key(b); });
  // The sum is taken in size_t so that start + count cannot wrap; a start past the end gives no
  // hits.
  for (std::size_t i = start; i < all.size() && i < std::size_t{start} + count; ++i)
    results.hits.push_back(std::move(all[i].hit));
  return results;
}

}  // namespace vellumar
