/*
 * Reads StringList items by position and searches them by value; item i occupies bytes_ from
 * ends_[i - 1] (0 for the first) up to ends_[i].
 */
#include "search/string_list.h"

#include <cstring>

namespace vellumar {

std::string_view StringList::At(long long position) const {
  if (position < 0 || position >= static_cast<long long>(ends_.size()))
    throw ListIndexError("List index out of bounds (" + std::to_string(position) + ")");
  return Item(static_cast<std::size_t>(position));
}

int StringList::Find(std::string_view text, int from) const {
  // A negative start scans from position 0.
  if (from < 0) from = 0;
  for (std::size_t i = static_cast<std::size_t>(from); i < ends_.size(); ++i) {
    const std::size_t start = i == 0 ? 0 : ends_[i - 1];
    // Lengths are compared before any bytes; an empty text matches an empty item without calling
    // memcmp.
    if (ends_[i] - start == text.size() &&
        (text.empty() || std::memcmp(bytes_.data() + start, text.data(), text.size()) == 0))
      return static_cast<int>(i);
  }
  return -1;
}

}  // namespace vellumar
