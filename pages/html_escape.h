#pragma once
// HTML escaping, on its own so that producers of HTML outside page writing (the sample converter)
// use the same rule without depending on the page folder.
#include <string>
#include <string_view>

namespace vellumar {

// Escapes & < > " ' for use inside HTML text and attribute values; every other byte is kept.
std::string EscapeHtml(std::string_view text);

}  // namespace vellumar
