#pragma once
// What the index store needs to know about processes; one implementation per platform.
#include <string>

namespace vellumar {

long CurrentProcessId();
// True while a process with this id exists (it may belong to another user).
bool ProcessIsRunning(long id);
// Flushes every file directly in `folder` to the disk; false when one could not be flushed.
bool SyncFolderFiles(const std::string& folder);

}  // namespace vellumar
