#include "search/string_list.h"

namespace vellumar {

const std::string& StringList::At(long long position) const {
  if (position < 0 || position >= static_cast<long long>(items_.size()))
    throw ListIndexError("List index out of bounds (" + std::to_string(position) + ")");
  return items_[static_cast<std::size_t>(position)];
}

}  // namespace vellumar
