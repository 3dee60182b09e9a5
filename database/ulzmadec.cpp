/*
 * Reads the 13-byte header, splits the properties byte, sets the output cap and hands the rest of
 * the input to the platform's decoder; CapFor and DictionaryBytes size that decode for both
 * decoders.
 */
#include "database/ulzmadec.h"

#include <algorithm>

#include "database/format.h"
#include "database/lzma_decoders.h"

namespace vellumar {

OutputCap CapFor(std::int64_t declaredSize, std::uint64_t limit) {
  // Example: size 1000 with a 32 MiB limit gives {1000, true}; -1 or 40 MiB gives {32 MiB, false}.
  if (declaredSize >= 0 && static_cast<std::uint64_t>(declaredSize) <= limit)
    return {static_cast<std::uint64_t>(declaredSize), true};
  return {limit, false};
}

std::size_t DictionaryBytes(const LzmaProperties& properties, std::uint64_t capBytes) {
  constexpr std::uint64_t kSmallest = 4096;
  const std::uint64_t bytes = std::min<std::uint64_t>(properties.dictionarySize, capBytes);
  return static_cast<std::size_t>(std::max(bytes, kSmallest));
}

bool DecodeLzmaStream(Stream& input, Stream& output, std::uint64_t limit) {
  char header[13];
  const std::size_t got = input.Read(header, sizeof header);
  if (got < 5) return false;
  // A short read leaves the missing high-order bytes of the size 0.
  const std::string_view bytes(header, got);
  LzmaProperties properties;
  properties.byte = static_cast<unsigned char>(header[0]);
  // Example: byte 93 gives lc 93 % 9 = 3, lp 93 / 9 % 5 = 0, pb 93 / 45 = 2; lc and lp cannot
  // exceed 8 and 4, so only pb is checked.
  properties.lc = properties.byte % 9;
  properties.lp = properties.byte / 9 % 5;
  properties.pb = properties.byte / 45;
  properties.dictionarySize = GetU32(bytes, 1);
  if (properties.pb > 4 || properties.dictionarySize >= (1u << 31)) return false;
  const auto declaredSize =
      static_cast<std::int64_t>(std::uint64_t{GetU32(bytes, 5)} | std::uint64_t{GetU32(bytes, 9)} << 32);
  if (declaredSize == 0) return true;
  const OutputCap cap = CapFor(declaredSize, limit);
  // Only a limit of 0 reaches here with no room for a nonzero size.
  if (cap.bytes == 0) return false;

  return DecodeLzmaBody(properties, cap, input, output);
}

}  // namespace vellumar
