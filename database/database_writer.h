#pragma once
// Builds database files (the layout of database/format.h): the writer behind `orx pack`, the sample
// and the fixtures of the tests. It writes any stored bytes it is given, so damaged entries are made
// by handing it damaged bytes or by patching the result with PutU32.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/format.h"

namespace vellumar {

struct LzmaOptions {
  int lc = 3;  // 0..8
  int lp = 0;  // 0..4
  int pb = 2;  // 0..4
  std::uint32_t dictionarySize = 1u << 20;
  bool declareSize = true;  // false writes size -1 (all bytes 0xFF)
  bool endMarker = false;   // forced on when the size is not declared
  int level = 5;            // encoder effort 0..9
  // When non-zero, written into the stream header in place of the encoder's own dictionary size:
  // lets tests state hostile values without the encoder allocating them.
  std::uint32_t headerDictionarySize = 0;
};

// One stream in the LZMA-alone layout: properties byte, dictionary size, decoded size, data.
std::string EncodeLzma(std::string_view data, const LzmaOptions& options = {});
// Overwrite the dictionary size (bytes 1 to 4) or the declared decoded size (bytes 5 to 12, -1 for
// none) of such a stream, so tests can state values the encoder would not write.
void SetStreamDictionarySize(std::string& stream, std::uint32_t size);
void SetStreamDeclaredSize(std::string& stream, std::uint64_t size);

struct DatabaseContent {
  std::string titlesBlock;                           // items separated by kItemSeparator
  std::string keywordsBlock;                         // items separated by kItemSeparator
  std::vector<std::vector<std::uint16_t>> postings;  // posting entry k: article numbers
  std::vector<std::string> articles;                 // stored bytes of each article entry (LZMA streams)
  std::vector<std::string> images;                   // stored bytes of each image entry
  std::uint32_t headerValue6 = 0;
  std::string preamble;  // bytes before the header (padded or cut to its size)
};

// A titles block: item 0, which belongs to no article, then one item per article number from 0 on.
std::string TitlesBlock(std::string_view item0, const std::vector<std::string>& titleOfArticle);
// A keywords block: items 0 and 1, which own no posting entry, then the keyword of each posting
// entry in order.
std::string KeywordsBlock(std::string_view item0, std::string_view item1,
                          const std::vector<std::string>& keywords);

// The whole file as bytes: preamble, header, titles, keywords, postings, posting index, article
// table, image table, article data, image data.
std::string BuildDatabase(const DatabaseContent& content);

}  // namespace vellumar
