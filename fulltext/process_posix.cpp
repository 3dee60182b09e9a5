#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "fulltext/process.h"

namespace vellumar {

long CurrentProcessId() { return static_cast<long>(getpid()); }

bool ProcessIsRunning(long id) {
  if (id <= 0) return false;
  // Signal 0 checks for the process without touching it; EPERM means it exists but is not ours.
  return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace vellumar
