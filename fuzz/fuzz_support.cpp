/*
 * Helpers shared by the fuzz targets. One folder per process, with subfolders under it, lets a
 * target check where files land: it empties a folder between runs and lists it. A broken invariant
 * ends the run with an abort. Other helpers give fixture database bytes, filter LZMA properties
 * bytes, and read a database's entries, tables and blocks at hostile positions while checking that
 * no result is larger than the file. The folder listing and emptying pass an error_code, so a
 * missing folder gives nothing instead of throwing. SubFolder uses the throwing
 * create_directories.
 */
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "database/format.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"

namespace vellumar::fuzz {
namespace fs = std::filesystem;

const std::string& WorkFolder() {
  // A function-local static is made on the first call and lives until exit, so every caller and
  // every target run shares the one folder.
  static const test::TempDir folder;
  return folder.path();
}

std::string SubFolder(const std::string& name) {
  const std::string folder = WorkFolder() + name + "/";
  fs::create_directories(folder);
  return folder;
}

void EmptyFolder(const std::string& folder) {
  std::error_code ec;
  // With the error_code overloads, a missing folder leaves the loop empty and failed removals are
  // ignored instead of thrown.
  for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().string());
  // The names are sorted so that a comparison against an expected list, such as {"HTML"}, does not
  // depend on directory order.
  std::sort(names.begin(), names.end());
  return names;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
  // Aborting makes the fuzzer record the input as a crash.
  std::abort();
}

std::string TinyDatabaseBytes() {
  test::Fixture f = test::SmallEncyclopedia();
  // Both the article and the title of each index article go, leaving only the entries' own data.
  for (const std::int32_t index : {kTitleIndexArticle, kSubjectsIndexArticle}) {
    f.articles.erase(index);
    f.titles.erase(index);
  }
  return f.Bytes();
}

std::string SmallDatabaseBytes() { return test::SmallEncyclopedia().Bytes(); }

bool WideLiteralTable(std::string_view stream, unsigned maxBits) {
  if (stream.empty()) return false;
  const auto properties = static_cast<unsigned char>(stream[0]);
  // Past 224 pb is above 4 and the stream is refused before any table is made.
  return properties < 225 && properties % 9 + properties / 9 % 5 > maxBits;
}

namespace {

void ReadEntries(Database& database, std::uint32_t count) {
  // These are the first entries, the last valid number, one past the end, a negative number and
  // the largest int. With count 0, count - 1u wraps and the cast makes it -1.
  const std::int32_t numbers[] = {
      0, 1, 2, static_cast<std::int32_t>(count - 1u), static_cast<std::int32_t>(count), -1, INT32_MAX};
  const auto fileSize = static_cast<std::size_t>(database.FileSize());
  for (const std::int32_t n : numbers) {
    if (database.ArticleEntry(n).size() > fileSize) Fail("article read past the file");
    if (database.ImageEntry(n).size() > fileSize) Fail("image read past the file");
    // Postings are held to half the file size, so each one must be backed by at least two bytes of
    // file.
    if (database.PostingArticles(n).size() > fileSize / 2) Fail("postings read past the file");
    // A byte count that is really 2^32 - n, as an unsigned difference would give it.
    const EntryRange range = database.ReadEntryRange(database.positions().ArticleIndexOffset, n);
    const std::string wide =
        database.ReadBytes({.position = database.positions().ArticleDataOffset + range.start,
                            .size = std::int64_t{range.end} - range.start});
    // Whatever size the range gives, including a negative one from an end below its start, the
    // read must stay within the file.
    if (wide.size() > fileSize) Fail("read past the file");
  }
}

}  // namespace

void CheckEntriesAndTables(Database& database) {
  const Header& h = database.header();
  const BlockPositions& p = database.positions();
  const auto size = static_cast<std::size_t>(database.FileSize());
  ReadEntries(database, h.ArticleCount);
  // The same probes run with the image count, so both counts reach the article-range reads.
  ReadEntries(database, h.ImageCount);
  for (const auto& [table, count] :
       {std::pair{p.ArticleIndexOffset, h.ArticleCount}, std::pair{p.ImageIndexOffset, h.ImageCount},
        std::pair{p.PostingIndexOffset, h.KeywordCount}}) {
    // The number of elements read, times their size in the file, may not exceed the file.
    if (database.ReadTable(table, count).size() * kTableElementSize > size) Fail("table past the file");
  }
  if (database.TitlesBlock().size() + database.KeywordsBlock().size() > 2 * size) Fail("block past the file");
}

DocumentForms KeywordForm(const std::string& keyword) {
  DocumentForms document;
  // The count and the single form must agree: one form whose only field maps the search field name
  // to the keyword.
  document.formElementCount = 1;
  document.forms.push_back({{"search_keyword", keyword}});
  return document;
}

}  // namespace vellumar::fuzz
