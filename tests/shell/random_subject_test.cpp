/*
 * Tests how a random article is chosen. PickRandomArticle takes an article count and a draw
 * function, asks it for a bound and maps the draw to an article number. RandomPageName turns a
 * count and a seed into a page name that stays in range and depends only on its seed.
 * Reader::ShowRandomSubject must navigate to an article page of the opened database.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "pages/text_rules.h"
#include "tests/shell/shell_test_support.h"

namespace vellumar::test {
namespace {

struct RangeCase {
  std::int32_t count;
  std::int64_t drawBelow;  // the bound the rule asks the generator for
  std::int32_t lowest;     // the pick for the smallest draw
  std::int32_t highest;    // the pick for the largest draw
};

// Names a failing case by its count instead of by raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << "count " << c.count; }

class RangeRule : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeRule, DrawsTheBoundAndMapsItsEnds) {
  const RangeCase& c = GetParam();
  std::vector<std::int64_t> asked;
  // lowDraw always returns the smallest draw and highDraw the largest below the bound, and both
  // record the bound asked for.
  const auto lowDraw = [&](std::int64_t k) {
    asked.push_back(k);
    return std::int64_t{0};
  };
  const auto highDraw = [&](std::int64_t k) {
    asked.push_back(k);
    return k <= 1 ? 0 : k - 1;
  };
  EXPECT_EQ(PickRandomArticle(c.count, lowDraw), c.lowest);
  EXPECT_EQ(PickRandomArticle(c.count, highDraw), c.highest);
  // Both calls must ask for the same bound, once each.
  EXPECT_EQ(asked, (std::vector<std::int64_t>{c.drawBelow, c.drawBelow}));
}

// For a count of 1 or more the bound is count minus 1 and the pick is draw plus 1, so 2671 gives 1
// to 2670. For 0 or less the bound is 1 minus count and the pick is count plus draw, so -5 gives
// -5 to 0. INT32_MIN needs a bound of 2^31 plus 1, which only fits in 64 bits.
INSTANTIATE_TEST_SUITE_P(Table, RangeRule,
                         ::testing::Values(RangeCase{2671, 2670, 1, 2670}, RangeCase{3, 2, 1, 2},
                                           RangeCase{2, 1, 1, 1}, RangeCase{1, 0, 1, 1},
                                           RangeCase{0, 1, 0, 0}, RangeCase{-1, 2, -1, 0},
                                           RangeCase{-5, 6, -5, 0},
                                           RangeCase{INT32_MAX, INT32_MAX - 1, 1, INT32_MAX - 1},
                                           RangeCase{INT32_MIN, std::int64_t{INT32_MAX} + 2, INT32_MIN, 0}));

// Over 400 seeds a count of 3 reaches 1 and 2 but never 3, and -3 reaches every value from -3 to
// 0, just as the rule above maps them.
TEST(RandomPageName, StaysInRangeAndReachesEveryArticle) {
  struct Case {
    std::int32_t count;
    std::set<std::string> possible;
  };
  const std::vector<Case> cases = {
      {3, {"1.htm", "2.htm"}},
      {1, {"1.htm"}},
      {0, {"0.htm"}},
      {-3, {"-3.htm", "-2.htm", "-1.htm", "0.htm"}},
  };
  for (const auto& c : cases) {
    std::set<std::string> seen;
    for (std::uint32_t seed = 0; seed < 400; ++seed) seen.insert(RandomPageName(c.count, seed * 7919u));
    EXPECT_EQ(seen, c.possible) << "count " << c.count;
  }
}

TEST(RandomPageName, SameSeedSameArticle) {
  std::set<std::string> names;
  for (std::uint32_t seed : {1u, 2u, 12345u, 0xFFFFFFFFu}) {
    const std::string name = RandomPageName(1000000, seed);
    EXPECT_EQ(RandomPageName(1000000, seed), name);
    names.insert(name);
  }
  // With a million articles, four different seeds must not all give the same name.
  EXPECT_GT(names.size(), 1u);  // the seed does steer the draw
}

// Each of twenty clicks navigates exactly once to a page in the page folder named N.htm, with N
// from 1 to 2670, which the browser is not told to cancel.
TEST(RandomSubject, ShowsAnArticleOfTheDatabase) {
  ReaderRig rig;
  rig.Start();
  const std::string pages = rig.reader.PageFolder();
  for (int click = 0; click < 20; ++click) {
    rig.reader.ShowRandomSubject();
    ASSERT_EQ(rig.browser.navigations.size(), static_cast<std::size_t>(click + 1));
    const std::string& path = rig.browser.navigations.back();
    ASSERT_EQ(path.rfind(pages, 0), 0u);
    const std::string name = path.substr(pages.size());
    ASSERT_EQ(ExtractFileExt(name), ".htm");
    const std::int32_t n = StrToInt(name.substr(0, name.size() - 4));
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 2670);
    EXPECT_EQ(rig.reader.CurrentPage(), name);
    EXPECT_EQ(rig.browser.cancelled.back(), false);
  }
}

}  // namespace
}  // namespace vellumar::test
