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

}  // namespace vellumar
