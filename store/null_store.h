#pragma once
// The store used when the data folder cannot be used: it lists nothing, and every change says why it
// cannot be kept, so the reader keeps working without its memory.
#include <string>

#include "store/store.h"

namespace vellumar {

class NullStore final : public Store {
 public:
  // `reason`: why nothing can be kept, as the bottom panel shows it.
  explicit NullStore(std::string reason) : reason_(std::move(reason)) {}
  const std::string& Reason() const { return reason_; }

  StoreMode Mode() const override { return StoreMode::Unavailable; }
  std::string Location() const override { return {}; }
  bool AddBookmark(const Entry&) override { throw StoreError(reason_); }
  std::size_t AddBookmarks(const std::vector<Entry>&) override { throw StoreError(reason_); }
  bool RemoveBookmark(const std::string&, const std::string&) override { throw StoreError(reason_); }
  bool RemoveBookmarkById(std::int64_t) override { throw StoreError(reason_); }
  bool IsBookmarked(const std::string&, const std::string&) override { return false; }
  EntrySlice Bookmarks(const EntryQuery&) override { return {}; }
  void RecordVisit(const Entry&) override;
  void AddVisits(const std::vector<Entry>&) override { throw StoreError(reason_); }
  EntrySlice History(const EntryQuery&) override { return {}; }
  void ClearHistory() override { throw StoreError(reason_); }
  void ForgetVisitsBefore(std::int64_t) override { throw StoreError(reason_); }
  std::optional<std::string> Setting(const std::string&) override { return std::nullopt; }
  void SetSetting(const std::string&, const std::string&) override { throw StoreError(reason_); }
  void SetSettings(const std::vector<std::pair<std::string, std::string>>&) override {
    throw StoreError(reason_);
  }
  void RememberDatabase(const KnownDatabase&) override { throw StoreError(reason_); }
  std::vector<KnownDatabase> KnownDatabases() override { return {}; }
  bool ForgetDatabase(const std::string&) override { throw StoreError(reason_); }
  std::string TakeFault() override;

 private:
  std::string reason_;
  bool lostVisit_ = false;
};

}  // namespace vellumar
