#pragma once
// The encyclopedia database: the header and block positions of database/format.h, read through one
// open stream for the life of the reader (every read seeks first), and accessors for each kind of
// entry, so no other part of the program works out where anything lies in the file.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/format.h"
#include "database/stream.h"
#include "database/ulzmadec.h"

namespace vellumar {

// Start and end elements of one offset-table entry, as read (0 where the file ends early).
struct EntryRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

// Where stored bytes lie: a file position (taken as signed 32-bit) and a byte count.
struct Extent {
  std::uint32_t position = 0;
  std::int64_t size = 0;
};

// What one ExtractArticle did.
struct ExtractResult {
  bool empty = false;      // the entry holds no bytes (its end is not after its start)
  bool complete = false;   // the stream decoded to its end; false leaves what was decoded
  std::int64_t bytes = 0;  // bytes written to the target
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
  // The file's size in bytes when it was opened (0 before Open).
  std::int64_t FileSize() const { return fileSize_; }

  // Entry accessors. Any entry number is accepted: the table position wraps like every other.
  // Article entries take end - start as signed 32-bit (zero or less is an empty entry); image entries
  // compare unsigned (a start at or past the end holds no image); posting entries hold
  // (end - start) / 2 postings when the end is not before the start, else none.
  Extent ArticleExtent(std::int32_t article);
  Extent ImageExtent(std::int32_t image);
  Extent PostingExtent(std::int32_t postingEntry);
  // The stored bytes of an entry, cut where the file ends.
  std::string ArticleEntry(std::int32_t article) { return ReadBytes(ArticleExtent(article)); }
  std::string ImageEntry(std::int32_t image) { return ReadBytes(ImageExtent(image)); }
  // The article numbers of a posting entry, as far as the file holds them.
  std::vector<std::uint16_t> PostingArticles(std::int32_t postingEntry);
  // The titles and keywords blocks, cut where the file ends.
  std::string TitlesBlock();
  std::string KeywordsBlock();

  // The elements of the offset table at `tablePosition` for `entries` entries (entries + 1
  // elements), as many as lie whole inside the reachable part of the file; fewer than two give none.
  // Memory stays bounded by the file's size whatever the header claims.
  std::vector<std::uint32_t> ReadTable(std::uint32_t tablePosition, std::uint32_t entries);

  // Seeks to tablePosition + 4 * entry (32-bit wrapping) and reads the two elements.
  EntryRange ReadEntryRange(std::uint32_t tablePosition, std::int32_t entry);
  // Reads up to `extent.size` bytes at `extent.position`. A size of 0 or less gives nothing; the
  // buffer never grows past what the file can deliver, so a damaged length cannot claim memory the
  // file does not back.
  std::string ReadBytes(Extent extent);

  // Decodes article entry `article` straight from its stored bytes into `target`, created anew
  // (Cannot create file "…" on failure). A failed decode leaves what was decoded, possibly nothing,
  // and is reported in the result, not thrown. A write the file system refuses throws FileError;
  // a decoder that cannot get its memory throws std::bad_alloc. The decode stops at the page size
  // limit (a failed decode, its prefix kept).
  ExtractResult ExtractArticle(std::int32_t article, const std::string& target);
  // The same into an open stream.
  ExtractResult ExtractArticle(std::int32_t article, Stream& target);

  // The most ExtractArticle writes; kPageSizeLimit unless raised for inspection (orx).
  void SetPageSizeLimit(std::uint64_t bytes) { pageSizeLimit_ = bytes; }
  std::uint64_t PageSizeLimit() const { return pageSizeLimit_; }

  // Called by ExtractArticle after each mebibyte it writes, so a window can stay responsive while
  // a large page is produced. What the hook throws ends the extraction (the target keeps what was
  // written) and reaches the caller.
  void SetProgressHook(std::function<void()> hook) { progressHook_ = std::move(hook); }
  const std::function<void()>& ProgressHook() const { return progressHook_; }

 private:
  Stream& OpenStream();  // throws std::logic_error before Open

  std::unique_ptr<Stream> stream_;
  // Taken once: the file is read-only to the reader, and asking the system at every entry read cost
  // a call per image. A file that shrinks later still only gives short reads.
  std::int64_t fileSize_ = 0;
  Header header_;
  BlockPositions positions_;
  std::uint64_t pageSizeLimit_ = kPageSizeLimit;
  std::function<void()> progressHook_;
};

}  // namespace vellumar
