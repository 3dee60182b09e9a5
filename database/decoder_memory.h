#pragma once
// Every allocation an LZMA decode makes (decoder state, dictionary, I/O buffers) goes through here,
// so the memory one decode needs can be measured, and a failed allocation becomes std::bad_alloc in
// one place.
#include <cstddef>
#include <memory>

namespace vellumar {

struct DecoderMemory {
  std::size_t current = 0;  // bytes held now
  std::size_t peak = 0;     // most bytes held at once since the last ResetPeak
};

// The calling thread's decodes: each thread counts its own.
const DecoderMemory& DecoderMemoryUse();
void ResetDecoderMemoryPeak();

// malloc-like: nullptr when the memory is not there (the C decoders report that themselves).
void* DecoderAllocate(std::size_t size) noexcept;
void DecoderRelease(void* address) noexcept;

struct DecoderReleaser {
  void operator()(void* address) const noexcept { DecoderRelease(address); }
};
using DecoderBuffer = std::unique_ptr<unsigned char[], DecoderReleaser>;

// Throws std::bad_alloc when the memory is not there.
DecoderBuffer AllocateDecoderBuffer(std::size_t size);

// A decoder's window, allocated once at its full size and never copied. A large allocation is a
// fresh mapping whose pages the system supplies only when first written, so the window is counted
// as held only as far as it has been written (Touch), which is what it really costs.
class DecoderWindow {
 public:
  explicit DecoderWindow(std::size_t size);  // throws std::bad_alloc
  ~DecoderWindow();
  DecoderWindow(const DecoderWindow&) = delete;
  DecoderWindow& operator=(const DecoderWindow&) = delete;

  unsigned char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  // Bytes [0, end) have been written.
  void Touch(std::size_t end) noexcept;

 private:
  struct Free {
    void operator()(unsigned char* address) const noexcept;
  };
  std::unique_ptr<unsigned char[], Free> data_;
  std::size_t size_ = 0;
  std::size_t touched_ = 0;
};

}  // namespace vellumar
