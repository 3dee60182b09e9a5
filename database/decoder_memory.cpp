#include "database/decoder_memory.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

namespace vellumar {
namespace {

// The block's size is kept in front of it, aligned for any type.
constexpr std::size_t kPrefix = alignof(std::max_align_t);
// Each thread decodes on its own (the page on the window's thread, the full-text index on its
// worker), so each counts its own decodes.
thread_local DecoderMemory t_use;

std::size_t BlockSize(const unsigned char* block) { return *reinterpret_cast<const std::size_t*>(block); }

// Every decode frees its I/O buffers and the decoder's state at its end, and the next one asks for
// the same sizes. Kept for the next decode of the thread, they stay in the process: otherwise the
// C library hands the freed top of the heap back to the system after each page, and the next decode
// takes a page fault for every page of it again (a fifth of a 20 KB article's extraction). The
// blocks are counted only while a decode holds them. Under AddressSanitizer nothing is kept, so a
// use after free still meets freed memory.
#ifdef VELLUMAR_SANITIZE
constexpr std::size_t kBlocksKept = 0;
#else
constexpr std::size_t kBlocksKept = 4;
#endif
constexpr std::size_t kLargestKept = 256u << 10;

struct KeptBlocks {
  std::array<unsigned char*, kBlocksKept> blocks{};
  std::size_t count = 0;
  KeptBlocks() = default;
  KeptBlocks(const KeptBlocks&) = delete;
  KeptBlocks& operator=(const KeptBlocks&) = delete;
  ~KeptBlocks() {
    for (std::size_t i = 0; i < count; ++i) std::free(blocks[i]);
  }
  unsigned char* Take(std::size_t size) noexcept {
    for (std::size_t i = 0; i < count; ++i) {
      unsigned char* block = blocks[i];
      if (BlockSize(block) != size) continue;
      blocks[i] = blocks[--count];
      return block;
    }
    return nullptr;
  }
  void Keep(unsigned char* block) noexcept {
    if constexpr (kBlocksKept == 0) {
      std::free(block);
    } else {
      if (BlockSize(block) > kLargestKept) {
        std::free(block);
        return;
      }
      if (count == kBlocksKept) {
        std::free(blocks[0]);
        blocks[0] = blocks[--count];
      }
      blocks[count++] = block;
    }
  }
};
thread_local KeptBlocks t_kept;

}  // namespace

const DecoderMemory& DecoderMemoryUse() { return t_use; }

void ResetDecoderMemoryPeak() { t_use.peak = t_use.current; }

void* DecoderAllocate(std::size_t size) noexcept {
  if (size > static_cast<std::size_t>(-1) - kPrefix) return nullptr;
  unsigned char* block = t_kept.Take(size);
  if (!block) block = static_cast<unsigned char*>(std::malloc(size + kPrefix));
  if (!block) return nullptr;
  *reinterpret_cast<std::size_t*>(block) = size;
  t_use.current += size;
  t_use.peak = std::max(t_use.peak, t_use.current);
  return block + kPrefix;
}

void DecoderRelease(void* address) noexcept {
  if (!address) return;
  auto* block = static_cast<unsigned char*>(address) - kPrefix;
  t_use.current -= BlockSize(block);
  t_kept.Keep(block);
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

DecoderWindow::~DecoderWindow() { t_use.current -= touched_; }

void DecoderWindow::Free::operator()(unsigned char* address) const noexcept { std::free(address); }

void DecoderWindow::Touch(std::size_t end) noexcept {
  end = std::min(end, size_);
  if (end <= touched_) return;
  t_use.current += end - touched_;
  t_use.peak = std::max(t_use.peak, t_use.current);
  touched_ = end;
}

}  // namespace vellumar
