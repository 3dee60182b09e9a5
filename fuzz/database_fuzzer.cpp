// A database file of arbitrary bytes: open it from memory, read the entries of the three tables
// (article, image, posting) at the ends and just past them, the two blocks and the whole tables, and
// extract the first articles into a page file. Reads may come up short; none may crash or allocate
// more than the file backs, and an extraction must report exactly what it wrote.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "database/database.h"
#include "database/stream.h"
#include "fuzz/fuzz_support.h"
#include "pages/page_folder.h"
#include "tests/support/temp_dir.h"

namespace {

using vellumar::Database;
using vellumar::fuzz::Fail;

void ReadEntries(Database& database, std::uint32_t count) {
  const std::int32_t numbers[] = {
      0, 1, 2, static_cast<std::int32_t>(count - 1u), static_cast<std::int32_t>(count), -1, INT32_MAX};
  const auto fileSize = static_cast<std::size_t>(database.FileSize());
  for (const std::int32_t n : numbers) {
    if (database.ArticleEntry(n).size() > fileSize) Fail("article read past the file");
    if (database.ImageEntry(n).size() > fileSize) Fail("image read past the file");
    if (database.PostingArticles(n).size() > fileSize / 2) Fail("postings read past the file");
    // A byte count that is really 2^32 - n, as an unsigned difference would give it.
    const vellumar::EntryRange range = database.ReadEntryRange(database.positions().ArticleIndexOffset, n);
    const std::string wide =
        database.ReadBytes({.position = database.positions().ArticleDataOffset + range.start,
                            .size = std::int64_t{range.end} - range.start});
    if (wide.size() > fileSize) Fail("read past the file");
  }
}

constexpr std::uint64_t kLimit = 64u << 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string pages = vellumar::fuzz::SubFolder("pages");

  Database database(
      std::make_unique<vellumar::MemoryStream>(std::string(reinterpret_cast<const char*>(data), size)));
  // A small limit takes the same path as the reader's and keeps a decompression bomb from eating
  // the run's time.
  database.SetPageSizeLimit(kLimit);
  const vellumar::Header& h = database.header();
  const vellumar::BlockPositions& p = database.positions();
  ReadEntries(database, h.ArticleCount);
  ReadEntries(database, h.ImageCount);
  for (const auto& [table, count] :
       {std::pair{p.ArticleIndexOffset, h.ArticleCount}, std::pair{p.ImageIndexOffset, h.ImageCount},
        std::pair{p.PostingIndexOffset, h.KeywordCount}}) {
    if (database.ReadTable(table, count).size() * vellumar::kTableElementSize > size)
      Fail("table past the file");
  }
  if (database.TitlesBlock().size() + database.KeywordsBlock().size() > 2 * size) Fail("block past the file");

  for (const std::int32_t number : {0, 1, 2, static_cast<std::int32_t>(h.ArticleCount - 1u)}) {
    const std::string target = pages + std::to_string(number) + ".htm";
    const vellumar::ExtractResult result = database.ExtractArticle(number, target);
    if (result.bytes != static_cast<std::int64_t>(vellumar::test::ReadFileBytes(target).size()))
      Fail("the reported byte count differs from the page file");
    if (result.empty && result.bytes != 0) Fail("an empty entry decoded to bytes");
    if (static_cast<std::uint64_t>(result.bytes) > kLimit) Fail("page larger than the limit");
  }
  vellumar::ExtractStyleSheet(database, pages);
  vellumar::fuzz::EmptyFolder(pages);
  return 0;
}
