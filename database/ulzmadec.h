#pragma once
// LZMA decoding of one stream in the LZMA-alone layout: 1 properties byte, 4 bytes of dictionary
// size, 8 bytes of signed decoded size (negative: runs to the end marker), then compressed data.
#include <string>

#include "database/stream.h"

namespace vellumar {

// Decodes from the input's current position into the output, writing as it goes.
// true: the declared size was reached, or the end marker came (a size of 0 writes nothing).
// false: fewer than 5 header bytes, refused properties (lc > 8, lp > 4, pb > 4, dictionary >= 2^31),
// or corrupt data; whatever was written before the failure stays in the output.
// Throws std::bad_alloc when the decoder state cannot be allocated.
bool DecodeLzmaStream(Stream& input, Stream& output);

}  // namespace vellumar
