#include "app/shell/fulltext_address.h"

#include <algorithm>
#include <string_view>

#include "app/shell/address.h"
#include "pages/text_rules.h"

namespace vellumar {

std::optional<FullTextRequest> ParseFullTextAddress(const std::string& path) {
  const auto question = path.find('?');
  if (question == std::string::npos) return std::nullopt;
  const std::string_view location = std::string_view(path).substr(0, question);
  // Only the page folder's own file: a web address never runs a local search.
  if (location.find("://") != std::string_view::npos) return std::nullopt;
  if (LowerCase(ExtractFileName(location)) != "fulltext.htm") return std::nullopt;

  std::string_view rest = std::string_view(path).substr(question + 1);
  const auto hash = rest.find('#');
  if (hash != std::string_view::npos) rest = rest.substr(0, hash);
  std::optional<FullTextRequest> request;
  int start = 0;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    const auto equals = pair.find('=');
    const std::string_view key = pair.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
    if (key == "q") {
      std::string plus(value);
      for (char& c : plus)
        if (c == '+') c = ' ';
      request = FullTextRequest{PercentDecode(plus), 0};
    } else if (key == "start") {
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
  if (request) request->start = start;
  return request;
}

}  // namespace vellumar
