/*
 * Builds the intact database from the small encyclopedia fixture. IntactContent, IntactBytes and
 * IntactArticle all start from IntactFixture, so they describe one and the same file. LayoutOf
 * parses any bytes with the reader's own Database, so damage can be aimed at the offsets the
 * reader derives.
 */
#include "tests/reliability/damaged_set.h"

#include <memory>

#include "database/database.h"
#include "tests/support/fixtures.h"

namespace vellumar::test {
namespace {

Fixture IntactFixture() {
  Fixture f = SmallEncyclopedia();
  f.articles.erase(2537);
  f.articles.erase(2670);
  f.titles.erase(2537);
  f.titles.erase(2670);
  f.images[3] = std::string("\x02\x00", 2);  // as a posting: article 2
  return f;
}

}  // namespace

DatabaseContent IntactContent() { return IntactFixture().Content(); }
std::string IntactBytes() { return BuildDatabase(IntactContent()); }

std::string IntactArticle(int n) {
  const Fixture f = IntactFixture();
  // at throws for any article the fixture dropped, such as 2537.
  return n == 0 ? f.styleSheet : f.articles.at(n);
}

Layout LayoutOf(const std::string& bytes) {
  // The offsets come from parsing the given bytes, not the intact file, so patched input yields
  // its own layout.
  const Database db(std::make_unique<MemoryStream>(bytes));
  const BlockPositions& p = db.positions();
  Layout l;
  l.titlesSize = db.header().TitlesSize;
  l.keywordsSize = db.header().KeywordsSize;
  l.postingsOffset = p.PostingsOffset;
  l.postingIndexOffset = p.PostingIndexOffset;
  l.articleIndexOffset = p.ArticleIndexOffset;
  l.imageIndexOffset = p.ImageIndexOffset;
  l.articleDataOffset = p.ArticleDataOffset;
  l.imageDataOffset = p.ImageDataOffset;
  l.fileSize = bytes.size();
  return l;
}

}  // namespace vellumar::test
