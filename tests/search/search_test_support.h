#pragma once
// Helpers of the search tests: in-memory databases and a stream that counts what is read.
#include <memory>
#include <string>

#include "database/database.h"
#include "database/stream.h"
#include "tests/support/counting_stream.h"

namespace vellumar::test {

inline Database InMemory(std::string bytes) {
  return Database(std::make_unique<MemoryStream>(std::move(bytes)));
}

}  // namespace vellumar::test
