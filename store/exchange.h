#pragma once
// Bookmarks and history to and from a plain JSON file, so a user can move them to another machine:
//   {"format": "vellumar-memory", "version": 1,
//    "bookmarks": [{"database": {"identity": "...", "path": "...", "name": "..."},
//                   "address": "12.htm", "title": "...", "time": 1765000000}, ...],
//    "history": [ ...the same... ]}
// Texts are the store's bytes: valid UTF-8 as it is, control characters, quotes and backslashes as
// JSON escapes. A file to import comes from outside: its size, depth and texts are bounded.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace vellumar {

// A file that cannot be written or read, or is not such a file. The message names the file and the
// reason (with line and column for a file that is not one).
class ExchangeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxImportBytes = 64 * 1024 * 1024;
inline constexpr std::size_t kMaxImportText = 64 * 1024;  // one title, address or name
inline constexpr int kMaxImportDepth = 16;

struct MemoryContent {
  std::vector<Entry> bookmarks;  // newest first, as the store lists them
  std::vector<Entry> history;
  friend bool operator==(const MemoryContent&, const MemoryContent&) = default;
};

std::string MemoryToJson(const MemoryContent& content);
// Throws ExchangeError naming `fileName` for text that is not such a file or breaks a bound.
MemoryContent MemoryFromJson(std::string_view text, const std::string& fileName);

// Writes every bookmark and visit of `store` to `path` (replacing it only once complete; nothing is
// left behind on failure). Throws ExchangeError, or StoreError when the store cannot be read.
void ExportMemory(Store& store, const std::string& path);

struct ImportCounts {
  std::size_t bookmarks = 0;  // added: those already there are kept as they are
  std::size_t visits = 0;     // read; the store skips those it has
};

// Reads `path` and adds what it holds to `store`, the bookmarks in one change and the visits in
// another; nothing is added when the file is not whole.
// Throws ExchangeError (the file), StoreError (the store).
ImportCounts ImportMemory(Store& store, const std::string& path);

}  // namespace vellumar
