/*
 * Tests DecodeLzmaStream, which reads an LZMA stream (a properties byte, a four-byte dictionary
 * size and an eight-byte declared size, then range-coded data) from one Stream, writes the decoded
 * bytes to another and returns whether the stream ended well. Streams come from EncodeLzma and are
 * then altered in their header with SetStreamDeclaredSize, SetStreamDictionarySize or by rewriting
 * byte 0, so each case changes one field. A table of named cases covers good and bad headers;
 * further tests cut or damage the data, record the output writes, and read the per-thread counters
 * of DecoderMemoryUse to bound what a decode holds.
 */
#include "database/ulzmadec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "database/database_writer.h"
#include "database/decoder_memory.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Text that compresses, yet has enough variety to give the decoder real work.
std::string Page(std::size_t size) {
  std::string text;
  // Paragraph numbers follow i * 7919 % 1000, repeating only every 1000 paragraphs: i = 1 gives
  // 919, i = 2 gives 838. The text is then cut to exactly size bytes.
  for (unsigned i = 0; text.size() < size; ++i)
    text += "<p>Paragraph " + std::to_string(i * 7919 % 1000) + " of the article, word" +
            std::to_string(i % 13) + ".</p>\n";
  text.resize(size);
  return text;
}

// A 5000-byte page shared by the named cases and the memory-bound test.
const std::string kText = Page(5000);

// declareSize false writes a stream whose size field means unknown (the minus-one cases), and
// endMarker has the encoder end the data with a marker.
LzmaOptions Options(int lc, int lp, int pb, bool declareSize = true, bool endMarker = false) {
  LzmaOptions o;
  o.lc = lc;
  o.lp = lp;
  o.pb = pb;
  o.declareSize = declareSize;
  o.endMarker = endMarker;
  return o;
}

std::string WithDeclaredSize(std::string stream, std::uint64_t size) {
  SetStreamDeclaredSize(stream, size);
  return stream;
}

std::string WithDictionarySize(std::string stream, std::uint32_t size) {
  SetStreamDictionarySize(stream, size);
  return stream;
}

std::string WithPropertiesByte(std::string stream, unsigned char byte) {
  stream[0] = static_cast<char>(byte);
  return stream;
}

struct Outcome {
  bool result;
  std::string output;
};

// Returns the result together with whatever was written, so a failed decode still shows how much
// it produced.
Outcome Decode(const std::string& stream) {
  MemoryStream in(stream);
  MemoryStream out;
  const bool result = DecodeLzmaStream(in, out);
  return {result, out.Bytes()};
}

struct Case {
  const char* name;
  std::string stream;
  bool result;
  std::string output;
};

