/*
 * Implements Store with plain containers in memory: it is always writable, has no location, and
 * never reports a fault. Every operation goes through one mutex, so a single instance can be
 * shared between threads.
 */
#pragma once
// The store kept in memory, for tests where the disk is not the point; nothing survives it.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "store/store.h"

namespace vellumar {

class MemoryStore final : public Store {
 public:
  StoreMode Mode() const override { return StoreMode::Writable; }
  std::string Location() const override { return {}; }
  bool AddBookmark(const Entry& entry) override;
  std::size_t AddBookmarks(const std::vector<Entry>& entries) override;
  bool RemoveBookmark(const std::string& identity, const std::string& address) override;
  bool RemoveBookmarkById(std::int64_t id) override;
  bool IsBookmarked(const std::string& identity, const std::string& address) override;
  EntrySlice Bookmarks(const EntryQuery& query) override;
  void RecordVisit(const Entry& entry) override;
  void AddVisits(const std::vector<Entry>& visits) override;
  EntrySlice History(const EntryQuery& query) override;
  void ClearHistory() override;
  void ForgetVisitsBefore(std::int64_t time) override;
  std::optional<std::string> Setting(const std::string& key) override;
  void SetSetting(const std::string& key, const std::string& value) override;
  void SetSettings(const std::vector<std::pair<std::string, std::string>>& settings) override;
  void RememberDatabase(const KnownDatabase& database) override;
  std::vector<KnownDatabase> KnownDatabases() override;
  bool ForgetDatabase(const std::string& identity) override;
  std::string TakeFault() override { return {}; }

 private:
  // Each public method holds it for its whole body, so no caller sees a half-made change.
  std::mutex mutex_;
  // It starts at 1 and only grows, handing ids to bookmarks and visits alike.
  std::int64_t nextId_ = 1;
  std::vector<StoredEntry> bookmarks_;  // in the order added
  std::vector<StoredEntry> visits_;     // in the order recorded
  // The map keeps one value per key, and a later set replaces it.
  std::map<std::string, std::string> settings_;
  std::vector<KnownDatabase> databases_;
};

}  // namespace vellumar
