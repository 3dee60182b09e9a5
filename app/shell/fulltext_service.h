#pragma once
// The full-text index as the reader sees it: found or built on one worker thread that this object
// owns, then searched on the UI thread. A build without full text (VELLUMAR_FULLTEXT off) has the
// same interface, always Unavailable (fulltext_service_off.cpp).
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fulltext/fulltext_search.h"

namespace vellumar {

enum class FullTextState { Idle, Preparing, Ready, Unavailable };

// Another database of the library, whose index the worker makes ready after the open one's.
struct LibraryIndexSource {
  std::string identity;
  std::string path;
  std::string name;  // as the library shows it
};

// How far the index of a database of the library is.
struct LibraryIndexState {
  std::string identity;
  std::string name;
  FullTextState state = FullTextState::Idle;
  int percent = 0;
};

// One hit of a search over several databases: `identity` and `name` say which database it is of.
struct LibraryFullTextHit {
  std::string identity;
  std::string name;
  FullTextHit hit;
};

struct LibraryFullTextResults {
  std::uint32_t matches = 0;  // over every searched database
  std::vector<LibraryFullTextHit> hits;
  std::vector<LibraryIndexState> notSearched;  // databases whose index is not ready (yet)
};

class FullTextService {
 public:
  // Called on the worker thread whenever the state or the whole percentage changes; the window
  // turns it into an event on the UI thread. Must not call back into the service.
  using ProgressHandler = std::function<void(FullTextState state, int percent)>;

  FullTextService();
  ~FullTextService();  // Stop()
  FullTextService(const FullTextService&) = delete;
  FullTextService& operator=(const FullTextService&) = delete;

  // Starts the worker: uses the complete index of `databasePath` under `indexRoot`, building it
  // first when there is none; then, when `indexOthers`, one at a time those of `others` (the rest of
  // the library). Other indexes there are removed, but for those of `others`. A second Start stops
  // the first.
  void Start(const std::string& databasePath, const std::string& indexRoot, ProgressHandler progress,
             std::vector<LibraryIndexSource> others = {}, bool indexOthers = false);
  // Asks the worker to stop and waits for it: at most one article's work. A stopped build leaves no
  // index behind, and the state is Unavailable unless the index was already ready.
  void Stop();

  FullTextState State() const { return state_.load(); }
  int Percent() const { return percent_.load(); }
  // Why the index is Unavailable (for the page that says so).
  std::string Failure() const;

  // Only when Ready, on one thread at a time. Throws IndexError when the index fails.
  FullTextResults Search(std::string_view query, std::uint32_t start, std::uint32_t count);

  // The open database (named `openIdentity`, `openName`) and every database of `others` whose index is
  // ready, searched as one: ranks `start` to `start + count` of the hits merged by rank (a title
  // that is the query first, then by relevance, then in the databases' order); the databases not
  // searched are listed with how far their index is. Throws IndexError when an index fails.
  LibraryFullTextResults SearchLibrary(std::string_view query, std::uint32_t start, std::uint32_t count,
                                       const std::string& openIdentity, const std::string& openName);

 private:
  void Run(std::string databasePath, std::string indexRoot);
  void IndexOthers(const std::string& indexRoot, const std::vector<std::string>& keep);
  void SetOther(std::size_t i, FullTextState state, int percent);
  void Report(FullTextState state, int percent);

  struct Index;
  std::unique_ptr<Index> index_;  // set by the worker before the state becomes Ready
  ProgressHandler progress_;
  std::atomic<FullTextState> state_{FullTextState::Idle};
  std::atomic<int> percent_{0};
  std::atomic<bool> stop_{false};
  bool indexOthers_ = false;  // set before the worker starts
  mutable std::mutex failureMutex_;
  std::string failure_;
  struct Other;
  // The other databases' indexes; guarded by othersMutex_, each opened index used on the UI thread.
  mutable std::mutex othersMutex_;
  std::vector<std::unique_ptr<Other>> others_;
  std::thread worker_;
};

}  // namespace vellumar
