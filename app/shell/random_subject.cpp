#include <random>

#include "app/shell/platform.h"
#include "app/shell/reader.h"
#include "pages/page_names.h"
#include "pages/text_rules.h"

namespace vellumar {

std::int32_t PickRandomArticle(std::int32_t articleCount,
                               const std::function<std::int64_t(std::int64_t)>& draw) {
  // Entry 0 is the style sheet, so a usable count draws from 1 up; a count of 1 gives draw(0) = 0,
  // that is article 1. A damaged (negative) count keeps its sign and lands between it and 0.
  const std::int64_t count = articleCount;
  const std::int64_t n = count >= 1 ? 1 + draw(count - 1) : count + draw(1 - count);
  return static_cast<std::int32_t>(n);
}

std::string RandomPageName(std::int32_t articleCount, std::uint32_t seed) {
  std::mt19937 generator(seed);
  const auto draw = [&generator](std::int64_t below) -> std::int64_t {
    if (below <= 1) return 0;
    return std::uniform_int_distribution<std::int64_t>(0, below - 1)(generator);
  };
  return IntToStr(PickRandomArticle(articleCount, draw)) + std::string(kArticlePageSuffix);
}

void Reader::ShowRandomSubject() {
  // Reseeded on every click, as the toolbar always has.
  const auto count = static_cast<std::int32_t>(database_.header().ArticleCount);
  ShowArticle(context_, RandomPageName(count, RandomSeed()));
}

}  // namespace vellumar
