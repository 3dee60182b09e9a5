/*
 * Converts between article or image numbers and their page file names, and builds the full-text
 * results address.
 */
#include "pages/page_names.h"

#include "pages/html_escape.h"
#include "pages/text_rules.h"

namespace vellumar {

std::int32_t ArticleNumberOfPage(std::string_view pageName) {
  // Keeps all but the last four characters: a 7-character name keeps its first 3.
  return StrToInt(Copy(pageName, 1, static_cast<int>(pageName.size()) - 4));
}

std::string ArticlePageName(std::int32_t article) {
  return IntToStr(article) + std::string(kArticlePageSuffix);
}

std::string ImageFileName(std::int32_t image) {
  return IntToStr(static_cast<std::uint32_t>(image)) + std::string(kImageFileSuffix);
}

std::string FullTextAddress(std::string_view query, std::uint32_t start) {
  return std::string(kFullTextPageName) + "?q=" + PercentEncode(query) + "&start=" + std::to_string(start);
}

}  // namespace vellumar
