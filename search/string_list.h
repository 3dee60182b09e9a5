#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace vellumar {

// Thrown for a position outside 0 to Count - 1. Message: List index out of bounds (%d)
class ListIndexError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// An ordered list of 8-bit strings: appended at the end, read by position, duplicates allowed.
class StringList {
 public:
  void Add(std::string item) { items_.push_back(std::move(item)); }
  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  const std::string& At(long long position) const;  // throws ListIndexError

 private:
  std::vector<std::string> items_;
};

}  // namespace vellumar
