/*
 * Reads a database file through a Stream. The constructor parses the header once and derives from
 * it the block positions that every later lookup starts from. Each index table is a run of 32-bit
 * values, and entry n spans from its own value to the next one. Those ranges become extents, which
 * are clamped to the file before any read. An article is LZMA-decoded from its extent into a
 * target stream, which a ProgressStream wraps when a progress hook is set. Every read goes through
 * OpenStream and throws until a stream is present.
 */
#include "database/database.h"

#include <algorithm>
#include <stdexcept>

#include "database/ulzmadec.h"

namespace vellumar {
namespace {

// Every file position is the 32-bit value taken as signed: past 2^31 it is negative and unreachable.
std::int64_t FilePosition(std::uint32_t position) { return static_cast<std::int32_t>(position); }

}  // namespace

Database::Database(std::unique_ptr<Stream> stream) : stream_(std::move(stream)), fileSize_(stream_->Size()) {
  // One read of the 32 bytes: a file that ends inside the header leaves the rest 0.
  std::string bytes(4 * kHeaderValueCount, '\0');
  stream_->Seek(kHeaderPosition);
  bytes.resize(stream_->Read(bytes.data(), bytes.size()));
  header_ = Header::Parse(bytes);
  positions_ = BlockPositions::Derive(header_);
}

// The temporary is built before any member is replaced, so a FileStream or header failure leaves
// the old file and its positions in place.
void Database::Open(const std::string& path) {
  // The settings (page size limit, progress hook) stay; only the file and what it says change.
  Database opened(std::make_unique<FileStream>(path, OpenMode::ReadShared));
  stream_ = std::move(opened.stream_);
  fileSize_ = opened.fileSize_;
  header_ = opened.header_;
  positions_ = opened.positions_;
}

Stream& Database::OpenStream() {
  if (!stream_) throw std::logic_error("the database is not open");
  return *stream_;
}

// Reads two neighbouring elements: `entry`'s own value is the start and entry+1's is the end. The
// offset is computed in 32 bits and so wraps before FilePosition makes it signed.
EntryRange Database::ReadEntryRange(std::uint32_t tablePosition, std::int32_t entry) {
  Stream& s = OpenStream();
  std::string bytes(2 * kTableElementSize, '\0');
  s.Seek(FilePosition(tablePosition + kTableElementSize * static_cast<std::uint32_t>(entry)));
  bytes.resize(s.Read(bytes.data(), bytes.size()));
  return {GetU32(bytes, 0), GetU32(bytes, kTableElementSize)};
}

// Position 900 of a 1,000-byte file with size 300 gives 100 bytes. A short read from the stream
// shrinks the result again.
std::string Database::ReadBytes(Extent extent) {
  Stream& s = OpenStream();
  const std::int64_t at = FilePosition(extent.position);
  if (extent.size <= 0 || at < 0) return {};
  const std::int64_t available = std::max<std::int64_t>(0, fileSize_ - at);
  std::string bytes(static_cast<std::size_t>(std::min(extent.size, available)), '\0');
  s.Seek(at);
  bytes.resize(s.Read(bytes.data(), bytes.size()));
  return bytes;
}

// Returns up to entries+1 values, one more than the entries, because each range needs its
// successor. With fewer than two values there is no range, so the result is empty.
std::vector<std::uint32_t> Database::ReadTable(std::uint32_t tablePosition, std::uint32_t entries) {
  OpenStream();  // throws before Open
  const auto reach = static_cast<std::uint64_t>(
      std::clamp<std::int64_t>(fileSize_, 0, static_cast<std::int64_t>(kReachableSize)));
  if (tablePosition >= reach) return {};
  const std::uint64_t available = (reach - tablePosition) / kTableElementSize;
  // Done in 64 bits so that entries of 2^32-1 plus one does not wrap to zero.
  const std::uint64_t elements = std::min<std::uint64_t>(std::uint64_t{entries} + 1, available);
  if (elements < 2) return {};
  const std::string bytes =
      ReadBytes({.position = tablePosition, .size = static_cast<std::int64_t>(kTableElementSize * elements)});
  std::vector<std::uint32_t> values(bytes.size() / kTableElementSize);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = GetU32(bytes, kTableElementSize * i);
  return values;
}

namespace {

// Passes writes on to `inner` and calls `hook` each time another mebibyte has gone through.
class ProgressStream final : public Stream {
 public:
  // Keeps a reference to the hook, which must outlive the wrapper; ExtractArticle passes its own
  // progressHook_ for the span of one decode.
  ProgressStream(Stream& inner, const std::function<void()>& hook) : inner_(inner), hook_(hook) {}
  std::size_t Read(void* buffer, std::size_t count) override { return inner_.Read(buffer, count); }
  std::size_t Write(const void* buffer, std::size_t count) override {
    const std::size_t written = inner_.Write(buffer, count);
    sinceHook_ += written;
    if (sinceHook_ >= kStep) {
      // Reset to zero rather than reduced by kStep, so a single 1.5 MiB write calls the hook once
      // and drops the extra half.
      sinceHook_ = 0;
      hook_();
    }
    return written;
  }
  void Seek(std::int64_t position) override { inner_.Seek(position); }
  std::int64_t Position() const override { return inner_.Position(); }
  std::int64_t Size() const override { return inner_.Size(); }

