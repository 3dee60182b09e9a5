#include "database/lzma_decoders.h"

namespace vellumar {

bool DecodeLzmaBody(const LzmaProperties& properties, OutputCap cap, Stream& input, Stream& output) {
  // liblzma allocates its whole dictionary before decoding a byte; above kLiblzmaWindowLimit the SDK
  // decoder, whose window grows with the output, keeps a hostile header from claiming the memory.
  if (properties.lc + properties.lp <= 4 && DictionaryBytes(properties, cap.bytes) <= kLiblzmaWindowLimit)
    return DecodeWithLiblzma(properties, cap, input, output);
  return DecodeWithLzmaSdk(properties, cap, input, output);
}

}  // namespace vellumar
