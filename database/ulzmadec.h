#pragma once
// LZMA decoding of one stream in the LZMA-alone layout: 1 properties byte, 4 bytes of dictionary
// size, 8 bytes of signed decoded size (negative: runs to the end marker), then compressed data.
#include <cstdint>
#include <string>

#include "database/stream.h"

namespace vellumar {

// The most one decode writes, and so the largest page or style sheet the reader shows. Real pages
// stay far below it: a typical article is a few kilobytes, the sample's title index of 12,000
// entries 0.55 MB, and an index of 300,000 titles would be about 14 MB. A hostile stream that
// expands a few kilobytes to gigabytes stops here, after well under a second of decoding.
inline constexpr std::uint64_t kPageSizeLimit = std::uint64_t{32} << 20;

// Decodes from the input's current position into the output, writing as it goes.
// true: the declared size was reached, or the end marker came (a size of 0 writes nothing).
// false: fewer than 5 header bytes, refused properties (lc > 8, lp > 4, pb > 4, dictionary >= 2^31),
// corrupt data, or `limit` bytes written before the stream's own end (a declared size above the
// limit, or no end marker by then); whatever was written before the failure stays in the output.
// Memory: a constant plus the smaller of the stream's dictionary and `limit`.
// Throws std::bad_alloc when the decoder state cannot be allocated.
bool DecodeLzmaStream(Stream& input, Stream& output, std::uint64_t limit = kPageSizeLimit);

}  // namespace vellumar
