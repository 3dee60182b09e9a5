/*
 * Tests CallGuard, which counts calls into the view made through Run, marks nested event loops
 * entered by LetEventsRun and WhileNested, and defers a close that is asked for while a call runs.
 * RequestClose returns true when nothing runs; otherwise it records the request and the callback
 * fires once the outermost Run returns. While nested, or after a close request, RunCommand skips
 * its command and NavigationAllowed is false. Guarded counts the callback's calls.
 */
#include "app/shell/call_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vellumar::test {
namespace {

// A guard whose deferred closes are counted, as the window's event loop would run them.
struct Guarded {
  int closes = 0;
  CallGuard guard{[this] { ++closes; }};
};

TEST(CallGuard, AClosesWithNothingRunningHappensAtOnce) {
  Guarded g;
  EXPECT_TRUE(g.guard.RequestClose());
  EXPECT_EQ(g.closes, 0) << "the window closes itself; nothing is deferred";
}

TEST(CallGuard, CloseDuringANestedNavigationWaitsAndTheProductionGivesUp) {
  Guarded g;
  bool afterEvents = false;
  g.guard.Run([&] {
    // A large page is produced; the loop runs and the user closes the window meanwhile.
    g.guard.LetEventsRun([&] {
      EXPECT_TRUE(g.guard.Nested());
      EXPECT_FALSE(g.guard.RequestClose()) << "the view is still in use";
    });
    // The rest of the call after LetEventsRun is skipped, yet Run returns normally.
    afterEvents = true;  // not reached: the production stops
  });
  EXPECT_FALSE(afterEvents);
  EXPECT_FALSE(g.guard.Busy());
  EXPECT_EQ(g.closes, 1) << "the deferred close fires once the call has returned";
}

TEST(CallGuard, ASecondCloseDoesNotCloseTwice) {
  Guarded g;
  g.guard.Run([&] {
    EXPECT_FALSE(g.guard.RequestClose());
    EXPECT_FALSE(g.guard.RequestClose());
    // The inner Run ends while the outer one still runs, so the close stays deferred.
    g.guard.Run([&] {});  // an inner call returning does not fire it early
    EXPECT_EQ(g.closes, 0);
  });
  // Two requests still give a single close.
  EXPECT_EQ(g.closes, 1);
  EXPECT_TRUE(g.guard.CloseRequested());
}

TEST(CallGuard, ACommandDuringADecodeDoesNotRun) {
  Guarded g;
  int ran = 0;
  g.guard.Run([&] {
    g.guard.LetEventsRun([&] {
      EXPECT_FALSE(g.guard.RunCommand([&] { ++ran; })) << "a click while the page is produced";
      EXPECT_FALSE(g.guard.NavigationAllowed());
    });
  });
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(g.guard.RunCommand([&] { ++ran; })) << "once the decode is over, commands run again";
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(g.closes, 0);
}

TEST(CallGuard, ACommandWhileWaitingForAScriptDoesNotRun) {
  Guarded g;
  int ran = 0;
  g.guard.Run([&] { g.guard.WhileNested([&] { EXPECT_FALSE(g.guard.RunCommand([&] { ++ran; })); }); });
  EXPECT_EQ(ran, 0);
  EXPECT_FALSE(g.guard.Nested());
}

TEST(CallGuard, NothingStartsOnceACloseWasAskedFor) {
  Guarded g;
  int ran = 0;
  g.guard.Run([&] {
    EXPECT_FALSE(g.guard.RequestClose());
    EXPECT_FALSE(g.guard.RunCommand([&] { ++ran; }));
    EXPECT_FALSE(g.guard.NavigationAllowed());
  });
  EXPECT_EQ(ran, 0);
}

TEST(CallGuard, TheLoopIsNotEnteredAgainFromInsideItself) {
  Guarded g;
  int loops = 0;
  g.guard.Run([&] {
    g.guard.LetEventsRun([&] {
      ++loops;
      // The inner LetEventsRun never calls its function, so loops stays at 1.
      g.guard.LetEventsRun([&] { ++loops; });
    });
  });
  EXPECT_EQ(loops, 1);
}

TEST(CallGuard, OtherFailuresPassOnAndTheCountDrops) {
  Guarded g;
  // Run passes the exception on and still lowers its count, so a later close happens at once.
  EXPECT_THROW(g.guard.Run([] { throw std::runtime_error("page.htm: disk full"); }), std::runtime_error);
  EXPECT_FALSE(g.guard.Busy());
  EXPECT_THROW(g.guard.WhileNested([] { throw std::runtime_error("script"); }), std::runtime_error);
  EXPECT_FALSE(g.guard.Nested());
  EXPECT_TRUE(g.guard.RequestClose());
}

}  // namespace
}  // namespace vellumar::test