 private:
  static constexpr std::size_t kStep = std::size_t{1} << 20;
  Stream& inner_;
  const std::function<void()>& hook_;
  std::size_t sinceHook_ = 0;
};

}  // namespace

Extent Database::ArticleExtent(std::int32_t article) {
  const EntryRange range = ReadEntryRange(positions_.ArticleIndexOffset, article);
  // Signed 32-bit difference; zero or negative is an empty entry.
  const auto size = static_cast<std::int32_t>(range.end - range.start);
  // A start of 10 and an end of 5 gives -5 and so an empty extent, while the position still points
  // at the start.
  return {.position = positions_.ArticleDataOffset + range.start, .size = std::max(size, 0)};
}

Extent Database::ImageExtent(std::int32_t image) {
  const EntryRange range = ReadEntryRange(positions_.ImageIndexOffset, image);
  const std::int64_t size = range.start < range.end ? range.end - range.start : 0;
  return {.position = positions_.ImageDataOffset + range.start, .size = size};
}

Extent Database::PostingExtent(std::int32_t postingEntry) {
  const EntryRange range = ReadEntryRange(positions_.PostingIndexOffset, postingEntry);
  // A range whose end lies before its start only comes from a damaged file: no postings.
  const std::uint32_t count = range.end >= range.start ? (range.end - range.start) / kPostingSize : 0;
  return {.position = positions_.PostingsOffset + range.start, .size = std::int64_t{kPostingSize} * count};
}

std::vector<std::uint16_t> Database::PostingArticles(std::int32_t postingEntry) {
  return ParsePostings(ReadBytes(PostingExtent(postingEntry)));
}

std::string Database::TitlesBlock() {
  return ReadBytes({.position = kTitlesPosition, .size = header_.TitlesSize});
}

std::string Database::KeywordsBlock() {
  // Wraps like every other position.
  return ReadBytes({.position = kTitlesPosition + header_.TitlesSize, .size = header_.KeywordsSize});
}

ExtractResult Database::ExtractArticle(std::int32_t article, Stream& target) {
  const Extent extent = ArticleExtent(article);
  MemoryStream input(ReadBytes(extent));
  ExtractResult result;
  // Recorded from the extent rather than from the output, so an entry with data that decodes to
  // nothing is not counted as empty.
  result.empty = extent.size == 0;
  const std::int64_t before = target.Position();
  if (progressHook_) {
    ProgressStream reporting(target, progressHook_);
    result.complete = DecodeLzmaStream(input, reporting, pageSizeLimit_);
  } else {
    result.complete = DecodeLzmaStream(input, target, pageSizeLimit_);
  }
  // Counts from the target's position at entry, so a target already holding data reports only what
  // this call added.
  result.bytes = target.Position() - before;
  return result;
}

ExtractResult Database::ExtractArticle(std::int32_t article, const std::string& target) {
  // Creates the output file at `target` and decodes straight into it.
  FileStream output(target, OpenMode::Create);
  return ExtractArticle(article, output);
}

}  // namespace vellumar
