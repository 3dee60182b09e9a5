#include "database/decoder_memory.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace vellumar {
namespace {

// The block's size is kept in front of it, aligned for any type.
constexpr std::size_t kPrefix = alignof(std::max_align_t);
DecoderMemory g_use;

}  // namespace

const DecoderMemory& DecoderMemoryUse() { return g_use; }

void ResetDecoderMemoryPeak() { g_use.peak = g_use.current; }

void* DecoderAllocate(std::size_t size) noexcept {
  if (size > static_cast<std::size_t>(-1) - kPrefix) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kPrefix));
  if (!block) return nullptr;
  *reinterpret_cast<std::size_t*>(block) = size;
  g_use.current += size;
  g_use.peak = std::max(g_use.peak, g_use.current);
  return block + kPrefix;
}

void DecoderRelease(void* address) noexcept {
  if (!address) return;
  auto* block = static_cast<unsigned char*>(address) - kPrefix;
  g_use.current -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

DecoderBuffer AllocateDecoderBuffer(std::size_t size) {
  void* address = DecoderAllocate(size);
  if (!address) throw std::bad_alloc();
  return DecoderBuffer(static_cast<unsigned char*>(address));
}

DecoderWindow::DecoderWindow(std::size_t size)
    : data_(static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(size, 1)))), size_(size) {
  if (!data_) throw std::bad_alloc();
}

DecoderWindow::~DecoderWindow() { g_use.current -= touched_; }

void DecoderWindow::Free::operator()(unsigned char* address) const noexcept { std::free(address); }

void DecoderWindow::Touch(std::size_t end) noexcept {
  end = std::min(end, size_);
  if (end <= touched_) return;
  g_use.current += end - touched_;
  g_use.peak = std::max(g_use.peak, g_use.current);
  touched_ = end;
}

}  // namespace vellumar
