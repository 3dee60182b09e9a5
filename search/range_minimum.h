#pragma once
// The smallest values of any range of a fixed array, smallest first, in time that grows with how many
// are taken rather than with the range: the minimum of each block of kBlock values, a sparse table
// over those (blocks log blocks positions), and a scan of at most two partial blocks per range.
#include <algorithm>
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
    const std::size_t blocks = (values_.size() + kBlock - 1) / kBlock;
    if (blocks == 0) return;
    std::vector<std::uint32_t> level(blocks);
    for (std::size_t b = 0; b < blocks; ++b)
      level[b] = Scan(b * kBlock, std::min(values_.size(), (b + 1) * kBlock));
    levels_.push_back(std::move(level));
    for (std::size_t width = 2; width <= blocks; width *= 2) {
      const std::vector<std::uint32_t>& below = levels_.back();
      std::vector<std::uint32_t> next(blocks - width + 1);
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
  static constexpr std::size_t kBlock = 16;

  std::uint32_t Smaller(std::uint32_t a, std::uint32_t b) const {
    return values_[b] < values_[a] || (values_[b] == values_[a] && b < a) ? b : a;
  }
  // The position of the smallest value in [first, end), which is not empty, looked at one by one.
  std::uint32_t Scan(std::size_t first, std::size_t end) const {
    auto best = static_cast<std::uint32_t>(first);
    for (std::size_t i = first + 1; i < end; ++i) best = Smaller(best, static_cast<std::uint32_t>(i));
    return best;
  }
  // The same through the blocks' table for the whole blocks inside the range.
  std::uint32_t Minimum(std::size_t first, std::size_t end) const {
    const std::size_t firstWhole = (first + kBlock - 1) / kBlock, endWhole = end / kBlock;
    if (firstWhole >= endWhole) return Scan(first, end);
    const auto level = static_cast<std::size_t>(std::bit_width(endWhole - firstWhole) - 1);
    std::uint32_t best =
        Smaller(levels_[level][firstWhole], levels_[level][endWhole - (std::size_t{1} << level)]);
    if (first < firstWhole * kBlock) best = Smaller(Scan(first, firstWhole * kBlock), best);
    if (endWhole * kBlock < end) best = Smaller(best, Scan(endWhole * kBlock, end));
    return best;
  }

  std::vector<std::uint32_t> values_;
  // Level j: the smallest's position in blocks [i, i + 2^j).
  std::vector<std::vector<std::uint32_t>> levels_;
};

}  // namespace vellumar
