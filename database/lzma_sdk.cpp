// The LZMA SDK decoder (from Debian's lzma-dev), for streams liblzma refuses: lc + lp above 4. It
// decodes into a ring buffer of DictionaryBytes() that is written out each time it fills; the ring
// grows to that size with the output. It also takes streams whose dictionary liblzma would allocate
// whole up front.
#include <LzmaDec.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "database/decoder_memory.h"
#include "database/lzma_decoders.h"

namespace vellumar {
namespace {

void* SdkAllocate(void*, size_t size) { return size == 0 ? nullptr : DecoderAllocate(size); }
void SdkFree(void*, void* address) { DecoderRelease(address); }
ISzAlloc g_allocator = {SdkAllocate, SdkFree};

constexpr std::uint64_t kSdkStep = 4096;

struct ProbsOwner {
  CLzmaDec state;
  ProbsOwner() { LzmaDec_Construct(&state); }
  ~ProbsOwner() { LzmaDec_FreeProbs(&state, &g_allocator); }
  ProbsOwner(const ProbsOwner&) = delete;
  ProbsOwner& operator=(const ProbsOwner&) = delete;
};

}  // namespace

bool DecodeWithLzmaSdk(const LzmaProperties& properties, std::int64_t declaredSize, Stream& input,
                       Stream& output) {
  // The decoder is told the ring's own size as the dictionary size, so its distance checks match
  // the buffer it really has; a valid stream never reaches further back than that.
  const std::size_t dictionaryBytes = DictionaryBytes(properties, declaredSize);
  Byte props[LZMA_PROPS_SIZE] = {properties.byte};
  for (int i = 0; i < 4; ++i) props[1 + i] = static_cast<Byte>(dictionaryBytes >> (8 * i));

  ProbsOwner owner;
  CLzmaDec& dec = owner.state;
  const SRes allocated = LzmaDec_AllocateProbs(&dec, props, LZMA_PROPS_SIZE, &g_allocator);
  if (allocated == SZ_ERROR_MEM) throw std::bad_alloc();
  if (allocated != SZ_OK) return false;

  // The window starts small and doubles as the output fills it, up to dictionaryBytes: no match
  // reaches further back than the bytes decoded so far, so a hostile dictionary size (2 GiB with no
  // declared size) costs only what the stream really decodes.
  DecoderBuffer dictionary = AllocateDecoderBuffer(std::min(dictionaryBytes, kLzmaChunk));
  DecoderBuffer in = AllocateDecoderBuffer(kLzmaChunk);
  dec.dic = dictionary.get();
  dec.dicBufSize = std::min(dictionaryBytes, kLzmaChunk);
  LzmaDec_Init(&dec);

  std::uint64_t remaining = declaredSize < 0 ? UINT64_MAX : static_cast<std::uint64_t>(declaredSize);
  std::size_t inPos = 0, inSize = 0;
  bool inputEnded = false;
  std::size_t flushed = 0;  // the ring is written out up to here
  const auto flush = [&] {
    if (dec.dicPos > flushed) output.Write(dictionary.get() + flushed, dec.dicPos - flushed);
    flushed = dec.dicPos;
  };
  for (;;) {
    if (inPos == inSize && !inputEnded) {
      inPos = 0;
      inSize = input.Read(in.get(), kLzmaChunk);
      inputEnded = inSize == 0;
    }
    if (dec.dicPos == dec.dicBufSize && dec.dicBufSize < dictionaryBytes) {
      // Until its first wrap the window holds every decoded byte in order, so a larger copy is
      // the same window.
      const std::size_t grown = std::min(dictionaryBytes, 2 * dec.dicBufSize);
      DecoderBuffer larger = AllocateDecoderBuffer(grown);
      std::memcpy(larger.get(), dictionary.get(), dec.dicPos);
      dictionary = std::move(larger);
      dec.dic = dictionary.get();
      dec.dicBufSize = grown;
    } else if (dec.dicPos == dec.dicBufSize) {
      flush();
      dec.dicPos = flushed = 0;
    }
    // Small steps: on corrupt data the decoder drops what the failing call decoded, so a step is the
    // most that can go missing from the output.
    const std::size_t start = dec.dicPos;
    const std::size_t step =
        static_cast<std::size_t>(std::min<std::uint64_t>({kSdkStep, dec.dicBufSize - start, remaining}));
    SizeT consumed = inSize - inPos;
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    const SRes res =
        LzmaDec_DecodeToDic(&dec, start + step, in.get() + inPos, &consumed, LZMA_FINISH_ANY, &status);
    inPos += consumed;
    const std::size_t produced = dec.dicPos - start;
    remaining -= produced;
    if (dec.dicPos - flushed >= kLzmaChunk) flush();
    if (res != SZ_OK) {  // corrupt data
      flush();
      return false;
    }
    if (remaining == 0 || status == LZMA_STATUS_FINISHED_WITH_MARK) {
      flush();
      return true;
    }
    // Out of input with nothing more to give: the stream was cut short.
    if (inputEnded && produced == 0 && consumed == 0) {
      flush();
      return false;
    }
  }
}

}  // namespace vellumar
