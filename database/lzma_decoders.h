#pragma once
// The two decoders behind DecodeLzmaStream. liblzma takes every stream it accepts (lc + lp <= 4);
// the LZMA SDK decoder takes the rest, since the format allows lc up to 8 together with lp up to 4.
// Where the system has no liblzma (Windows), the SDK decoder takes every stream.
// Both are handed the input positioned just after the 13-byte header.
#include <cstddef>
#include <cstdint>

#include "database/stream.h"

namespace vellumar {

struct LzmaProperties {
  unsigned char byte = 0;  // lc + 9 * (lp + 5 * pb), as stored
  unsigned lc = 0, lp = 0, pb = 0;
  std::uint32_t dictionarySize = 0;
};

// Bytes moved per read of the input and, for liblzma, per write of the output.
inline constexpr std::size_t kLzmaChunk = 64 * 1024;
// The largest dictionary handed to liblzma, which allocates it whole before the first byte; larger
// ones go to the SDK decoder, whose window grows with the output.
inline constexpr std::size_t kLiblzmaWindowLimit = 8u << 20;

// How much one decode may write: `bytes`, and whether reaching it completes the stream (its
// declared size) or cuts it short (the size limit).
struct OutputCap {
  std::uint64_t bytes = 0;
  bool completes = false;
};
OutputCap CapFor(std::int64_t declaredSize, std::uint64_t limit);

// The dictionary one decode needs: the stream's dictionary size, but no more than the output cap
// (no match can reach further back than the bytes decoded so far), and never below the 4 KiB both
// decoders use as their smallest.
std::size_t DictionaryBytes(const LzmaProperties& properties, std::uint64_t capBytes);

// Hands the stream to the decoder this platform uses for it (lzma_route_*.cpp): liblzma where the
// system has it and it takes the stream, the SDK decoder otherwise.
bool DecodeLzmaBody(const LzmaProperties& properties, OutputCap cap, Stream& input, Stream& output);

// Decode until `cap.bytes` are written or the end marker comes; true when the stream ended there
// (the marker, or a cap that completes it), false for corrupt or incomplete data and for a cap
// that cut it short. Throws std::bad_alloc.
// DecodeWithLiblzma is built only where the system has liblzma (lzma_liblzma.cpp).
bool DecodeWithLiblzma(const LzmaProperties& properties, OutputCap cap, Stream& input, Stream& output);
bool DecodeWithLzmaSdk(const LzmaProperties& properties, OutputCap cap, Stream& input, Stream& output);

}  // namespace vellumar
