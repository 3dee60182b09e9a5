#include "search/unlisted_keyword_page.h"

#include "pages/html_escape.h"
#include "pages/text_rules.h"
#include "search/search_page.h"

namespace vellumar {

namespace {

bool IsUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string FullTextAddress(std::string_view query, int start) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string address = "fulltext.htm?q=";
  for (const char c : query) {
    if (IsUnreserved(c)) {
      address += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      address += '%';
      address += kHex[byte >> 4];
      address += kHex[byte & 0xF];
    }
  }
  address += "&start=" + std::to_string(start);
  return address;
}

std::string FullTextLinkHtml(std::string_view query) {
  // The quotes are UTF-8, as every generated page declares.
  return "<a href=\"" + EscapeHtml(FullTextAddress(query, 0)) + "\">Search all articles for \xE2\x80\x9C" +
         EscapeHtml(query) + "\xE2\x80\x9D</a>";
}

std::string UnlistedKeywordPageText(std::string_view typed) {
  const std::string keyword = LowerCase(std::string(typed));
  std::string hitText = NoResultsText(EscapeHtml(keyword));
  if (typed.find_first_not_of(" \t\r\n") != std::string_view::npos)
    hitText += "<br><br>" + FullTextLinkHtml(typed);
  return ResultsPageText(keyword, hitText);
}

}  // namespace vellumar
