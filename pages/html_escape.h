#pragma once
// HTML escaping and percent-encoding, on their own so that producers of HTML outside page writing
// (the sample converter) use the same rules without depending on the page folder.
#include <string>
#include <string_view>

namespace vellumar {

// Escapes & < > " ' for use inside HTML text and attribute values; every other byte is kept.
std::string EscapeHtml(std::string_view text);

// Every byte outside the unreserved set (A-Z a-z 0-9 - . _ ~) and `keep` becomes %XX (upper case):
// how a text goes into an address.
std::string PercentEncode(std::string_view text, std::string_view keep = "");

}  // namespace vellumar
