/*
 * Reads and writes little-endian integers, splits the header and posting runs into values, and
 * derives block positions from the header. One template computes the same chain of sums in two
 * widths. The 32-bit result wraps as BlockPositions needs, and the 64-bit result feeds
 * UnwrappedBlocks and UnwrappedPositions, so the two can be compared to see where a sum passed
 * 2^32.
 */
#include "database/format.h"

#include <stdexcept>

namespace vellumar {

namespace {

// `width` bytes at `position`, low byte first; bytes past the end count as 0.
std::uint32_t GetLittleEndian(std::string_view bytes, std::size_t position, std::size_t width) {
  std::uint32_t value = 0;
  // Stops at the end of `bytes`, so missing high bytes stay 0. For example, "\x01\x02" read with
  // width 4 gives 0x0201.
  for (std::size_t i = 0; i < width && position + i < bytes.size(); ++i)
    value |= std::uint32_t{static_cast<unsigned char>(bytes[position + i])} << (8 * i);
  return value;
}

}  // namespace

std::uint32_t GetU32(std::string_view bytes, std::size_t position) {
  return GetLittleEndian(bytes, position, 4);
}

std::uint16_t GetU16(std::string_view bytes, std::size_t position) {
  // Width 2 yields at most 0xFFFF, so the cast loses nothing.
  return static_cast<std::uint16_t>(GetLittleEndian(bytes, position, 2));
}

void PutU32(std::string& bytes, std::size_t position, std::uint32_t value) {
  // Testing `position > size` first keeps `size - position` from underflowing, and avoids
  // computing `position + 4`, which could overflow.
  if (position > bytes.size() || bytes.size() - position < 4)
    throw std::out_of_range("PutU32: position " + std::to_string(position) + " past the end");
  for (std::size_t i = 0; i < 4; ++i) bytes[position + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void AppendU32(std::string& bytes, std::uint32_t value) {
  // Growing by four bytes first means PutU32's bounds check always passes here.
  bytes.append(4, '\0');
  PutU32(bytes, bytes.size() - 4, value);
}

void AppendU16(std::string& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>(value >> 8));
}

std::vector<std::uint16_t> ParsePostings(std::string_view bytes) {
  std::vector<std::uint16_t> numbers;
  numbers.reserve(bytes.size() / kPostingSize);
  // `p + 1 < size` drops an odd last byte. For example, 5 bytes give postings at 0 and 2 only,
  // matching the reserve of 5 / 2 = 2.
  for (std::size_t p = 0; p + 1 < bytes.size(); p += kPostingSize) numbers.push_back(GetU16(bytes, p));
  return numbers;
}

Header Header::Parse(std::string_view bytes) {
  Header h;
  // The pointer order must match HeaderValue, because value i is read from offset 4 * i of the
  // bytes passed in, which start at the header, not at the file's start.
  std::uint32_t* fields[kHeaderValueCount] = {&h.KeywordCount, &h.ArticleCount,    &h.ImageCount,
                                              &h.PostingsSize, &h.ArticleDataSize, &h.HeaderValue6,
                                              &h.TitlesSize,   &h.KeywordsSize};
  for (std::size_t i = 0; i < kHeaderValueCount; ++i) *fields[i] = GetU32(bytes, 4 * i);
  return h;
}

namespace {

// The one derivation, in whatever width: 32 bits wraps as the format requires, 64 bits shows what the
// header really claims.
template <typename T>
struct Derived {
  T postings, postingIndex, articleIndex, imageIndex, articleData, imageData;
};

template <typename T>
Derived<T> Derive(const Header& h) {
  Derived<T> d;
  // Each block starts where the previous one ends, and every table holds count + 1 four-byte
  // elements. For example, titles 10, keywords 6, postings 8 and KeywordCount 3 give postings 268,
  // postingIndex 276 and articleIndex 292.
  d.postings = T{kTitlesPosition} + T{h.TitlesSize} + T{h.KeywordsSize};
  d.postingIndex = d.postings + T{h.PostingsSize};
  d.articleIndex = d.postingIndex + T{kTableElementSize} * (T{h.KeywordCount} + 1);
  d.imageIndex = d.articleIndex + T{kTableElementSize} * (T{h.ArticleCount} + 1);
  d.articleData = d.imageIndex + T{kTableElementSize} * (T{h.ImageCount} + 1);
  d.imageData = d.articleData + T{h.ArticleDataSize};
  return d;
}

}  // namespace

BlockPositions BlockPositions::Derive(const Header& header) {
  // In 32 bits, a count of 0xFFFFFFFF plus 1 wraps to 0, so that table adds nothing here.
  const Derived<std::uint32_t> d = vellumar::Derive<std::uint32_t>(header);
  return {d.postings, d.postingIndex, d.articleIndex, d.imageIndex, d.articleData, d.imageData};
}

std::vector<UnwrappedBlock> UnwrappedBlocks(const Header& h) {
  const Derived<std::uint64_t> d = Derive<std::uint64_t>(h);
  // Widening before adding 1 keeps a count of 0xFFFFFFFF at 17179869184 bytes instead of wrapping.
  const auto table = [](std::uint32_t count) { return kTableElementSize * (std::uint64_t{count} + 1); };
  // The header holds no image data size, so that block has no entry. The keywords start is summed
  // here because Derived has no field for it.
  return {
      {"titles block", kTitlesPosition, h.TitlesSize},
      {"keywords block", kTitlesPosition + std::uint64_t{h.TitlesSize}, h.KeywordsSize},
      {"postings block", d.postings, h.PostingsSize},
      {"posting index table", d.postingIndex, table(h.KeywordCount)},
      {"article offset table", d.articleIndex, table(h.ArticleCount)},
      {"image offset table", d.imageIndex, table(h.ImageCount)},
      {"article data block", d.articleData, h.ArticleDataSize},
  };
}

std::vector<UnwrappedPosition> UnwrappedPositions(const Header& h) {
  const Derived<std::uint64_t> u = Derive<std::uint64_t>(h);
  const Derived<std::uint32_t> w = Derive<std::uint32_t>(h);
  // An entry whose unwrapped and wrapped values differ is one whose sum passed 2^32.
  return {
      {"PostingsOffset", u.postings, w.postings},
      {"PostingIndexOffset", u.postingIndex, w.postingIndex},
      {"ArticleIndexOffset", u.articleIndex, w.articleIndex},
      {"ImageIndexOffset", u.imageIndex, w.imageIndex},
      {"ArticleDataOffset", u.articleData, w.articleData},
      {"ImageDataOffset", u.imageData, w.imageData},
  };
}

}  // namespace vellumar
