/*
 * Decodes percent-escapes and splits local addresses and queries. PercentDecode and FormDecode
 * share Decode and differ only in whether '+' becomes a space. QueryPairs and SplitLocalAddress
 * return views into their argument, so that text must outlive their results.
 */
#include "pages/address_query.h"

#include <algorithm>

namespace vellumar {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Decode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' decodes only with two characters after it that are both hex: "%4" at the end, or
    // "%G1", copies the '%' as it is and reads the following characters one by one.
    const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low >= 0) {
      // A decoded byte is not looked at again, so "%2B" stays '+' even in FormDecode.
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += plusIsSpace && text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

}  // namespace

std::string PercentDecode(std::string_view text) { return Decode(text, false); }

std::string FormDecode(std::string_view text) { return Decode(text, true); }

std::vector<QueryPair> QueryPairs(std::string_view query) {
  std::vector<QueryPair> pairs;
  // Everything from the first '#' on is dropped. A trailing '&' adds no empty pair, but "a&&b"
  // yields an empty pair between a and b.
  std::string_view rest = query.substr(0, query.find('#'));
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    const auto equals = pair.find('=');
    pairs.push_back({pair.substr(0, equals),
                     equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1)});
  }
  return pairs;
}

std::optional<LocalAddress> SplitLocalAddress(std::string_view address) {
  const auto question = address.find('?');
  const std::string_view location = address.substr(0, question);
  if (location.find("://") != std::string_view::npos) return std::nullopt;
  const auto slash = location.find_last_of("/\\");
  return LocalAddress{slash == std::string_view::npos ? location : location.substr(slash + 1),
                      question == std::string_view::npos ? std::string_view() : address.substr(question + 1)};
}

bool IsPageName(std::string_view name, std::string_view pageName) {
  // Lengths are compared first, so std::equal never reads past pageName. Only A-Z fold, so other
  // bytes must match exactly.
  return name.size() == pageName.size() &&
         std::equal(name.begin(), name.end(), pageName.begin(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace vellumar
