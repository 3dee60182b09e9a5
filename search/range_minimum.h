#pragma once
// The smallest values of any range of a fixed array, smallest first, in time that grows with how many
// are taken rather than with the range (a sparse table of minima: n log n positions).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <queue>
#include <vector>

namespace vellumar {

class RangeMinimum {
 public:
  void Build(std::vector<std::uint32_t> values) {
    values_ = std::move(values);
    levels_.clear();
    const std::size_t n = values_.size();
    if (n == 0) return;
    std::vector<std::uint32_t> level(n);
    for (std::size_t i = 0; i < n; ++i) level[i] = static_cast<std::uint32_t>(i);
    levels_.push_back(std::move(level));
    for (std::size_t width = 2; width <= n; width *= 2) {
      const std::vector<std::uint32_t>& below = levels_.back();
      std::vector<std::uint32_t> next(n - width + 1);
      for (std::size_t i = 0; i < next.size(); ++i) next[i] = Smaller(below[i], below[i + width / 2]);
      levels_.push_back(std::move(next));
    }
  }

  // Calls `take(value)` with the values at positions [first, end), smallest first (equal values in
  // position order), until it returns false or the range is spent.
  template <typename Take>
  void Smallest(std::size_t first, std::size_t end, Take take) const {
    struct Part {
      std::uint32_t at;
      std::size_t first, end;
    };
    const auto later = [this](const Part& a, const Part& b) {
      return values_[a.at] != values_[b.at] ? values_[a.at] > values_[b.at] : a.at > b.at;
    };
    std::priority_queue<Part, std::vector<Part>, decltype(later)> parts(later);
    if (first < end) parts.push({Minimum(first, end), first, end});
    while (!parts.empty()) {
      const Part part = parts.top();
      parts.pop();
      if (!take(values_[part.at])) return;
      if (part.first < part.at) parts.push({Minimum(part.first, part.at), part.first, part.at});
      if (part.at + 1 < part.end) parts.push({Minimum(part.at + 1, part.end), part.at + 1, part.end});
    }
  }

 private:
  std::uint32_t Smaller(std::uint32_t a, std::uint32_t b) const {
    return values_[b] < values_[a] || (values_[b] == values_[a] && b < a) ? b : a;
  }
  // The position of the smallest value in [first, end), which is not empty.
  std::uint32_t Minimum(std::size_t first, std::size_t end) const {
    const auto level = static_cast<std::size_t>(std::bit_width(end - first) - 1);
    return Smaller(levels_[level][first], levels_[level][end - (std::size_t{1} << level)]);
  }

  std::vector<std::uint32_t> values_;
  std::vector<std::vector<std::uint32_t>> levels_;  // level j: the smallest's position in [i, i + 2^j)
};

}  // namespace vellumar
