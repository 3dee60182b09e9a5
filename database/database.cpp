#include "database/database.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "database/scratch_file.h"
#include "database/ulzmadec.h"

namespace vellumar {
namespace {

std::uint32_t LittleEndian32(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

// Every file position is the 32-bit value taken as signed: past 2^31 it is negative and unreachable.
std::int64_t FilePosition(std::uint32_t position) { return static_cast<std::int32_t>(position); }

constexpr std::size_t kCopyChunk = 64 * 1024;

}  // namespace

Header Header::Read(Stream& stream) {
  // One read of the 32 bytes: a file that ends inside the header leaves the rest 0, exactly as
  // eight separate reads would.
  unsigned char bytes[32] = {};
  stream.Seek(kHeaderPosition);
  stream.Read(bytes, sizeof bytes);
  Header h;
  std::uint32_t* fields[] = {&h.KeywordCount,    &h.ArticleCount, &h.ImageCount, &h.PostingsSize,
                             &h.ArticleDataSize, &h.HeaderValue6, &h.TitlesSize, &h.KeywordsSize};
  for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i] = LittleEndian32(bytes + 4 * i);
  return h;
}

BlockPositions BlockPositions::Derive(const Header& h) {
  // Unsigned 32-bit arithmetic wraps modulo 2^32, as the format requires.
  BlockPositions p;
  p.PostingsOffset = kTitlesPosition + h.TitlesSize + h.KeywordsSize;
  p.PostingIndexOffset = p.PostingsOffset + h.PostingsSize;
  p.ArticleIndexOffset = p.PostingIndexOffset + 4 * (h.KeywordCount + 1);
  p.ImageIndexOffset = p.ArticleIndexOffset + 4 * (h.ArticleCount + 1);
  p.ArticleDataOffset = p.ImageIndexOffset + 4 * (h.ImageCount + 1);
  p.ImageDataOffset = p.ArticleDataOffset + h.ArticleDataSize;
  return p;
}

Database::Database(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {
  header_ = Header::Read(*stream_);
  positions_ = BlockPositions::Derive(header_);
}

void Database::Open(const std::string& path) {
  *this = Database(std::make_unique<FileStream>(path, OpenMode::ReadShared));
}

Stream& Database::OpenStream() {
  if (!stream_) throw std::logic_error("the database is not open");
  return *stream_;
}

EntryRange Database::ReadEntryRange(std::uint32_t tablePosition, std::int32_t index) {
  Stream& s = OpenStream();
  unsigned char bytes[8] = {};
  s.Seek(FilePosition(tablePosition + 4 * static_cast<std::uint32_t>(index)));
  s.Read(bytes, sizeof bytes);
  return {LittleEndian32(bytes), LittleEndian32(bytes + 4)};
}

std::string Database::ReadBytes(std::uint32_t position, std::int64_t count) {
  Stream& s = OpenStream();
  const std::int64_t at = FilePosition(position);
  if (count <= 0 || at < 0) return {};
  const std::int64_t available = std::max<std::int64_t>(0, s.Size() - at);
  std::string bytes(static_cast<std::size_t>(std::min(count, available)), '\0');
  s.Seek(at);
  bytes.resize(s.Read(bytes.data(), bytes.size()));
  return bytes;
}

void Database::CopyBytes(std::uint32_t position, std::int64_t count, Stream& target) {
  Stream& s = OpenStream();
  s.Seek(FilePosition(position));
  std::vector<char> buffer(static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, kCopyChunk)));
  while (count > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(count, kCopyChunk));
    const std::size_t got = s.Read(buffer.data(), want);
    if (got == 0) break;  // the file ends early: what arrived is all there is
    target.Write(buffer.data(), got);
    count -= static_cast<std::int64_t>(got);
  }
}

void Database::ExtractArticle(std::int32_t number, const std::string& target) {
  const EntryRange range = ReadEntryRange(positions_.ArticleIndexOffset, number);
  // Signed 32-bit difference; zero or negative is an empty entry.
  const std::int32_t length = static_cast<std::int32_t>(range.end - range.start);
  ScratchFile scratch;
  CopyBytes(positions_.ArticleDataOffset + range.start, length, scratch.Output());
  scratch.Close();
  DecodeLzmaFile(scratch.Path(), target);
}

bool ExtractStyleSheet(Database& database, const std::string& pageFolder) {
  try {
    const std::string path = pageFolder + "orrindex.css";
    if (FileExists(path)) return true;
    database.ExtractArticle(0, path);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace vellumar
