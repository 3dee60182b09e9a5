#pragma once
// library.htm: every database the reader has opened, written into the page folder like the other
// pages of the reader's memory, each with a link that opens it and one that forgets it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/store_platform.h"

namespace vellumar {

// A known database as the page shows it.
struct LibraryRow {
  KnownDatabase known;
  // The file's size now; nullopt when the file is no longer where it was last seen.
  std::optional<std::int64_t> size;
};

struct LibraryPageContext {
  std::string currentIdentity;  // the database shown now: marked, and not to be forgotten
  std::string key;              // the run's key, which the forget links carry
  std::function<CalendarTime(std::int64_t)> calendar = LocalCalendarTime;
};

// The page for `rows` in the order given (the store's: last use, newest first). Titles, names and
// paths are escaped with their control bytes dropped; only well-formed identities become links.
std::string LibraryPageText(const std::vector<LibraryRow>& rows, const LibraryPageContext& context);

// "123 bytes", "4.5 KiB", "12.0 MiB", "1.2 GiB".
std::string SizeText(std::int64_t bytes);

}  // namespace vellumar
