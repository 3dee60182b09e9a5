// The LZMA SDK decoder (from Debian's lzma-dev), for streams liblzma refuses: lc + lp above 4. It
// decodes into a ring buffer of DictionaryBytes() that is written out each time it fills. It also
// takes streams whose window is above what liblzma is given.
#include <LzmaDec.h>

#include <algorithm>
#include <new>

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

bool DecodeWithLzmaSdk(const LzmaProperties& properties, OutputCap cap, Stream& input, Stream& output) {
  // The decoder is told the ring's own size as the dictionary size, so its distance checks match
  // the buffer it really has; a valid stream never reaches further back than that.
  const std::size_t dictionaryBytes = DictionaryBytes(properties, cap.bytes);
  Byte props[LZMA_PROPS_SIZE] = {properties.byte};
  for (int i = 0; i < 4; ++i) props[1 + i] = static_cast<Byte>(dictionaryBytes >> (8 * i));

  ProbsOwner owner;
  CLzmaDec& dec = owner.state;
  const SRes allocated = LzmaDec_AllocateProbs(&dec, props, LZMA_PROPS_SIZE, &g_allocator);
  if (allocated == SZ_ERROR_MEM) throw std::bad_alloc();
  if (allocated != SZ_OK) return false;

  // The window is allocated once at its full size, which the output cap bounds (a hostile
  // dictionary of 2 GiB with no declared size gets the page size limit). It is never copied:
  // large allocations come from the system as untouched pages, which turn into memory only as
  // the decoder writes them, so a short page costs little more than its own length.
  DecoderWindow dictionary(dictionaryBytes);
  DecoderBuffer in = AllocateDecoderBuffer(kLzmaChunk);
  dec.dic = dictionary.data();
  dec.dicBufSize = dictionaryBytes;
  LzmaDec_Init(&dec);

  std::uint64_t remaining = cap.bytes;
  std::size_t inPos = 0, inSize = 0;
  bool inputEnded = false;
  std::size_t flushed = 0;  // the ring is written out up to here
  const auto flush = [&] {
    if (dec.dicPos > flushed) output.Write(dictionary.data() + flushed, dec.dicPos - flushed);
    flushed = dec.dicPos;
  };
  for (;;) {
    if (inPos == inSize && !inputEnded) {
      inPos = 0;
      inSize = input.Read(in.get(), kLzmaChunk);
      inputEnded = inSize == 0;
    }
    if (dec.dicPos == dec.dicBufSize) {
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
    dictionary.Touch(dec.dicPos);
    const std::size_t produced = dec.dicPos - start;
    remaining -= produced;
    if (dec.dicPos - flushed >= kLzmaChunk) flush();
    if (res != SZ_OK) {  // corrupt data
      flush();
      return false;
    }
    if (status == LZMA_STATUS_FINISHED_WITH_MARK) {
      flush();
      return true;
    }
    if (remaining == 0) {
      flush();
      return cap.completes;
    }
    // Out of input with nothing more to give: the stream was cut short.
    if (inputEnded && produced == 0 && consumed == 0) {
      flush();
      return false;
    }
  }
}

}  // namespace vellumar
