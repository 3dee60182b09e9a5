#include "pages/page_names.h"

#include "pages/text_rules.h"

namespace vellumar {

std::int32_t ArticleNumberOfPage(std::string_view pageName) {
  return StrToInt(Copy(pageName, 1, static_cast<int>(pageName.size()) - 4));
}

std::string ImageFileName(std::int32_t image) {
  return IntToStr(static_cast<std::uint32_t>(image)) + std::string(kImageFileSuffix);
}

}  // namespace vellumar
