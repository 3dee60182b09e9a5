#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "app/shell/platform.h"
#include "pages/html_escape.h"

namespace vellumar {

std::string ExecutableFolder() {
  // readlink does not say whether it truncated, so grow the buffer until the answer fits.
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) {
      throw std::runtime_error(std::string("Cannot find the executable's path. ") + std::strerror(errno));
    }
    if (static_cast<std::size_t>(n) < buffer.size()) {
      const std::string path(buffer.data(), static_cast<std::size_t>(n));
      const auto slash = path.rfind('/');
      if (slash == std::string::npos) throw std::runtime_error("Cannot find the executable's folder.");
      return path.substr(0, slash + 1);
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool IsWritableFolder(const std::string& folder) {
  // access() also answers EROFS for a read-only mount, which a mode check alone would miss.
  struct stat info {};
  return !folder.empty() && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         access(folder.c_str(), W_OK | X_OK) == 0;
}

namespace {

std::string WithDelimiter(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string UserCacheFolder() {
  // Only an absolute XDG_CACHE_HOME counts; a relative one would depend on the working directory.
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return WithDelimiter(xdg);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* entry = getpwuid(getuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') return {};
  return WithDelimiter(home) + ".cache/";
}

std::uint32_t RandomSeed() {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) == 0) {
    const auto nanoseconds =
        static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
    return static_cast<std::uint32_t>(nanoseconds);
  }
  // No high-resolution counter: a millisecond tick, so clicks within one tick share a seed.
  if (clock_gettime(CLOCK_REALTIME, &now) == 0) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
  }
  return static_cast<std::uint32_t>(time(nullptr));
}

std::string FileUrlPathFromLocalPath(const std::string& path) { return PercentEncode(path, "/"); }

std::string LocalPathFromFileUrlPath(std::string path) { return path; }

}  // namespace vellumar
