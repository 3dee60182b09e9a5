// The store's needs from Windows: the per-user roaming application data folder, a probe for
// writable folders (the system's access lists decide, so the attributes alone cannot answer) and
// the local time zone.
#include <windows.h>

#include <ctime>
#include <string>

#include "database/windows_folders.h"
#include "store/store_platform.h"

namespace vellumar {

std::string StoreFolder() {
  const std::string folder = AbsoluteFolderFromEnvironment(L"APPDATA");
  return folder.empty() ? std::string() : folder + "Vellumar\\";
}

bool IsWritableStoreFolder(const std::string& folder) { return IsWritableWindowsFolder(folder); }

CalendarTime LocalCalendarTime(std::int64_t time) {
  const auto seconds = static_cast<__time64_t>(time);
  std::tm local{};
  if (_localtime64_s(&local, &seconds) != 0) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::int64_t CurrentTime() { return static_cast<std::int64_t>(_time64(nullptr)); }

}  // namespace vellumar
