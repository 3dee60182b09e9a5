#pragma once
// Reading articles for the index: the decoded bytes of one entry, held in memory.
#include <cstdint>
#include <optional>
#include <string>

#include "database/database.h"

namespace vellumar {

// The largest decoded article the index takes; a stream that claims more is treated as damaged, so a
// hostile entry cannot make the indexer hold gigabytes.
inline constexpr std::size_t kMaxIndexedArticleBytes = 16u << 20;

enum class EntryState { Empty, Decoded, Damaged };

struct DecodedEntry {
  EntryState state = EntryState::Empty;
  std::string bytes;  // the decoded page when state is Decoded
};

// Decodes article entry `number` in memory. Empty: the entry holds no bytes (an unused number).
// Damaged: the stream is refused, corrupt, cut short, or decodes to more than `limit` bytes.
// Throws std::bad_alloc only.
DecodedEntry DecodeArticleInMemory(Database& database, std::int32_t number,
                                   std::size_t limit = kMaxIndexedArticleBytes);

}  // namespace vellumar
