#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vellumar {

// Thrown for a position outside 0 to Count - 1. Message: List index out of bounds (%d)
class ListIndexError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// An ordered list of 8-bit strings: appended at the end, read by position, duplicates allowed.
// The items share one buffer: a list of 65,536 titles is two allocations, not 65,536, and a scan
// compares lengths from one small array before it looks at any bytes.
class StringList {
 public:
  void Add(std::string_view item) {
    bytes_.append(item);
    ends_.push_back(bytes_.size());
  }
  int Count() const { return static_cast<int>(ends_.size()); }
  bool Empty() const { return ends_.empty(); }
  // The item at `position`, valid until the next Add. Throws ListIndexError.
  std::string_view At(long long position) const;
  // The first position from `from` on whose item equals `text` byte for byte, or -1.
  int Find(std::string_view text, int from) const;

 private:
  std::string_view Item(std::size_t position) const {
    const std::size_t start = position == 0 ? 0 : ends_[position - 1];
    return std::string_view(bytes_).substr(start, ends_[position] - start);
  }

  std::string bytes_;              // every item, one after another
  std::vector<std::size_t> ends_;  // where each item ends in bytes_
};

}  // namespace vellumar
