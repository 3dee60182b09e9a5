#pragma once
// The encyclopedia database: header at 220, blocks from 252 on, positions derived in 32-bit wrapping
// arithmetic. One open stream for the life of the reader; every read seeks first.
#include <cstdint>
#include <memory>
#include <string>

#include "database/stream.h"

namespace vellumar {

inline constexpr std::int64_t kHeaderPosition = 220;
inline constexpr std::uint32_t kTitlesPosition = 252;

struct Header {
  std::uint32_t KeywordCount = 0;
  std::uint32_t ArticleCount = 0;
  std::uint32_t ImageCount = 0;
  std::uint32_t PostingsSize = 0;
  std::uint32_t ArticleDataSize = 0;
  std::uint32_t HeaderValue6 = 0;
  std::uint32_t TitlesSize = 0;
  std::uint32_t KeywordsSize = 0;

  // Seeks to 220 and reads eight little-endian values; a short file leaves missing bytes 0.
  static Header Read(Stream& stream);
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

// Start and end elements of one offset-table entry, as read (0 where the file ends early).
struct EntryRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

class Database {
 public:
  Database() = default;
  // Uses an already open stream (tests pass a MemoryStream); reads the header.
  explicit Database(std::unique_ptr<Stream> stream);

  // Opens `path` for shared reading and reads the header. Throws FileError naming the file; a file
  // shorter than the header is no error (the values it lacks are 0).
  void Open(const std::string& path);
  bool IsOpen() const { return stream_ != nullptr; }

  const Header& header() const { return header_; }
  const BlockPositions& positions() const { return positions_; }
  Stream& stream() { return *stream_; }

  // Seeks to tablePosition + 4 * index (32-bit wrapping) and reads the two elements.
  EntryRange ReadEntryRange(std::uint32_t tablePosition, std::int32_t index);
  // Seeks to `position` (taken as signed 32-bit) and reads up to `count` bytes. A count of 0 or less
  // gives nothing; the buffer never grows past what the file can deliver, so a damaged length cannot
  // claim memory the file does not back.
  std::string ReadBytes(std::uint32_t position, std::int64_t count);
  // The same bytes, written to `target` in chunks of at most 64 KiB instead of returned.
  void CopyBytes(std::uint32_t position, std::int64_t count, Stream& target);

  // Copies article entry `number` (any number: the table position wraps like every other) into a
  // private scratch file in the system's temporary folder and decodes that into `target`, created
  // anew. The decode result is not reported: a failed decode leaves what was decoded, possibly
  // nothing. Throws FileError when the scratch file or the target cannot be created; the scratch
  // file is removed on every path out, and no file of the working directory is touched.
  void ExtractArticle(std::int32_t number, const std::string& target);

 private:
  Stream& OpenStream();  // throws std::logic_error before Open

  std::unique_ptr<Stream> stream_;
  Header header_;
  BlockPositions positions_;
};

// Decodes entry 0 into pageFolder + "orrindex.css" unless that file exists. Swallows every failure;
// returns false when one occurred.
bool ExtractStyleSheet(Database& database, const std::string& pageFolder);

}  // namespace vellumar
