// The smallest values of a range, smallest first, against sorting the range.
#include "search/range_minimum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vellumar {
namespace {

TEST(RangeMinimum, GivesEveryRangesValuesSmallestFirstAndStopsWhenTold) {
  // A linear congruential generator with a fixed seed, so every run sees the same values. The % 40
  // below makes repeats common.
  std::uint32_t state = 99;
  const auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 20; };
  // Lengths around the block size and its powers, values with many repeats.
  for (const std::size_t length : {0u, 1u, 15u, 16u, 17u, 33u, 100u, 257u}) {
    std::vector<std::uint32_t> values(length);
    for (auto& v : values) v = next() % 40;
    RangeMinimum minimum;
    minimum.Build(values);
    // Both bounds step up to length itself, so empty ranges and ranges ending at the array's end
    // are included.
    for (std::size_t first = 0; first <= length; first += 1 + length / 23) {
      for (std::size_t end = first; end <= length; end += 1 + length / 31) {
        std::vector<std::uint32_t> expected(values.begin() + static_cast<std::ptrdiff_t>(first),
                                            values.begin() + static_cast<std::ptrdiff_t>(end));
        std::sort(expected.begin(), expected.end());
        std::vector<std::uint32_t> got;
        // Returning true each time asks for every value, and they must come out as the sorted
        // range.
        minimum.Smallest(first, end, [&](std::uint32_t v) {
          got.push_back(v);
          return true;
        });
        ASSERT_EQ(got, expected) << length << " [" << first << ", " << end << ")";
        const std::size_t wanted = (end - first) / 3;
        got.clear();
        minimum.Smallest(first, end, [&](std::uint32_t v) {
          got.push_back(v);
          return got.size() < wanted;
        });
        // Returning false stops the walk, but only after a value has been taken, so a non-empty
        // range always gives at least one value. For example, a range of 2 gives wanted 0 yet one
        // value, while an empty range gives none.
        expected.resize(std::max<std::size_t>(wanted, std::min<std::size_t>(1, end - first)));
        EXPECT_EQ(got, expected) << length << " [" << first << ", " << end << ") first " << wanted;
      }
    }
  }
}

}  // namespace
}  // namespace vellumar