// Named cases print by name: the default dump of the bytes would put addresses into test names.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> Cases() {
  // plain has a declared size and no end marker, marked has both, and unsized has no size and
  // relies on the end marker.
  const std::string plain = EncodeLzma(kText);
  const std::string marked = EncodeLzma(kText, Options(3, 0, 2, true, true));
  const std::string unsized = EncodeLzma(kText, Options(3, 0, 2, false));
  // Header bytes are 0 for properties, 1 to 4 for the dictionary and 5 to 12 for the size, so
  // substr(0, 13) keeps only the header and substr(0, 5) stops before the size, which the decoder
  // then takes as 0. A properties byte encodes lc + lp * 9 + pb * 45, so 225 and above is out of
  // range. The decoder stops at the declared size or the end marker, whichever comes first, and a
  // size with the top bit set counts as unknown.
  return {
      {"good-declared-size", plain, true, kText},
      {"good-declared-size-and-end-marker", marked, true, kText},
      {"good-size-minus-one-runs-to-the-end-marker", unsized, true, kText},
      {"good-size-zero-writes-nothing", WithDeclaredSize(plain, 0), true, ""},
      {"good-size-zero-without-data", WithDeclaredSize(plain, 0).substr(0, 13), true, ""},
      {"good-size-below-the-data-stops-there", WithDeclaredSize(plain, 100), true, kText.substr(0, 100)},
      {"good-end-marker-before-the-declared-size", WithDeclaredSize(marked, kText.size() + 1000), true,
       kText},
      {"good-any-negative-size-means-end-marker", WithDeclaredSize(unsized, 0x8000000000000000ull), true,
       kText},
      {"good-bytes-after-the-stream-are-ignored", plain + "trailing garbage", true, kText},
      {"good-dictionary-claim-of-2GiB-1", WithDictionarySize(plain, 0x7FFFFFFF), true, kText},
      {"good-dictionary-below-4KiB",
       EncodeLzma(kText,
                  [] {
                    // A 1024-byte dictionary, below 4 KiB, must still decode.
                    LzmaOptions o;
                    o.dictionarySize = 1024;
                    return o;
                  }()),
       true, kText},
      {"good-lc4-lp0", EncodeLzma(kText, Options(4, 0, 0)), true, kText},
      {"good-lc0-lp4-pb4", EncodeLzma(kText, Options(0, 4, 4)), true, kText},
      {"good-lc5-lp0", EncodeLzma(kText, Options(5, 0, 2)), true, kText},
      {"good-lc8-lp4-pb4", EncodeLzma(kText, Options(8, 4, 4)), true, kText},
      {"good-lc8-size-minus-one", EncodeLzma(kText, Options(8, 0, 0, false)), true, kText},
      {"good-lc8-size-below-the-data", WithDeclaredSize(EncodeLzma(kText, Options(8, 1, 1)), 77), true,
       kText.substr(0, 77)},
      {"good-properties-only-leave-the-size-0", plain.substr(0, 5), true, ""},
      {"bad-empty-input", "", false, ""},
      {"bad-four-bytes", plain.substr(0, 4), false, ""},
      {"bad-properties-byte-225", WithPropertiesByte(plain, 225), false, ""},
      {"bad-properties-byte-255", WithPropertiesByte(plain, 255), false, ""},
      {"bad-properties-refused-even-with-size-0", WithDeclaredSize(WithPropertiesByte(plain, 230), 0), false,
       ""},
      {"bad-dictionary-of-2GiB", WithDictionarySize(plain, 0x80000000u), false, ""},
      {"bad-dictionary-of-4GiB-1", WithDictionarySize(plain, 0xFFFFFFFFu), false, ""},
      {"bad-first-range-coder-byte",
       [&] {
         std::string s = plain;
         // Byte 13 is the first byte of the range-coded data; a non-zero value there is refused.
         s[13] = '\x7F';
         return s;
       }(),
       false, ""},
      {"bad-sdk-first-range-coder-byte",
       [&] {
         // The same check on a stream encoded with lc 8.
         std::string s = EncodeLzma(kText, Options(8, 0, 0));
         s[13] = '\x7F';
         return s;
       }(),
       false, ""},
      {"bad-no-data-after-the-header", unsized.substr(0, 13), false, ""},
  };
}

class DecodeLzmaStreamCase : public ::testing::TestWithParam<Case> {};

TEST_P(DecodeLzmaStreamCase, GivesTheExpectedResultAndOutput) {
  const Case& c = GetParam();
  const Outcome got = Decode(c.stream);
  EXPECT_EQ(got.result, c.result);
  EXPECT_EQ(got.output.size(), c.output.size());
  // Sizes are compared first for a readable failure; the bytes are compared with == so that a
  // mismatch does not print the whole text.
  EXPECT_TRUE(got.output == c.output);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& c) {
  std::string name = c.param.name;
  // Test names may not contain '-', so the case names take underscores.
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Streams, DecodeLzmaStreamCase, ::testing::ValuesIn(Cases()), CaseName);

