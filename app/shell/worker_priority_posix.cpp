#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "app/shell/worker_priority.h"

namespace vellumar {

void LowerCurrentThreadPriority() {
  // On Linux a nice value set on a thread id applies to that thread alone.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}

}  // namespace vellumar
