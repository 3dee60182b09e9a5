// The shared text rules on arbitrary bytes: the integer rule (with its round trip through IntToStr),
// substring search, sub-text and removal at hostile positions, and the file-name parts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "pages/text_rules.h"

using vellumar::fuzz::Fail;

// Some checks compare against the input itself, so each rule's result must stay within what it was
// given.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  try {
    const std::int32_t value = vellumar::StrToInt(text);
    // Only a value StrToInt accepts must convert back to itself. ConvertError only means the text
    // was refused.
    if (vellumar::StrToInt(vellumar::IntToStr(value)) != value) Fail("integer rule round trip");
  } catch (const vellumar::ConvertError&) {
  }

  // Positions and counts from the first eight bytes (sign included), the rest split in two.
  std::int32_t index = 0, count = 0;
  if (size >= 8) {
    // memcpy takes the bytes in host order, so any bit pattern, negative ones included, becomes a
    // position or count. Inputs shorter than 8 bytes leave both at 0 and give all their bytes to
    // the split.
    std::memcpy(&index, data, 4);
    std::memcpy(&count, data + 4, 4);
  }
  const std::string_view rest = text.substr(size >= 8 ? 8 : 0);
  // The split is a third for the piece and the rest for the haystack. For example, 10 bytes give a
  // 3-byte piece and a 7-byte haystack.
  const std::string_view piece = rest.substr(0, rest.size() / 3);
  const std::string_view haystack = rest.substr(rest.size() / 3);

  const int at = vellumar::Pos(piece, haystack);
  // Pos counts from 1 and gives 0 for none found, so at - 1 is the offset where the piece must
  // sit.
  if (at < 0 || (at > 0 && haystack.substr(static_cast<std::size_t>(at) - 1, piece.size()) != piece))
    Fail("Pos gave a position that does not hold the piece");
  // An empty piece is not checked for a miss.
  if (at == 0 && !piece.empty() && haystack.find(piece) != std::string_view::npos)
    Fail("Pos missed the piece");

  const std::string copied = vellumar::Copy(haystack, index, count);
  // A negative count is bounded only by the haystack's size.
  if (copied.size() > haystack.size() || (count >= 0 && copied.size() > static_cast<std::size_t>(count)))
    Fail("Copy gave more than was asked for");
  if (!copied.empty() && haystack.find(copied) == std::string_view::npos)
    Fail("Copy gave bytes not in the text");

  std::string shortened(haystack);
  vellumar::Delete(shortened, index, count);
  if (shortened.size() > haystack.size()) Fail("Delete grew the text");
  // index counts from 1, so 1 up to the size is inside the text. A positive count there must
  // remove at least one byte.
  if (count > 0 && index >= 1 && static_cast<std::size_t>(index) <= haystack.size() &&
      shortened.size() == haystack.size())
    Fail("Delete removed nothing from inside the text");

  const std::string lower = vellumar::LowerCase(text);
  if (lower.size() != text.size()) Fail("LowerCase changed the length");

  const std::string name = vellumar::ExtractFileName(text), path = vellumar::ExtractFilePath(text);
  // The path and the name must rebuild the text exactly, with no byte lost or doubled.
  if (path + name != text) Fail("file path and name do not make up the whole");
  const std::string ext = vellumar::ExtractFileExt(text);
  // The size test comes first, so the compare never starts before the name.
  if (ext.size() > name.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
    Fail("extension is not the end of the file name");
  return 0;
}
