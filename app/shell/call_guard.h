#pragma once
// What may run while the reader is busy, and when a close happens. A reader call (a command, a
// navigation the view starts) can let the event loop run inside it: while it waits for the page's
// answer to a script, or while it produces a large page. Events that arrive then must not start
// another reader call inside the first, and a close must not pull the window from under it: the
// close is remembered, the call is told to give up, and the window closes once the call returned.
#include <functional>

namespace vellumar {

// Thrown out of a page's production when the window is closed meanwhile; the guard's Run takes it.
struct PageAbandoned {};

class CallGuard {
 public:
  // `closeLater` schedules the window's close from the event loop, outside any handler; the guard
  // calls it when the last reader call returns after a close was asked for during it.
  explicit CallGuard(std::function<void()> closeLater) : closeLater_(std::move(closeLater)) {}
  CallGuard(const CallGuard&) = delete;
  CallGuard& operator=(const CallGuard&) = delete;

  // Runs a reader call, counted while it runs (a throw too). PageAbandoned ends it quietly: what
  // was produced of the page stays in the page folder; anything else passes on.
  void Run(const std::function<void()>& call);
  // Runs a user's command as a reader call, unless the event loop is running inside another call
  // or a close has been asked for; false when it did not run.
  bool RunCommand(const std::function<void()>& command);
  // Whether a navigation that the view starts may go ahead now (the same rule as for commands).
  bool NavigationAllowed() const { return !nested_ && !closeRequested_; }

  // A close asked for (the close button, a key, the window manager): true when the window may close
  // now; false when a reader call is running, and the close then waits for it.
  bool RequestClose();

  // Inside a reader call: lets `processEvents` handle what is waiting, unless the loop already runs
  // inside this call; afterwards throws PageAbandoned when a close was asked for meanwhile.
  void LetEventsRun(const std::function<void()>& processEvents);
  // Runs `wait`, which lets the event loop run (waiting for a script's answer), as nested.
  void WhileNested(const std::function<void()>& wait);

  bool Busy() const { return depth_ > 0; }
  bool Nested() const { return nested_; }
  bool CloseRequested() const { return closeRequested_; }

 private:
  std::function<void()> closeLater_;
  int depth_ = 0;
  bool nested_ = false;
  bool closeRequested_ = false;
};

}  // namespace vellumar
