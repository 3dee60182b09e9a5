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

namespace vellumar {

struct FullTextResults;

enum class FullTextState { Idle, Preparing, Ready, Unavailable };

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
  // first when there is none (other indexes there are removed). A second Start stops the first.
  void Start(const std::string& databasePath, const std::string& indexRoot, ProgressHandler progress);
  // Asks the worker to stop and waits for it: at most one article's work. A stopped build leaves no
  // index behind, and the state is Unavailable unless the index was already ready.
  void Stop();

  FullTextState State() const { return state_.load(); }
  int Percent() const { return percent_.load(); }
  // Why the index is Unavailable (for the page that says so).
  std::string Failure() const;

  // Only when Ready, on one thread at a time. Throws IndexError when the index fails.
  FullTextResults Search(std::string_view query, std::uint32_t start, std::uint32_t count);

 private:
  void Run(std::string databasePath, std::string indexRoot);
  void Report(FullTextState state, int percent);

  struct Index;
  std::unique_ptr<Index> index_;  // set by the worker before the state becomes Ready
  ProgressHandler progress_;
  std::atomic<FullTextState> state_{FullTextState::Idle};
  std::atomic<int> percent_{0};
  std::atomic<bool> stop_{false};
  mutable std::mutex failureMutex_;
  std::string failure_;
  std::thread worker_;
};

}  // namespace vellumar
