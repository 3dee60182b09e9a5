// The memory one LZMA decode may take, whatever the stream's header claims: a dictionary of up to
// 2 GiB with no declared size, or with a declared size far beyond the data, must cost no more than
// the output the stream really produces. Both decoders are covered (liblzma for lc + lp <= 4, the
// SDK decoder above), and streams whose window grows and then wraps still decode exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "database/database_writer.h"
#include "database/decoder_memory.h"
#include "database/stream.h"
#include "database/ulzmadec.h"

namespace vellumar {
namespace {

// 100 KiB of noise repeated: matches reach back 100 KiB, further than the window's first sizes.
std::string RepeatingNoise(std::size_t total) {
  std::string block(100 * 1024, '\0');
  std::uint32_t x = 12345;
  for (char& c : block) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  std::string data;
  while (data.size() < total) data += block;
  data.resize(total);
  return data;
}

struct BoundCase {
  const char* name;
  int lc, lp;
  std::uint32_t encodeDictionary;  // what the encoder really used
  bool declareSize;
  std::uint32_t claimedDictionary;  // patched into the header (0: leave)
  std::int64_t claimedSize;         // patched into the header (0: leave)
  std::size_t dataBytes;
  bool decodes;  // true: the output equals the data
  std::size_t peakLimit;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

constexpr std::size_t MiB = std::size_t{1} << 20;

class DecoderBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(DecoderBounds, PeakMemoryFollowsTheOutputNotTheHeader) {
  const BoundCase& c = GetParam();
  const std::string data = RepeatingNoise(c.dataBytes);
  LzmaOptions options;
  options.lc = c.lc;
  options.lp = c.lp;
  options.dictionarySize = c.encodeDictionary;
  options.declareSize = c.declareSize;
  options.endMarker = true;
  options.level = 1;
  std::string stream = EncodeLzma(data, options);
  if (c.claimedDictionary != 0) SetStreamDictionarySize(stream, c.claimedDictionary);
  if (c.claimedSize != 0) SetStreamDeclaredSize(stream, static_cast<std::uint64_t>(c.claimedSize));

  MemoryStream input(stream);
  MemoryStream output;
  ResetDecoderMemoryPeak();
  const bool ok = DecodeLzmaStream(input, output);
  EXPECT_EQ(DecoderMemoryUse().current, 0u);
  EXPECT_LE(DecoderMemoryUse().peak, c.peakLimit) << "bytes held at once by one decode";
  if (c.decodes) {
    EXPECT_TRUE(ok);
    EXPECT_TRUE(output.Bytes() == data) << "decoded " << output.Bytes().size() << " of " << data.size();
  }
}

constexpr std::uint32_t kLargest = 0x7FFFFFFF;  // the largest dictionary the header may name

INSTANTIATE_TEST_SUITE_P(
    Streams, DecoderBounds,
    ::testing::Values(
        // name, lc, lp, encoder dict, sized, claimed dict, claimed size, data, decodes, peak limit
        BoundCase{"liblzma_unsized_2gib_dictionary", 3, 0, 1 << 20, false, kLargest, 0, 300 * 1024, true,
                  8 * MiB},
        BoundCase{"sdk_unsized_2gib_dictionary", 8, 4, 1 << 20, false, kLargest, 0, 300 * 1024, true,
                  8 * MiB},
        BoundCase{"liblzma_huge_size_2gib_dictionary", 3, 0, 1 << 20, true, kLargest, std::int64_t{1} << 40,
                  300 * 1024, true, 8 * MiB},
        BoundCase{"sdk_huge_size_2gib_dictionary", 8, 4, 1 << 20, true, kLargest, std::int64_t{1} << 40,
                  300 * 1024, true, 8 * MiB},
        BoundCase{"liblzma_exact_size_2gib_dictionary", 3, 0, 1 << 20, true, kLargest, 0, 300 * 1024, true,
                  2 * MiB},
        BoundCase{"truncated_after_header_2gib_dictionary", 3, 0, 1 << 20, true, kLargest,
                  std::int64_t{1} << 40, 0, false, 1 * MiB},
        // The SDK window grows 64 KiB -> 128 KiB -> 256 KiB and then wraps, matches reaching back 100 KiB.
        BoundCase{"sdk_window_grows_then_wraps", 8, 4, 256 * 1024, false, 0, 0, 1024 * 1024, true, 8 * MiB},
        BoundCase{"sdk_window_grows_then_wraps_sized", 5, 0, 256 * 1024, true, 0, 0, 1024 * 1024, true,
                  8 * MiB},
        BoundCase{"liblzma_large_dictionary_unsized_goes_to_growing_window", 3, 0, 16 << 20, false, 0, 0,
                  1024 * 1024, true, 8 * MiB}),
    [](const ::testing::TestParamInfo<BoundCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vellumar
