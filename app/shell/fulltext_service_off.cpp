// The service in a build without full text (VELLUMAR_FULLTEXT off): never available.
#include "app/shell/fulltext_service.h"
#include "fulltext/fulltext_search.h"

namespace vellumar {

// Empty types are enough for the header's pointers to them to be declared and destroyed.
struct FullTextService::Index {};
struct FullTextService::Other {};

FullTextService::FullTextService() = default;
FullTextService::~FullTextService() = default;

// No worker is started: Start only records the reason and the Unavailable state.
void FullTextService::Start(const std::string&, const std::string&, ProgressHandler,
                            std::vector<LibraryIndexSource>, bool) {
  const std::lock_guard lock(failureMutex_);
  failure_ = "this build of the reader has no full-text search.";
  state_ = FullTextState::Unavailable;
}

void FullTextService::Stop() {}

std::string FullTextService::Failure() const {
  const std::lock_guard lock(failureMutex_);
  return failure_;
}

void FullTextService::Report(FullTextState, int) {}
void FullTextService::Run(std::string, std::string) {}

// The search always returns empty results.
FullTextResults FullTextService::Search(std::string_view, std::uint32_t, std::uint32_t) { return {}; }

// Only the open database is listed as not searched, and it is listed as Unavailable. The others
// are not listed.
LibraryFullTextResults FullTextService::SearchLibrary(std::string_view, std::uint32_t, std::uint32_t,
                                                      const std::string& openIdentity,
                                                      const std::string& openName) {
  LibraryFullTextResults results;
  results.notSearched.push_back({openIdentity, openName, FullTextState::Unavailable, 0});
  return results;
}

}  // namespace vellumar
