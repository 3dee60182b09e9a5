#include "database/stream.h"
#include "pages/article_page.h"
#include "pages/page_names.h"
#include "pages/text_rules.h"

namespace vellumar {

namespace {

constexpr std::string_view kImageMarker = "<img ";
constexpr std::string_view kSrcMarker = "src=\"";

// Drops the first `count` bytes of `s`.
void DropFront(std::string_view& s, int count) { s.remove_prefix(static_cast<std::size_t>(count)); }

// Copies image `number` into the page folder; an empty, inverted or truncated entry writes nothing.
// Returns the written file's path, or an empty text.
std::string WriteImage(PageContext& context, std::int32_t number) {
  const Extent extent = context.database.ImageExtent(number);
  if (extent.size == 0) return {};
  const std::string bytes = context.database.ReadBytes(extent);
  if (static_cast<std::int64_t>(bytes.size()) != extent.size)
    return {};  // the entry runs past the end of the file

  const std::string path = context.PageFolder + ImageFileName(number);
  FileStream file(path, OpenMode::Create);
  file.Write(bytes.data(), bytes.size());
  return path;
}

}  // namespace

std::vector<std::string> ExtractImages(PageContext& context, std::string text) {
  std::vector<std::string> written;
  try {
    // The scan consumes the text from the front; a view moving forward does that without copying.
    std::string_view s = text;
    while (const int image = Pos(kImageMarker, s)) {
      DropFront(s, image - 1 + static_cast<int>(kImageMarker.size()));
      // The src marker is searched through the whole rest of the page, not only this tag.
      if (const int src = Pos(kSrcMarker, s)) DropFront(s, src - 1 + static_cast<int>(kSrcMarker.size()));
      const int quote = Pos("\"", s);
      const std::string candidate = quote > 0 ? Copy(s, 1, quote - 1) : std::string();
      if (ExtractFileExt(candidate) != kImageFileSuffix) continue;

      // A number that does not parse ends the whole scan (caught below).
      const std::int32_t number = StrToInt(Copy(candidate, 1, Pos(kImageFileSuffix, candidate) - 1));
      std::string path = WriteImage(context, number);
      if (!path.empty()) written.push_back(std::move(path));
    }
  } catch (...) {
    // An image that cannot be produced never stops the page from being shown.
  }
  return written;
}

}  // namespace vellumar
