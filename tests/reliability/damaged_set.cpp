#include "tests/reliability/damaged_set.h"

#include "tests/support/fixtures.h"

namespace vellumar::test {
namespace {

constexpr std::uint32_t kHeader = 220;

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
  return n == 0 ? f.styleSheet : f.articles.at(n);
}

Layout LayoutOf(const std::string& bytes) {
  Layout l;
  const std::uint32_t keywordCount = GetU32(bytes, kHeader), articleCount = GetU32(bytes, kHeader + 4),
                      imageCount = GetU32(bytes, kHeader + 8), postingsSize = GetU32(bytes, kHeader + 12),
                      articleDataSize = GetU32(bytes, kHeader + 16);
  l.titlesSize = GetU32(bytes, kHeader + 24);
  l.keywordsSize = GetU32(bytes, kHeader + 28);
  l.postingsOffset = 252 + l.titlesSize + l.keywordsSize;
  l.postingIndexOffset = l.postingsOffset + postingsSize;
  l.articleIndexOffset = l.postingIndexOffset + 4 * (keywordCount + 1);
  l.imageIndexOffset = l.articleIndexOffset + 4 * (articleCount + 1);
  l.articleDataOffset = l.imageIndexOffset + 4 * (imageCount + 1);
  l.imageDataOffset = l.articleDataOffset + articleDataSize;
  l.fileSize = bytes.size();
  return l;
}

std::uint32_t Layout::ArticleStart(int n, const std::string& bytes) const {
  return articleDataOffset + GetU32(bytes, articleIndexOffset + 4 * static_cast<std::uint32_t>(n));
}
std::uint32_t Layout::ArticleEnd(int n, const std::string& bytes) const {
  return articleDataOffset + GetU32(bytes, articleIndexOffset + 4 * static_cast<std::uint32_t>(n) + 4);
}

}  // namespace vellumar::test
