#pragma once
// Background work yields to the UI; one implementation per platform (worker_priority_posix.cpp).
namespace vellumar {

// Lowers the scheduling priority of the calling thread only. Failure is ignored: the work still
// runs, only less politely.
void LowerCurrentThreadPriority();

}  // namespace vellumar
