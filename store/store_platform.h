#pragma once
// What the store needs from the operating system; one implementation per platform
// (store_platform_posix.cpp, store_platform_win.cpp).
#include <cstdint>
#include <string>

namespace vellumar {

// The per-user folder the store lives in, ending in the path delimiter; empty when none can be found.
// POSIX: $XDG_DATA_HOME/vellumar/, else $HOME/.local/share/vellumar/. Windows: %APPDATA%\Vellumar\.
// Relative settings do not count.
std::string StoreFolder();

// True when `folder` exists and this process may create and delete files in it.
bool IsWritableStoreFolder(const std::string& folder);

// A moment in the local time zone.
struct CalendarTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// `time` (seconds since 1970-01-01 UTC) in the local time zone; 1970-01-01 00:00:00 for a time the
// system cannot convert.
CalendarTime LocalCalendarTime(std::int64_t time);

// Now, in seconds since 1970-01-01 UTC.
std::int64_t CurrentTime();

}  // namespace vellumar
