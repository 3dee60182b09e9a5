#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>

#include "fulltext/process.h"

namespace vellumar {

long CurrentProcessId() { return static_cast<long>(getpid()); }

bool ProcessIsRunning(long id) {
  if (id <= 0) return false;
  // Signal 0 checks for the process without touching it; EPERM means it exists but is not ours.
  return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

bool SyncFolderFiles(const std::string& folder) {
  bool ok = true;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const int fd = open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) ok = false;
    if (fd >= 0) close(fd);
  }
  return ok && !ec;
}

}  // namespace vellumar
