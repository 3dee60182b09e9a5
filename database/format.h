#pragma once
// The layout of a database file, in one place. Bytes 0..219 are not read; the header's eight
// little-endian 32-bit values follow at 220; the blocks start at 252 in this order: titles, keywords,
// postings, posting index table, article offset table, image offset table, article data, image data.
// Block positions are derived from the header in 32-bit arithmetic that wraps modulo 2^32, and a
// position is used as a signed 32-bit value, so nothing at or past 2^31 can be reached.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellumar {

inline constexpr std::int64_t kHeaderPosition = 220;
inline constexpr std::uint32_t kHeaderValueCount = 8;
inline constexpr std::uint32_t kTitlesPosition = 252;  // the first block, just after the header
// An offset table holds count + 1 elements of this size; entry n runs from element n to element n + 1.
inline constexpr std::uint32_t kTableElementSize = 4;
// A posting is one article number, two bytes little-endian.
inline constexpr std::uint32_t kPostingSize = 2;
// Splits the titles and keywords blocks into items; n separators make n + 1 items.
inline constexpr char kItemSeparator = '\x60';
// Positions are signed 32-bit: a reader reaches only the bytes below this.
inline constexpr std::uint64_t kReachableSize = std::uint64_t{1} << 31;

// The two articles that the reader opens by number from its toolbar: the subjects index and the title
// index. A database holds them as ordinary articles; nothing else is kept there.
inline constexpr std::int32_t kSubjectsIndexArticle = 2670;
inline constexpr std::int32_t kTitleIndexArticle = 2537;

// The header's values, in file order (the enumerator is the value's index).
enum class HeaderValue : std::uint32_t {
  KeywordCount,
  ArticleCount,
  ImageCount,
  PostingsSize,
  ArticleDataSize,
  HeaderValue6,
  TitlesSize,
  KeywordsSize,
};
// Where a header value is stored in the file.
constexpr std::size_t HeaderValuePosition(HeaderValue value) {
  return static_cast<std::size_t>(kHeaderPosition) + 4 * static_cast<std::size_t>(value);
}

struct Header {
  std::uint32_t KeywordCount = 0;
  std::uint32_t ArticleCount = 0;
  std::uint32_t ImageCount = 0;
  std::uint32_t PostingsSize = 0;
  std::uint32_t ArticleDataSize = 0;
  std::uint32_t HeaderValue6 = 0;
  std::uint32_t TitlesSize = 0;
  std::uint32_t KeywordsSize = 0;

  // The values from the 32 header bytes; bytes the file lacks count as 0 (pass fewer bytes).
  static Header Parse(std::string_view bytes);
};

struct BlockPositions {
  std::uint32_t PostingsOffset = 0;
  std::uint32_t PostingIndexOffset = 0;
  std::uint32_t ArticleIndexOffset = 0;
  std::uint32_t ImageIndexOffset = 0;
  std::uint32_t ArticleDataOffset = 0;
  std::uint32_t ImageDataOffset = 0;

  static BlockPositions Derive(const Header& header);  // wraps modulo 2^32, never throws
};

// A block where the header really places it, without wrapping: what `orx check` compares with the
// file's size.
struct UnwrappedBlock {
  const char* name;  // "titles block", "posting index table", ...
  std::uint64_t start = 0;
  std::uint64_t size = 0;
};
// The seven blocks before the image data, in file order; also the six derived positions unwrapped,
// by name, for telling where a sum passes 2^32.
std::vector<UnwrappedBlock> UnwrappedBlocks(const Header& header);
struct UnwrappedPosition {
  const char* name;  // "PostingsOffset", ...
  std::uint64_t unwrapped = 0;
  std::uint32_t wrapped = 0;
};
std::vector<UnwrappedPosition> UnwrappedPositions(const Header& header);

// Calls `item(std::string_view)` for each item of a titles or keywords block, in order.
template <typename F>
void ForEachItem(std::string_view block, F&& item) {
  std::size_t start = 0;
  for (std::size_t at; (at = block.find(kItemSeparator, start)) != std::string_view::npos; start = at + 1)
    item(block.substr(start, at - start));
  // The last item runs to the end of the block, so n separators always give n + 1 items.
  item(block.substr(start));
}

// Item rules of the two lists: title item n + 1 belongs to article n (item 0 to none); keyword item
// k + 2 belongs to posting entry k (items 0 and 1 to none).
constexpr std::int64_t TitleItemOfArticle(std::int64_t article) { return article + 1; }
constexpr std::int32_t PostingEntryOfKeywordItem(std::int32_t item) { return item - 2; }

// Little-endian values: bytes past the end of `bytes` read as 0.
std::uint32_t GetU32(std::string_view bytes, std::size_t position);
std::uint16_t GetU16(std::string_view bytes, std::size_t position);
// Overwrites four bytes at `position` (std::out_of_range when they are not all there).
void PutU32(std::string& bytes, std::size_t position, std::uint32_t value);
void AppendU32(std::string& bytes, std::uint32_t value);
void AppendU16(std::string& bytes, std::uint16_t value);
// The article numbers of a run of postings; an odd last byte is no posting.
std::vector<std::uint16_t> ParsePostings(std::string_view bytes);

}  // namespace vellumar
