// The dictd parser on arbitrary bytes: the index lines and their numbers, an entry's headwords,
// fields and body, the body as HTML and its first sentence. Input: index text, a NUL, entry text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "import/dictd_text.h"

using vellumar::fuzz::Fail;
namespace import = vellumar::import;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view index = input.substr(0, split);
  const std::string_view entry = split == std::string_view::npos ? input : input.substr(split + 1);

  try {
    for (const import::IndexLine& line : import::ParseIndex(index))
      if (line.headword.find('\t') != std::string::npos) Fail("a headword holds a tab");
  } catch (const std::runtime_error&) {
    // A malformed index is refused with a message; nothing else may escape.
  }

  const import::Entry parsed = import::ParseEntry(entry);
  if (parsed.title.find('\n') != std::string::npos) Fail("a title holds a line break");
  std::size_t asked = 0;
  const import::Resolver resolve = [&asked](std::string_view key) -> std::optional<std::uint32_t> {
    ++asked;
    if (key.size() % 3 == 0) return static_cast<std::uint32_t>(key.size());
    return std::nullopt;
  };
  const std::string html = import::RenderBody(parsed.body, resolve);
  // Every byte of markup the body makes is the renderer's own: no tag comes from the text.
  for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    const std::string_view tag = std::string_view(html).substr(at, 12);
    if (!(tag.starts_with("<p") || tag.starts_with("</p") || tag.starts_with("<pre") ||
          tag.starts_with("</pre") || tag.starts_with("<a ") || tag.starts_with("</a")))
      Fail("the body made a tag of its own");
  }
  const std::string item = import::TitleItem(parsed.title);
  if (item.find(vellumar::kItemSeparator) != std::string::npos) Fail("a title item holds the separator");
  (void)import::FirstSentence(parsed.body);
  (void)import::NormalizeKey(entry);
  return 0;
}
