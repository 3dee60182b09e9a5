// The file path of a database of arbitrary bytes: written to disk and opened the way the reader
// opens it, the first and the last article extracted into page files and the style sheet decoded. Each
// reported byte count must match the page file; nothing may appear but the pages. Slower than
// database_fuzzer, which reads the same entries from memory and decodes them with both decoders:
// here only streams liblzma takes (lc + lp up to 4) are decoded, as the wide decoder's table set-up
// would cost more than the file work this target is for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/database.h"
#include "fuzz/fuzz_support.h"
#include "pages/page_folder.h"
#include "pages/page_names.h"

namespace {

using vellumar::fuzz::Fail;

constexpr std::uint64_t kLimit = 16u << 10;
constexpr unsigned kLiblzmaLiteralBits = 4;

bool Decoded(vellumar::Database& database, std::int32_t number) {
  return !vellumar::fuzz::WideLiteralTable(database.ArticleEntry(number), kLiblzmaLiteralBits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string root = vellumar::fuzz::SubFolder("file");
  static const std::string pages = vellumar::fuzz::SubFolder("file/HTML");
  static const std::string file = root + "Orrindex.orx";

  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  vellumar::Database database;
  database.SetPageSizeLimit(kLimit);
  database.Open(file);
  if (database.FileSize() != static_cast<std::int64_t>(size)) Fail("file size misread");
  // Article 0 is the style sheet; ExtractStyleSheet writes it below.
  std::vector<std::string> expected;
  const std::uint32_t count = database.header().ArticleCount;
  for (const std::int32_t number : {1, static_cast<std::int32_t>(count - 1u)}) {
    if (!Decoded(database, number)) continue;
    const std::string name = std::to_string(number) + ".htm";
    const vellumar::ExtractResult result = database.ExtractArticle(number, pages + name);
    if (static_cast<std::uintmax_t>(result.bytes) != std::filesystem::file_size(pages + name))
      Fail("the reported byte count differs from the page file");
    if (static_cast<std::uint64_t>(result.bytes) > kLimit) Fail("page larger than the limit");
    expected.push_back(name);
  }
  if (Decoded(database, 0)) {
    if (!vellumar::ExtractStyleSheet(database, pages)) Fail("style sheet not written");
    expected.push_back(std::string(vellumar::kStyleSheetName));
  }
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  if (vellumar::fuzz::FolderEntries(pages) != expected) Fail("unexpected files in the page folder");
  if (vellumar::fuzz::FolderEntries(root) != std::vector<std::string>{"HTML", "Orrindex.orx"})
    Fail("file written beside the page folder");
  vellumar::fuzz::EmptyFolder(pages);
  return 0;
}
