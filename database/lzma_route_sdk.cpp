#include "database/lzma_decoders.h"

namespace vellumar {

// No liblzma on this system: the SDK decoder takes every stream the format allows. The pages are the
// same; only the speed differs.
bool DecodeLzmaBody(const LzmaProperties& properties, OutputCap cap, Stream& input, Stream& output) {
  return DecodeWithLzmaSdk(properties, cap, input, output);
}

}  // namespace vellumar
