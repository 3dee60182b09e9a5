#include "database/ulzmadec.h"

#include <algorithm>

#include "database/lzma_decoders.h"

namespace vellumar {

std::size_t DictionaryBytes(const LzmaProperties& properties, std::int64_t declaredSize) {
  constexpr std::uint64_t kSmallest = 4096;
  std::uint64_t bytes = std::max<std::uint64_t>(properties.dictionarySize, kSmallest);
  if (declaredSize >= 0)
    bytes = std::min(bytes, std::max(static_cast<std::uint64_t>(declaredSize), kSmallest));
  return static_cast<std::size_t>(bytes);
}

bool DecodeLzmaStream(Stream& input, Stream& output) {
  unsigned char header[5];
  if (input.Read(header, sizeof header) < sizeof header) return false;
  LzmaProperties properties;
  properties.byte = header[0];
  properties.lc = header[0] % 9;
  properties.lp = header[0] / 9 % 5;
  properties.pb = header[0] / 45;
  for (int i = 0; i < 4; ++i) properties.dictionarySize |= std::uint32_t{header[1 + i]} << (8 * i);
  if (properties.pb > 4 || properties.dictionarySize >= (1u << 31)) return false;

  // A short read leaves the missing high-order bytes 0.
  unsigned char sizeBytes[8] = {};
  input.Read(sizeBytes, sizeof sizeBytes);
  std::uint64_t size = 0;
  for (int i = 0; i < 8; ++i) size |= std::uint64_t{sizeBytes[i]} << (8 * i);
  const auto declaredSize = static_cast<std::int64_t>(size);
  if (declaredSize == 0) return true;

  // liblzma allocates its whole dictionary before decoding a byte; above kLiblzmaWindowLimit the SDK
  // decoder, whose window grows with the output, keeps a hostile header from claiming the memory.
  if (properties.lc + properties.lp <= 4 && DictionaryBytes(properties, declaredSize) <= kLiblzmaWindowLimit)
    return DecodeWithLiblzma(properties, declaredSize, input, output);
  return DecodeWithLzmaSdk(properties, declaredSize, input, output);
}

bool DecodeLzmaFile(const std::string& source, const std::string& target) {
  // Declared in this order, the target is closed before the source on every path out.
  FileStream input(source, OpenMode::ReadShared);
  FileStream output(target, OpenMode::Create);
  return DecodeLzmaStream(input, output);
}

}  // namespace vellumar
