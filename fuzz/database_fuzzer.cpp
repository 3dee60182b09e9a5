// A database file of arbitrary bytes: open it from memory, read entry ranges of the three tables
// (article, image, posting) at the ends and just past them, read the ranges' bytes, and extract
// the first articles into a page file. Reads may come up short; none may crash, allocate more than
// the file backs, or leave a scratch file behind.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "database/database.h"
#include "database/stream.h"
#include "fuzz/fuzz_support.h"

namespace {

using vellumar::Database;

void ReadTable(Database& database, std::uint32_t table, std::uint32_t count, std::uint32_t data) {
  const std::int32_t indices[] = {
      0, 1, 2, static_cast<std::int32_t>(count - 1u), static_cast<std::int32_t>(count), -1, INT32_MAX};
  const std::int64_t fileSize = database.stream().Size();
  for (const std::int32_t index : indices) {
    const vellumar::EntryRange range = database.ReadEntryRange(table, index);
    const std::int64_t length = static_cast<std::int32_t>(range.end - range.start);
    const std::string bytes = database.ReadBytes(data + range.start, length);
    if (static_cast<std::int64_t>(bytes.size()) > fileSize) vellumar::fuzz::Fail("read past the file");
    // A byte count that is really 2^32 - n, as an unsigned difference would give it.
    const std::string wide = database.ReadBytes(data + range.start, std::int64_t{range.end} - range.start);
    if (static_cast<std::int64_t>(wide.size()) > fileSize) vellumar::fuzz::Fail("read past the file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string pages = vellumar::fuzz::SubFolder("pages");
  static const std::string scratch = vellumar::fuzz::ScratchFolder();

  Database database(
      std::make_unique<vellumar::MemoryStream>(std::string(reinterpret_cast<const char*>(data), size)));
  const vellumar::Header& h = database.header();
  const vellumar::BlockPositions& p = database.positions();
  ReadTable(database, p.ArticleIndexOffset, h.ArticleCount, p.ArticleDataOffset);
  ReadTable(database, p.ImageIndexOffset, h.ImageCount, p.ImageDataOffset);
  ReadTable(database, p.PostingIndexOffset, h.KeywordCount, p.PostingsOffset);
  database.ReadBytes(vellumar::kTitlesPosition, h.TitlesSize);
  database.ReadBytes(vellumar::kTitlesPosition + h.TitlesSize, h.KeywordsSize);

  for (const std::int32_t number : {0, 1, 2, static_cast<std::int32_t>(h.ArticleCount - 1u)}) {
    const std::string target = pages + std::to_string(number) + ".htm";
    database.ExtractArticle(number, target);
    if (!vellumar::fuzz::FolderEntries(scratch).empty()) vellumar::fuzz::Fail("scratch file left behind");
  }
  vellumar::ExtractStyleSheet(database, pages);
  if (!vellumar::fuzz::FolderEntries(scratch).empty()) vellumar::fuzz::Fail("scratch file left behind");
  vellumar::fuzz::EmptyFolder(pages);
  return 0;
}
