#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "store/store_platform.h"

namespace vellumar {

std::string StoreFolder() {
  // Only an absolute XDG_DATA_HOME counts; a relative one would depend on the working directory.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string folder;
  if (xdg != nullptr && xdg[0] == '/') {
    folder = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      const passwd* entry = getpwuid(getuid());
      home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return {};
    folder = home;
    if (folder.back() != '/') folder += '/';
    folder += ".local/share";
  }
  if (folder.back() != '/') folder += '/';
  return folder + "vellumar/";
}

bool IsWritableStoreFolder(const std::string& folder) {
  // access() also answers EROFS for a read-only mount, which a mode check alone would miss.
  struct stat info {};
  return !folder.empty() && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         access(folder.c_str(), W_OK | X_OK) == 0;
}

CalendarTime LocalCalendarTime(std::int64_t time) {
  const auto seconds = static_cast<std::time_t>(time);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::int64_t CurrentTime() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace vellumar
