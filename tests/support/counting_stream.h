#pragma once
// Streams that count. CountingStream: a database stream that passes everything to a MemoryStream and counts
// the reads and the bytes they delivered, so a test can tell whether (and how much of) the database was
// touched.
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

// An output that keeps nothing and counts the bytes written to it: a decode of any size can be
// measured without holding its output.
class CountingSink final : public Stream {
 public:
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void*, std::size_t count) override {
    written += count;
    return count;
  }
  void Seek(std::int64_t) override {}
  std::int64_t Position() const override { return static_cast<std::int64_t>(written); }
  std::int64_t Size() const override { return static_cast<std::int64_t>(written); }

  std::uint64_t written = 0;
};

}  // namespace vellumar::test
