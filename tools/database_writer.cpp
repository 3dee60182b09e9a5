/*
 * Encodes LZMA-alone streams with the LZMA SDK and lays out a whole database file in memory.
 * EncodeLzma lets the SDK write the five property bytes and the compressed data after a 13-byte
 * header, then fills in the 8-byte decoded size itself. BuildDatabase concatenates the preamble,
 * eight little-endian header words, the blocks, three offset tables and the data. PutU32 and
 * GetU32 read and patch 32-bit little-endian words in a built file.
 */
#include "tools/database_writer.h"

#include <LzmaEnc.h>

#include <cstdlib>
#include <stdexcept>

namespace vellumar {
namespace {

// The allocator pair the SDK calls; a zero-size request returns null without calling malloc.
void* SdkAlloc(void*, size_t size) { return size == 0 ? nullptr : std::malloc(size); }
void SdkFree(void*, void* address) { std::free(address); }
ISzAlloc g_alloc = {SdkAlloc, SdkFree};

// Little-endian: 0x01020304 appends the bytes 04 03 02 01.
void AppendU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

// at() throws std::out_of_range when any of the four bytes lies past the end, instead of writing
// there.
void PutU32(std::string& bytes, std::size_t position, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(position + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t GetU32(std::string_view bytes, std::size_t position) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(position + i))) << (8 * i);
  return value;
}

std::string EncodeLzma(std::string_view data, const LzmaOptions& options) {
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = options.level;
  props.dictSize = options.dictionarySize;
  props.lc = options.lc;
  props.lp = options.lp;
  props.pb = options.pb;
  // With no declared size the decoder cannot tell where the data stops, so the end marker is
  // forced on.
  const bool endMarker = options.endMarker || !options.declareSize;

  // Worst case: incompressible data grows by a little; leave generous room.
  SizeT capacity = data.size() + data.size() / 2 + 1024;
  // Bytes 0..4 receive the properties through the props pointer, 5..12 the decoded size, and the
  // data starts at 13.
  std::string out(13 + capacity, '\0');
  SizeT propsSize = 5;
  SizeT destLen = capacity;
  const SRes res = LzmaEncode(reinterpret_cast<Byte*>(out.data()) + 13, &destLen,
                              reinterpret_cast<const Byte*>(data.data()), data.size(), &props,
                              reinterpret_cast<Byte*>(out.data()), &propsSize, endMarker ? 1 : 0, nullptr,
                              &g_alloc, &g_alloc);
  if (res != SZ_OK || propsSize != 5)
    throw std::runtime_error("LZMA encoding failed (" + std::to_string(res) + ")");
  // The properties byte and dictionary size are the encoder's own (it may round the size up) unless
  // a header value was asked for.
  if (options.headerDictionarySize != 0) PutU32(out, 1, options.headerDictionarySize);
  // ~0ull makes all eight size bytes 0xFF.
  const std::uint64_t size = options.declareSize ? static_cast<std::uint64_t>(data.size()) : ~0ull;
  for (int i = 0; i < 8; ++i) out[5 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  // Drops the spare capacity: destLen now holds the compressed length.
  out.resize(13 + destLen);
  return out;
}

std::string BuildDatabase(const DatabaseContent& c) {
  std::string out = c.preamble;
  // Padding or cutting to 220 makes the header start at byte 220 whatever the preamble's length.
  out.resize(220, '\0');

  std::string postingsBlock;
  // Each index starts at 0 and gains one end offset per entry, so n entries give n+1 words and
  // entry i spans [index[i], index[i+1]); postings {{1,2},{7}} give the block 01 00 02 00 07 00
  // and the index 0, 4, 6.
  std::vector<std::uint32_t> postingIndex{0};
  for (const auto& entry : c.postings) {
    for (std::uint16_t p : entry) {
      postingsBlock.push_back(static_cast<char>(p & 0xFF));
      postingsBlock.push_back(static_cast<char>(p >> 8));
    }
    postingIndex.push_back(static_cast<std::uint32_t>(postingsBlock.size()));
  }
  std::string articleData;
  std::vector<std::uint32_t> articleIndex{0};
  for (const auto& a : c.articles) {
    articleData += a;
    articleIndex.push_back(static_cast<std::uint32_t>(articleData.size()));
  }
  std::string imageData;
  std::vector<std::uint32_t> imageIndex{0};
  for (const auto& i : c.images) {
    imageData += i;
    imageIndex.push_back(static_cast<std::uint32_t>(imageData.size()));
  }

  // The eight header words in the order a reader expects them; the sixth is passed through
  // unchanged.
  AppendU32(out, static_cast<std::uint32_t>(c.postings.size()));
  AppendU32(out, static_cast<std::uint32_t>(c.articles.size()));
  AppendU32(out, static_cast<std::uint32_t>(c.images.size()));
  AppendU32(out, static_cast<std::uint32_t>(postingsBlock.size()));
  AppendU32(out, static_cast<std::uint32_t>(articleData.size()));
  AppendU32(out, c.headerValue6);
  AppendU32(out, static_cast<std::uint32_t>(c.titlesBlock.size()));
  AppendU32(out, static_cast<std::uint32_t>(c.keywordsBlock.size()));
  out += c.titlesBlock;
  out += c.keywordsBlock;
  out += postingsBlock;
  for (auto v : postingIndex) AppendU32(out, v);
  for (auto v : articleIndex) AppendU32(out, v);
  for (auto v : imageIndex) AppendU32(out, v);
  out += articleData;
  out += imageData;
  return out;
}

}  // namespace vellumar
