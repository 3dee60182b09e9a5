// liblzma behind one file: its raw LZMA1 decoder, fed with the options of the stream's header, so
// the dictionary can be sized here (see DictionaryBytes) rather than taken from the header as is.
#include <lzma.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "database/decoder_memory.h"
#include "database/lzma_decoders.h"

namespace vellumar {
namespace {

void* LiblzmaAllocate(void*, std::size_t count, std::size_t size) {
  if (size != 0 && count > static_cast<std::size_t>(-1) / size) return nullptr;
  return DecoderAllocate(count * size);
}
void LiblzmaFree(void*, void* address) { DecoderRelease(address); }
const lzma_allocator kAllocator = {LiblzmaAllocate, LiblzmaFree, nullptr};

enum class Step { Continue, Finished, Failed };

// Every lzma_ret this decoder can give, in one place.
Step Translate(lzma_ret ret) {
  switch (ret) {
    case LZMA_OK:
      return Step::Continue;
    case LZMA_STREAM_END:
      return Step::Finished;
    case LZMA_MEM_ERROR:
    case LZMA_MEMLIMIT_ERROR:
      throw std::bad_alloc();
    case LZMA_DATA_ERROR:     // corrupt data
    case LZMA_BUF_ERROR:      // the input ended before the stream did
    case LZMA_OPTIONS_ERROR:  // properties this liblzma refuses
    case LZMA_FORMAT_ERROR:
      return Step::Failed;
    case LZMA_PROG_ERROR:
      throw std::logic_error("liblzma: invalid use of the decoder");
    default:
      return Step::Failed;
  }
}

struct StreamOwner {
  lzma_stream stream = LZMA_STREAM_INIT;
  StreamOwner() { stream.allocator = &kAllocator; }
  ~StreamOwner() { lzma_end(&stream); }
  StreamOwner(const StreamOwner&) = delete;
  StreamOwner& operator=(const StreamOwner&) = delete;
};

}  // namespace

bool DecodeWithLiblzma(const LzmaProperties& properties, OutputCap cap, Stream& input, Stream& output) {
  lzma_options_lzma options{};
  options.dict_size = static_cast<std::uint32_t>(DictionaryBytes(properties, cap.bytes));
  options.lc = properties.lc;
  options.lp = properties.lp;
  options.pb = properties.pb;
  // The decoder is told nothing of the size: it runs to the end marker, and the cap below stops it
  // at the declared size or the limit, whether or not the stream goes on or has a marker there.
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

  StreamOwner owner;
  lzma_stream& z = owner.stream;
  if (Translate(lzma_raw_decoder(&z, filters)) != Step::Continue) return false;

  DecoderBuffer in = AllocateDecoderBuffer(kLzmaChunk);
  DecoderBuffer out = AllocateDecoderBuffer(kLzmaChunk);
  std::uint64_t remaining = cap.bytes;
  bool inputEnded = false;
  for (;;) {
    if (z.avail_in == 0 && !inputEnded) {
      z.next_in = in.get();
      z.avail_in = input.Read(in.get(), kLzmaChunk);
      inputEnded = z.avail_in == 0;
    }
    const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(kLzmaChunk, remaining));
    const std::size_t availableBefore = z.avail_in;
    z.next_out = out.get();
    z.avail_out = room;
    const Step step = Translate(lzma_code(&z, inputEnded ? LZMA_FINISH : LZMA_RUN));
    const std::size_t produced = room - z.avail_out;
    if (produced > 0) output.Write(out.get(), produced);
    remaining -= produced;
    if (step == Step::Finished) return true;
    if (remaining == 0) return cap.completes;
    if (step == Step::Failed) return false;
    // Out of input with nothing more to give: the stream was cut short.
    if (inputEnded && produced == 0 && z.avail_in == availableBefore) return false;
  }
}

}  // namespace vellumar
