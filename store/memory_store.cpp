/*
 * Bookmarks and visits are kept in memory, in two vectors of StoredEntry whose ids come from one
 * counter. Settings sit in a map and known databases in a vector, all guarded by one mutex.
 * Listing a list filters it by title, with ASCII letters folded, then sorts it newest first and
 * cuts the asked-for slice; nothing is indexed or cached between calls. A bookmark is kept once
 * per page, where a page is a database identity plus an address.
 */
#include "store/memory_store.h"

#include <algorithm>

namespace vellumar {
namespace {

// Only A to Z fold, so the bytes of a multibyte UTF-8 letter pass unchanged and a non-ASCII letter
// matches only in its exact case.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The same rule as the SQLite store's LIKE: ASCII letters fold.
bool TitleHolds(const std::string& title, const std::string& filter) {
  // An empty filter holds for every title, so an empty query lists every entry.
  if (filter.empty()) return true;
  // For example, "SEA" in "Deep sea" compares folded bytes and is found at offset 5, so the title
  // holds.
  return std::search(title.begin(), title.end(), filter.begin(), filter.end(),
                     [](char a, char b) { return FoldAscii(a) == FoldAscii(b); }) != title.end();
}

// On equal times the larger id, added later, comes first, so the order is total and repeated
// slices of an unchanged list agree.
bool NewerFirst(const StoredEntry& a, const StoredEntry& b) {
  return a.entry.time != b.entry.time ? a.entry.time > b.entry.time : a.id > b.id;
}

// The same address in another database is another page.
bool SamePage(const Entry& entry, const std::string& identity, const std::string& address) {
  return entry.database.identity == identity && entry.address == address;
}

// Each call copies the matching entries and sorts them, so the cost grows with the whole list, not
// with the slice.
EntrySlice Slice(const std::vector<StoredEntry>& all, const EntryQuery& query) {
  std::vector<StoredEntry> matching;
  for (const auto& e : all)
    if (TitleHolds(e.entry.title, query.filter)) matching.push_back(e);
  std::sort(matching.begin(), matching.end(), NewerFirst);
  EntrySlice slice;
  slice.total = matching.size();
  // A start past the end gives no entries while total still counts every match; with 5 matches and
  // start 7, start becomes 5 and count 0.
  const std::size_t start = std::min(query.start, matching.size());
  // start is at most the size, so the subtraction cannot wrap; with 5 matches, start 3 and limit
  // 200, count is 2 and entries 3 and 4 are returned.
  const std::size_t count = std::min(query.limit, matching.size() - start);
  slice.entries.assign(matching.begin() + static_cast<std::ptrdiff_t>(start),
                       matching.begin() + static_cast<std::ptrdiff_t>(start + count));
  return slice;
}

}  // namespace

// This is false when the page is already bookmarked.
bool MemoryStore::AddBookmark(const Entry& entry) { return AddBookmarks({entry}) == 1; }

std::size_t MemoryStore::AddBookmarks(const std::vector<Entry>& entries) {
  std::lock_guard lock(mutex_);
  std::size_t added = 0;
  // The check also sees entries added earlier in this call, so a list naming one page twice adds
  // it once.
  for (const Entry& entry : entries) {
    const bool there = std::any_of(bookmarks_.begin(), bookmarks_.end(), [&](const StoredEntry& b) {
      return SamePage(b.entry, entry.database.identity, entry.address);
    });
    if (there) continue;
    // nextId_ is shared with visits, so no bookmark and visit share an id.
    bookmarks_.push_back({nextId_++, entry});
    ++added;
  }
  return added;
}

bool MemoryStore::RemoveBookmark(const std::string& identity, const std::string& address) {
  std::lock_guard lock(mutex_);
  // AddBookmarks is the only place bookmarks are added and it keeps each page once, so at most one
  // entry is erased here.
  return std::erase_if(bookmarks_,
                       [&](const StoredEntry& b) { return SamePage(b.entry, identity, address); }) > 0;
}

bool MemoryStore::RemoveBookmarkById(std::int64_t id) {
  std::lock_guard lock(mutex_);
  return std::erase_if(bookmarks_, [&](const StoredEntry& b) { return b.id == id; }) > 0;
}

bool MemoryStore::IsBookmarked(const std::string& identity, const std::string& address) {
  std::lock_guard lock(mutex_);
  return std::any_of(bookmarks_.begin(), bookmarks_.end(),
                     [&](const StoredEntry& b) { return SamePage(b.entry, identity, address); });
}

EntrySlice MemoryStore::Bookmarks(const EntryQuery& query) {
  std::lock_guard lock(mutex_);
  return Slice(bookmarks_, query);
}

// Every call adds a visit, repeats included; only AddVisits skips duplicates.
void MemoryStore::RecordVisit(const Entry& entry) {
  std::lock_guard lock(mutex_);
  visits_.push_back({nextId_++, entry});
}

void MemoryStore::AddVisits(const std::vector<Entry>& visits) {
  std::lock_guard lock(mutex_);
  for (const Entry& visit : visits) {
    // A visit is already there only with the same page and the same time, so adding the same list
    // twice adds nothing, while visits to one page at other times are all kept.
    const bool there = std::any_of(visits_.begin(), visits_.end(), [&](const StoredEntry& v) {
      return SamePage(v.entry, visit.database.identity, visit.address) && v.entry.time == visit.time;
    });
    if (!there) visits_.push_back({nextId_++, visit});
  }
}

EntrySlice MemoryStore::History(const EntryQuery& query) {
  std::lock_guard lock(mutex_);
  return Slice(visits_, query);
}

void MemoryStore::ClearHistory() {
  std::lock_guard lock(mutex_);
  visits_.clear();
}

// The comparison is strict: a visit at exactly `time` is kept.
void MemoryStore::ForgetVisitsBefore(std::int64_t time) {
  std::lock_guard lock(mutex_);
  std::erase_if(visits_, [&](const StoredEntry& v) { return v.entry.time < time; });
}

std::optional<std::string> MemoryStore::Setting(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto found = settings_.find(key);
  // A missing key gives nullopt, which differs from a key stored with an empty value.
  if (found == settings_.end()) return std::nullopt;
  return found->second;
}

void MemoryStore::SetSetting(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  settings_[key] = value;
}

void MemoryStore::SetSettings(const std::vector<std::pair<std::string, std::string>>& settings) {
  std::lock_guard lock(mutex_);
  // A later pair with the same key overwrites an earlier one; all pairs are applied under one
  // lock.
  for (const auto& [key, value] : settings) settings_[key] = value;
}

void MemoryStore::RememberDatabase(const KnownDatabase& database) {
  std::lock_guard lock(mutex_);
  // The old record for this identity is dropped first, so each identity appears once and its new
  // record goes to the end.
  std::erase_if(databases_,
                [&](const KnownDatabase& d) { return d.database.identity == database.database.identity; });
  databases_.push_back(database);
}

bool MemoryStore::ForgetDatabase(const std::string& identity) {
  std::lock_guard lock(mutex_);
  return std::erase_if(databases_, [&](const KnownDatabase& d) { return d.database.identity == identity; }) >
         0;
}

std::vector<KnownDatabase> MemoryStore::KnownDatabases() {
  std::lock_guard lock(mutex_);
  std::vector<KnownDatabase> result = databases_;
  // The newest lastUsed comes first; the sort is stable, so equal times keep the order they were
  // remembered in. A copy is sorted, so the stored order never changes.
  std::stable_sort(result.begin(), result.end(),
                   [](const KnownDatabase& a, const KnownDatabase& b) { return a.lastUsed > b.lastUsed; });
  return result;
}

}  // namespace vellumar
