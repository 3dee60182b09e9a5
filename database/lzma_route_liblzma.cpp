#include "database/lzma_decoders.h"

namespace vellumar {

bool DecodeLzmaBody(const LzmaProperties& properties, std::int64_t declaredSize, Stream& input,
                    Stream& output) {
  // liblzma allocates its whole dictionary before decoding a byte; above kLiblzmaWindowLimit the SDK
  // decoder, whose window grows with the output, keeps a hostile header from claiming the memory.
  if (properties.lc + properties.lp <= 4 && DictionaryBytes(properties, declaredSize) <= kLiblzmaWindowLimit)
    return DecodeWithLiblzma(properties, declaredSize, input, output);
  return DecodeWithLzmaSdk(properties, declaredSize, input, output);
}

}  // namespace vellumar
