/*
 * Gives MemoryStream reads and writes over its string at one signed position, and has
 * KeepingStream copy into its kept string only the bytes the target stored.
 */
#include "database/stream.h"

#include <algorithm>
#include <cstring>

namespace vellumar {

std::size_t MemoryStream::Read(void* buffer, std::size_t count) {
  if (position_ < 0 || position_ >= Size()) return 0;
  // Example: with 10 bytes at position 8, a read of 5 copies 2 and leaves the position at 10.
  const std::size_t n = std::min(count, bytes_.size() - static_cast<std::size_t>(position_));
  std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += static_cast<std::int64_t>(n);
  return n;
}

std::size_t MemoryStream::Write(const void* buffer, std::size_t count) {
  if (position_ < 0) return 0;
  const auto at = static_cast<std::size_t>(position_);
  // Writing past the end fills the gap with zeros, as a file does.
  if (bytes_.size() < at + count) bytes_.resize(at + count, '\0');
  std::memcpy(bytes_.data() + at, buffer, count);
  position_ += static_cast<std::int64_t>(count);
  return count;
}

// Any value is stored; Read and Write refuse a negative one until the next Seek.
void MemoryStream::Seek(std::int64_t position) { position_ = position; }

std::size_t KeepingStream::Write(const void* buffer, std::size_t count) {
  const std::size_t stored = target_.Write(buffer, count);
  kept_.append(static_cast<const char*>(buffer), stored);
  return stored;
}

}  // namespace vellumar
