/*
 * Recognises a full-text address: it splits at the first '?', refuses anything with a scheme, and
 * compares the file name in lower case. It then reads the query pairs; a later q or start replaces
 * an earlier one.
 */
#include "app/shell/fulltext_address.h"

#include <algorithm>
#include <string_view>

#include "pages/address_query.h"
#include "pages/text_rules.h"

namespace vellumar {

std::optional<FullTextRequest> ParseFullTextAddress(const std::string& path) {
  const auto question = path.find('?');
  if (question == std::string::npos) return std::nullopt;
  const std::string_view location = std::string_view(path).substr(0, question);
  // Only the page folder's own file: a web address never runs a local search.
  if (location.find("://") != std::string_view::npos) return std::nullopt;
  if (LowerCase(ExtractFileName(location)) != "fulltext.htm") return std::nullopt;

  std::optional<FullTextRequest> request;
  int start = 0;
  for (const auto& [key, value] : QueryPairs(std::string_view(path).substr(question + 1))) {
    if (key == "q") {
      request = FullTextRequest{FormDecode(value), 0};
    } else if (key == "start") {
      // Any non-digit makes start 0: "12x" gives 0. Clamping at each digit keeps the value in
      // range, so "99999999999" gives 1000000.
      start = 0;
      for (const char c : value) {
        if (c < '0' || c > '9') {
          start = 0;
          break;
        }
        start = std::min(kMaxFullTextStart, start * 10 + (c - '0'));
      }
    }
  }
  // Start is applied only once the loop ends, so it holds whichever side of q it stands.
  if (request) request->start = start;
  return request;
}

}  // namespace vellumar
