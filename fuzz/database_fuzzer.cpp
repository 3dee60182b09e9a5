// A database file of arbitrary bytes, opened from memory: the entries of the three tables (article,
// image, posting) at the ends and just past them, the two blocks and the whole tables, and the
// first articles extracted into memory. Reads may come up short; none may crash or allocate more
// than the file backs, and an extraction must report exactly what it wrote. The file path (the
// file stream, page files, the style sheet) is database_file_fuzzer's.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "database/database.h"
#include "database/stream.h"
#include "fuzz/fuzz_support.h"

namespace {

using vellumar::fuzz::Fail;

constexpr std::uint64_t kLimit = 16u << 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vellumar::Database database(
      std::make_unique<vellumar::MemoryStream>(std::string(reinterpret_cast<const char*>(data), size)));
  // A small limit takes the same path as the reader's and keeps a decompression bomb from eating
  // the run's time.
  database.SetPageSizeLimit(kLimit);
  vellumar::fuzz::CheckEntriesAndTables(database);

  const std::uint32_t count = database.header().ArticleCount;
  for (const std::int32_t number : {0, 1, 2, static_cast<std::int32_t>(count - 1u)}) {
    if (vellumar::fuzz::WideLiteralTable(database.ArticleEntry(number))) continue;
    vellumar::MemoryStream page;
    const vellumar::ExtractResult result = database.ExtractArticle(number, page);
    if (result.bytes != page.Size()) Fail("the reported byte count differs from the page");
    if (result.empty && result.bytes != 0) Fail("an empty entry decoded to bytes");
    if (static_cast<std::uint64_t>(result.bytes) > kLimit) Fail("page larger than the limit");
  }
  return 0;
}
