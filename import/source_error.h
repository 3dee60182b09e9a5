#pragma once
#include <stdexcept>

namespace vellumar::import {

// A source that cannot be imported as a whole; the message names the file and the reason.
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vellumar::import
