#pragma once
// Builds database files (the layout of database/format.h): the writer behind `orx pack`, the sample
// and the fixtures of the tests. It writes any stored bytes it is given, so damaged entries are made
// by handing it damaged bytes or by patching the result with PutU32.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "database/format.h"
#include "database/stream.h"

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

// The database would not fit the format: names the limit and the count that passes it.
class FormatLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the streaming writer needs besides the articles and images: the lists and the few header
// and preamble bytes.
struct DatabaseLists {
  std::string titlesBlock;
  std::string keywordsBlock;
  std::vector<std::vector<std::uint16_t>> postings;
  std::uint32_t headerValue6 = 0;
  std::string preamble;
};

struct FileWriterOptions {
  LzmaOptions lzma;
  unsigned threads = 0;  // 0: one per core
  // Each page gets the smallest power-of-two dictionary (from 4 KiB up to lzma's) that holds it:
  // the encoder's set-up for a small page then costs little, and the bytes decode the same.
  bool fitDictionary = false;
  // The most a reader reaches: 2 GiB. Tests lower it to see the refusal without writing gigabytes.
  std::uint64_t reachableSize = kReachableSize;
  std::size_t bytesInFlight = std::size_t{256} << 20;  // pages waiting or being compressed
};

// Writes a database file article by article without holding the articles: each page is compressed
// on one of the machine's cores, the results go in order to a scratch file, and Finish assembles the
// file under a temporary name beside `path` and renames it over `path`. Until Finish returns, nothing
// exists under `path`; the destructor removes every temporary file, whatever happened.
// Throws FileError (a file that cannot be created or written) and FormatLimitError (the file would
// pass the 2 GiB a reader reaches).
class DatabaseFileWriter {
 public:
  DatabaseFileWriter(std::filesystem::path path, FileWriterOptions options = {});
  ~DatabaseFileWriter();
  DatabaseFileWriter(const DatabaseFileWriter&) = delete;
  DatabaseFileWriter& operator=(const DatabaseFileWriter&) = delete;

  // The next article's text (numbers count from 0), compressed on a worker. Rethrows a worker's
  // failure.
  void AddArticle(std::string text);
  // The next image's stored bytes.
  void AddImage(std::string_view bytes);
  std::uint32_t ArticlesAdded() const { return articlesAdded_; }
  std::uint32_t ImagesAdded() const { return static_cast<std::uint32_t>(imageOffsets_.size() - 1); }
  // Waits for the compression, writes the file and renames it over the output path. The file's
  // size is checked against the reachable 2 GiB before anything is renamed.
  void Finish(const DatabaseLists& lists);

 private:
  class Scratch;
  void Work();
  void WriteDone();  // with lock_ held: writes the finished articles that are next in order
  void Stop();
  void CheckReachable(std::uint64_t listsSize) const;

  std::filesystem::path path_;
  FileWriterOptions options_;
  std::unique_ptr<Scratch> articles_;
  std::unique_ptr<Scratch> images_;
  std::unique_ptr<Scratch> output_;
  std::vector<std::uint32_t> articleOffsets_{0};
  std::vector<std::uint32_t> imageOffsets_{0};
  std::uint64_t articleBytes_ = 0;
  std::uint64_t imageBytes_ = 0;
  std::uint32_t articlesAdded_ = 0;

  std::mutex lock_;
  std::condition_variable changed_;
  std::map<std::uint32_t, std::string> waiting_;  // number -> page text
  std::map<std::uint32_t, std::string> done_;     // number -> stored bytes, not yet written
  std::uint32_t nextToWrite_ = 0;
  std::size_t inFlight_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> workers_;
};

}  // namespace vellumar
