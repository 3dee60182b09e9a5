// DecodeLzmaStream on arbitrary bytes: both decoders (liblzma for lc + lp <= 4, the SDK decoder
// above), every header field hostile. The output goes to a counting sink, so a stream that expands
// a lot costs time, not memory. Streams whose literal coder table passes what the targets decode
// (fuzz_support.h: lc + lp above 8) are refused and kept out of the corpus.
#include <cstddef>
#include <cstdint>
#include <string>

#include "database/decoder_memory.h"
#include "database/stream.h"
#include "database/ulzmadec.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/counting_stream.h"

namespace {

// What one decode may hold besides its window: the I/O buffers, the probability tables (largest for
// lc + lp = 12) and liblzma's dictionary of at most 8 MiB. The SDK decoder's window counts as far
// as it has been written, which is at most the output: it is never copied.
constexpr std::size_t kFixedAllowance = 16u << 20;
// A small limit takes the same path as the reader's and keeps a bomb from eating the run's time.
constexpr std::uint64_t kLimit = 16u << 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (vellumar::fuzz::WideLiteralTable(bytes)) return -1;
  vellumar::MemoryStream input(bytes);
  vellumar::test::CountingSink output;
  vellumar::ResetDecoderMemoryPeak();
  const bool ok = vellumar::DecodeLzmaStream(input, output, kLimit);
  const std::size_t peak = vellumar::DecoderMemoryUse().peak;
  if (output.written > kLimit) vellumar::fuzz::Fail("decoded past the limit");
  if (peak > kFixedAllowance + output.written)
    vellumar::fuzz::Fail("one decode held " + std::to_string(peak) + " bytes for " +
                         std::to_string(output.written) + " bytes of output");
  if (vellumar::DecoderMemoryUse().current != 0) vellumar::fuzz::Fail("decoder memory not released");
  // A stream too short for its header fails before writing anything.
  if (size < 5 && (ok || output.written != 0)) vellumar::fuzz::Fail("short header accepted");
  return 0;
}
