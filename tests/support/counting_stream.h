#pragma once
// Streams that count. CountingStream: a database stream that passes everything to a MemoryStream and counts
// the reads and the bytes they delivered, so a test can tell whether (and how much of) the database was
// touched. CountingSink (database/stream.h): an output that keeps nothing and counts what it is given.
#include <cstddef>
#include <cstdint>
#include <string>

#include "database/stream.h"

namespace vellumar::test {

class CountingStream final : public Stream {
 public:
  explicit CountingStream(std::string bytes) : inner_(std::move(bytes)) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    ++reads;
    const std::size_t n = inner_.Read(buffer, count);
    bytesRead += n;
    return n;
  }
  std::size_t Write(const void* buffer, std::size_t count) override { return inner_.Write(buffer, count); }
  void Seek(std::int64_t position) override { inner_.Seek(position); }
  std::int64_t Position() const override { return inner_.Position(); }
  std::int64_t Size() const override { return inner_.Size(); }

  int reads = 0;
  std::size_t bytesRead = 0;

 private:
  MemoryStream inner_;
};

// The output that only counts lives beside the other streams.
using vellumar::CountingSink;

}  // namespace vellumar::test
