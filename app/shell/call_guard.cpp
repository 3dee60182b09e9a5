/*
 * Counts the reader calls that are running and keeps a nested flag while the event loop runs
 * inside one. A close asked for meanwhile is put off until the count drops back to zero.
 */
#include "app/shell/call_guard.h"

namespace vellumar {

namespace {

// Sets a flag for a scope and puts back what it was, on a throw too.
class FlagScope {
 public:
  // Restores the earlier value rather than false, so an inner scope leaves an outer scope's true
  // in place.
  explicit FlagScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = before_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool before_;
};

}  // namespace

void CallGuard::Run(const std::function<void()>& call) {
  struct Depth {
    CallGuard& guard;
    explicit Depth(CallGuard& g) : guard(g) { ++guard.depth_; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
    ~Depth() {
      // The destructor also runs when the call throws. Only the outermost call's return, at depth
      // zero, schedules the put-off close.
      if (--guard.depth_ == 0 && guard.closeRequested_ && guard.closeLater_) guard.closeLater_();
    }
  } depth(*this);
  try {
    call();
  } catch (const PageAbandoned&) {
  }
}

bool CallGuard::RunCommand(const std::function<void()>& command) {
  if (!NavigationAllowed()) return false;
  Run(command);
  return true;
}

bool CallGuard::RequestClose() {
  if (depth_ == 0) return true;
  closeRequested_ = true;
  return false;
}

void CallGuard::LetEventsRun(const std::function<void()>& processEvents) {
  // A second LetEventsRun inside the same loop run does nothing and does not check for a close
  // either.
  if (nested_) return;
  {
    FlagScope nested(nested_);
    processEvents();
  }
  // The flag is restored first, so that commands are refused only while events run. The throw then
  // unwinds the reader call to Run.
  if (closeRequested_) throw PageAbandoned();
}

void CallGuard::WhileNested(const std::function<void()>& wait) {
  FlagScope nested(nested_);
  wait();
}

}  // namespace vellumar