// Cutting a stream anywhere gives false (or true once the declared size is reached) and keeps a
// prefix of the page: what was decoded before the input ran out.
TEST(DecodeLzmaStream, ATruncatedStreamKeepsWhatWasDecoded) {
  const std::string big = Page(200000);
  for (const LzmaOptions& o :
       {Options(3, 0, 2), Options(3, 0, 2, false), Options(8, 2, 2), Options(8, 2, 2, false)}) {
    const std::string stream = EncodeLzma(big, o);
    // Each cut falls inside the data, at a quarter, at half, or 20 bytes from the end, and each
    // must give false.
    for (std::size_t cut : {stream.size() / 4, stream.size() / 2, stream.size() - 20}) {
      const Outcome got = Decode(stream.substr(0, cut));
      EXPECT_FALSE(got.result) << "lc " << o.lc << " cut at " << cut;
      EXPECT_GT(got.output.size(), 0u);
      EXPECT_LT(got.output.size(), big.size());
      // The output must equal the start of the page, so nothing wrong was written before the input
      // ran out.
      EXPECT_TRUE(big.compare(0, got.output.size(), got.output) == 0) << "not a prefix";
    }
  }
}

// Damage in the middle of the data: the result is false and the bytes decoded before the damage
// stay in the output.
TEST(DecodeLzmaStream, CorruptDataKeepsWhatWasDecodedBeforeIt) {
  const std::string big = Page(100000);
  // Without a declared size the decoder can only stop at the end marker or an error, so the damage
  // decides where it stops.
  for (const LzmaOptions& o : {Options(3, 0, 2, false), Options(8, 0, 0, false)}) {
    const std::string stream = EncodeLzma(big, o);
    std::string damaged = stream;
    // Every byte from the middle on becomes 0xFF, so only the data before the middle can decode.
    std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(damaged.size() / 2), damaged.end(), '\xFF');
    const Outcome got = Decode(damaged);
    EXPECT_FALSE(got.result) << "lc " << o.lc;
    EXPECT_GT(got.output.size(), 1000u);
    EXPECT_LT(got.output.size(), big.size());
  }
}

// A damaged stream never makes the decoder run away: every single-byte change ends, with output no
// longer than the declared size.
TEST(DecodeLzmaStream, EveryByteFlipEndsCleanly) {
  const std::string page = Page(3000);
  for (const LzmaOptions& o : {Options(3, 0, 2), Options(8, 3, 1)}) {
    const std::string stream = EncodeLzma(page, o);
    for (std::size_t i = 0; i < stream.size(); ++i) {
      std::string damaged = stream;
      // Each byte in turn is XORed with 0x5A, giving every position of the header and the data one
      // change.
      damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
      const Outcome got = Decode(damaged);
      // Bytes 0 to 12 are the header, where a change can raise the declared size, so the output
      // bound is checked only for changes in the data.
      if (i >= 13) {
        EXPECT_LE(got.output.size(), page.size()) << "byte " << i;
      }
    }
  }
}

// Writes the decoder makes to its output, to see that it streams.
class RecordingStream final : public Stream {
 public:
  std::size_t Read(void*, std::size_t) override { return 0; }
  // Records each write's size and adds it to total, which also serves as the position and the
  // size.
  std::size_t Write(const void*, std::size_t count) override {
    writes.push_back(count);
    total += count;
    return count;
  }
  void Seek(std::int64_t) override {}
  std::int64_t Position() const override { return static_cast<std::int64_t>(total); }
  std::int64_t Size() const override { return static_cast<std::int64_t>(total); }
  std::vector<std::size_t> writes;
  std::size_t total = 0;
};

