/*
 * Decides where an address may go by its scheme alone. AddressScheme extracts the scheme and
 * lower-cases it, and both policies compare the result with short fixed lists.
 */
#include "app/shell/address_policy.h"

namespace vellumar {

namespace {

bool IsSchemeChar(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return letter;
  return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::string AddressScheme(std::string_view url) {
  const std::size_t colon = url.find(':');
  // The scheme must start with a letter and go on with letters, digits, '+', '-' or '.'. Any other
  // character before the colon, or a colon at the start, gives "".
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = url[i];
    if (!IsSchemeChar(c, i == 0)) return {};
    scheme += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return scheme;
}

bool MayHandToDesktop(std::string_view url) {
  const std::string scheme = AddressScheme(url);
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool MayNavigateInView(std::string_view url, NavigationCause cause) {
  const std::string scheme = AddressScheme(url);
  if (scheme == "file") return true;
  // The colon of "about" is at index 5, so substr(6) is the rest of the address. Only an exact
  // "blank" passes: "about:Blank" is refused.
  if (scheme == "about") return url.substr(6) == "blank";
  if (scheme == "http" || scheme == "https") return cause != NavigationCause::Other;
  return false;
}

}  // namespace vellumar
