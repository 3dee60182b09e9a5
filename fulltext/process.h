#pragma once
// What the index store needs to know about processes; one implementation per platform.
namespace vellumar {

long CurrentProcessId();
// True while a process with this id exists (it may belong to another user).
bool ProcessIsRunning(long id);

}  // namespace vellumar
