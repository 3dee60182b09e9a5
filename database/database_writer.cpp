#include "database/database_writer.h"

#include <LzmaEnc.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace vellumar {
namespace {

// The encoder asks for the same few large blocks (its state, match finder and window) for every
// entry and clears them itself. Keeping the freed blocks for the next entry of the same settings
// spares a fresh mapping and its page faults per entry (bench/measured.md); the bytes are the same.
struct FreeDeleter {
  void operator()(void* address) const { std::free(address); }
};
struct KeptBlock {
  std::size_t size = 0;
  std::unique_ptr<void, FreeDeleter> memory;
};
constexpr std::size_t kBlocksKept = 8;
thread_local std::vector<KeptBlock> t_kept;
thread_local std::unordered_map<void*, std::size_t> t_sizes;

void* SdkAlloc(void*, size_t size) {
  if (size == 0) return nullptr;
  for (auto it = t_kept.begin(); it != t_kept.end(); ++it) {
    if (it->size == size) {
      void* address = it->memory.release();
      t_kept.erase(it);
      t_sizes[address] = size;
      return address;
    }
  }
  void* address = std::malloc(size);
  if (address != nullptr) t_sizes[address] = size;
  return address;
}

void SdkFree(void*, void* address) {
  if (address == nullptr) return;
  const auto known = t_sizes.find(address);
  if (known == t_sizes.end()) {
    std::free(address);
    return;
  }
  const std::size_t size = known->second;
  t_sizes.erase(known);
  if (t_kept.size() == kBlocksKept) t_kept.erase(t_kept.begin());
  t_kept.push_back({size, std::unique_ptr<void, FreeDeleter>(address)});
}

ISzAlloc g_alloc = {SdkAlloc, SdkFree};

}  // namespace

std::string TitlesBlock(std::string_view item0, const std::vector<std::string>& titleOfArticle) {
  std::string block(item0);
  for (const std::string& title : titleOfArticle) {
    block += kItemSeparator;
    block += title;
  }
  return block;
}

std::string KeywordsBlock(std::string_view item0, std::string_view item1,
                          const std::vector<std::string>& keywords) {
  std::string block(item0);
  block += kItemSeparator;
  block += item1;
  block += kItemSeparator;
  for (std::size_t k = 0; k < keywords.size(); ++k) {
    if (k > 0) block += kItemSeparator;
    block += keywords[k];
  }
  return block;
}

void SetStreamDictionarySize(std::string& stream, std::uint32_t size) { PutU32(stream, 1, size); }

void SetStreamDeclaredSize(std::string& stream, std::uint64_t size) {
  PutU32(stream, 5, static_cast<std::uint32_t>(size));
  PutU32(stream, 9, static_cast<std::uint32_t>(size >> 32));
}

std::string EncodeLzma(std::string_view data, const LzmaOptions& options) {
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = options.level;
  props.dictSize = options.dictionarySize;
  props.lc = options.lc;
  props.lp = options.lp;
  props.pb = options.pb;
  const bool endMarker = options.endMarker || !options.declareSize;

  // Worst case: incompressible data grows by a little; leave generous room.
  SizeT capacity = data.size() + data.size() / 2 + 1024;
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
  if (options.headerDictionarySize != 0) SetStreamDictionarySize(out, options.headerDictionarySize);
  SetStreamDeclaredSize(out, options.declareSize ? static_cast<std::uint64_t>(data.size()) : ~0ull);
  out.resize(13 + destLen);
  return out;
}

std::string BuildDatabase(const DatabaseContent& c) {
  std::string out = c.preamble;
  out.resize(static_cast<std::size_t>(kHeaderPosition), '\0');

  std::string postingsBlock;
  std::vector<std::uint32_t> postingIndex{0};
  for (const auto& entry : c.postings) {
    for (std::uint16_t p : entry) AppendU16(postingsBlock, p);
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
