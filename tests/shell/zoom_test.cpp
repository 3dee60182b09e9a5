/*
 * Checks that NextZoom moves a zoom percentage one step along a fixed ladder from 50 to 300. It
 * stops at both ends, and a value between ladder steps moves to the next step in the direction
 * asked.
 */
#include "app/shell/zoom.h"

#include <gtest/gtest.h>

#include <vector>

namespace vellumar::test {
namespace {

TEST(Zoom, StepsUpFromHalfToThreeTimesAndStopsThere) {
  std::vector<int> seen{50};
  for (int i = 0; i < 13; ++i) seen.push_back(NextZoom(seen.back(), +1));
  EXPECT_EQ(seen, (std::vector<int>{50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300, 300}));
}

TEST(Zoom, StepsDownAndStopsAtHalf) {
  std::vector<int> seen{300};
  for (int i = 0; i < 13; ++i) seen.push_back(NextZoom(seen.back(), -1));
  EXPECT_EQ(seen, (std::vector<int>{300, 250, 200, 175, 150, 125, 110, 100, 90, 80, 75, 67, 50, 50}));
}

// A value outside the ladder goes to its nearest end whichever direction is asked. For example, 20
// gives 50 even when stepping down, and 400 gives 300 even when stepping up.
TEST(Zoom, ALevelBetweenStepsMovesToTheNearestStepInItsDirection) {
  EXPECT_EQ(NextZoom(101, +1), 110);
  EXPECT_EQ(NextZoom(101, -1), 100);
  EXPECT_EQ(NextZoom(20, +1), 50);
  EXPECT_EQ(NextZoom(20, -1), 50);
  EXPECT_EQ(NextZoom(400, -1), 300);
  EXPECT_EQ(NextZoom(400, +1), 300);
}

}  // namespace
}  // namespace vellumar::test