TEST(DecodeLzmaStream, WritesAsItDecodesAndHoldsNoMoreThanTheDictionary) {
  // 4 MiB of text with a 256 KiB dictionary: writing at most one dictionary's worth at a time
  // takes at least 4 MiB / 256 KiB = 16 writes, hence more than 15.
  const std::string big = Page(4 << 20);
  for (const LzmaOptions& base : {Options(3, 0, 2), Options(8, 4, 0)}) {
    LzmaOptions o = base;
    o.dictionarySize = 256 << 10;
    MemoryStream in(EncodeLzma(big, o));
    RecordingStream out;
    // The peak is reset and the current use noted, so only this decode's memory is measured, and
    // the current use must come back to that value after the decode.
    ResetDecoderMemoryPeak();
    const std::size_t before = DecoderMemoryUse().current;
    EXPECT_TRUE(DecodeLzmaStream(in, out));
    EXPECT_EQ(out.total, big.size());
    EXPECT_GT(out.writes.size(), 15u);
    EXPECT_LE(*std::max_element(out.writes.begin(), out.writes.end()), std::size_t{256 << 10});
    // The dictionary, the two 64 KiB buffers and the decoder's probability tables (6 MiB at most,
    // for lc + lp = 12).
    EXPECT_LT(DecoderMemoryUse().peak - before, (256u << 10) + (7u << 20)) << "lc " << o.lc;
    EXPECT_EQ(DecoderMemoryUse().current, before);
  }
}

TEST(DecodeLzmaStream, EachThreadCountsItsOwnDecodesAndEveryDecodeGivesItsMemoryBack) {
  // The full-text index decodes on a worker while the window decodes pages: neither may see the
  // other's memory, and the blocks one decode leaves for the next are not counted as held.
  const std::string page = Page(300 << 10);
  const std::string stream = EncodeLzma(page, Options(3, 0, 2));
  ResetDecoderMemoryPeak();
  // The main thread's peak after the reset, to see that the worker's decodes do not raise it.
  const std::size_t mine = DecoderMemoryUse().peak;
  std::size_t workerPeak = 0;
  // Starts at 1 so that a worker that never set it fails the check below.
  std::size_t workerHeld = 1;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      MemoryStream in(stream);
      MemoryStream out;
      EXPECT_TRUE(DecodeLzmaStream(in, out));
      EXPECT_EQ(out.Bytes(), page);
    }
    workerPeak = DecoderMemoryUse().peak;
    workerHeld = DecoderMemoryUse().current;
  });
  worker.join();
  // Over 128 KiB: the worker's three decodes of a 300 KiB page counted on the worker's own thread,
  // and nothing stayed held there.
  EXPECT_GT(workerPeak, std::size_t{128} << 10) << "the worker's decodes were counted on the worker";
  EXPECT_EQ(workerHeld, 0u);
  EXPECT_EQ(DecoderMemoryUse().peak, mine) << "nothing of the worker's counted here";
  // Three decodes here reuse what earlier decodes left; current use must still read 0 after each.
  for (int i = 0; i < 3; ++i) {
    MemoryStream in(stream);
    MemoryStream out;
    EXPECT_TRUE(DecodeLzmaStream(in, out));
    EXPECT_EQ(out.Bytes(), page) << "decode " << i << " on blocks the one before left";
    EXPECT_EQ(DecoderMemoryUse().current, 0u);
  }
}

TEST(DecodeLzmaStream, ADeclaredSizeBelowTheDictionaryBoundsTheMemory) {
  // The header claims the largest dictionary there is; the declared 5000 bytes bound what is needed.
  for (const LzmaOptions& o : {Options(3, 0, 2), Options(8, 0, 2)}) {
    MemoryStream in(WithDictionarySize(EncodeLzma(kText, o), 0x7FFFFFFF));
    MemoryStream out;
    ResetDecoderMemoryPeak();
    EXPECT_TRUE(DecodeLzmaStream(in, out));
    EXPECT_EQ(out.Bytes(), kText);
    // Under 1 MiB for lc 3 and lc 8 alike: the memory follows the 5000 declared bytes, not the
    // dictionary size the header claims.
    EXPECT_LT(DecoderMemoryUse().peak, std::size_t{1} << 20) << "lc " << o.lc;
  }
}

}  // namespace
}  // namespace vellumar
