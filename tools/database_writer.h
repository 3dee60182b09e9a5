#pragma once
// Builds database files: the writer behind `orx pack` and the fixtures of the tests. It writes any
// stored bytes it is given, so damaged entries are made by handing it damaged bytes or by patching
// the result.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

struct DatabaseContent {
  std::string titlesBlock;                           // items separated by 0x60
  std::string keywordsBlock;                         // items separated by 0x60
  std::vector<std::vector<std::uint16_t>> postings;  // posting entry k: article numbers
  std::vector<std::string> articles;                 // stored bytes of each article entry (LZMA streams)
  std::vector<std::string> images;                   // stored bytes of each image entry
  std::uint32_t headerValue6 = 0;
  std::string preamble;  // bytes 0..219 (padded or cut to 220)
};

// The whole file as bytes: preamble, header, titles, keywords, postings, posting index, article
// table, image table, article data, image data.
std::string BuildDatabase(const DatabaseContent& content);

// Little helpers for tests that patch a built file.
void PutU32(std::string& bytes, std::size_t position, std::uint32_t value);
std::uint32_t GetU32(std::string_view bytes, std::size_t position);

}  // namespace vellumar
