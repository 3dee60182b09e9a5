#pragma once
// HTML escaping and percent-encoding, on their own so that producers of HTML outside page writing
// (the sample converter) use the same rules without depending on the page folder.
#include <string>
#include <string_view>

namespace vellumar {

// Escapes & < > " ' for use inside HTML text and attribute values; every other byte is kept.
std::string EscapeHtml(std::string_view text);

// For the pages the program adds (full-text results and the like; the specified pages keep their
// own rules): `text` as HTML text, escaped as EscapeHtml does, with the control bytes dropped that a
// page must not carry (a NUL ends a written page): the C0 controls and DEL go, tab, CR and LF become
// spaces.
std::string EscapeText(std::string_view text);

// `html`, markup kept, with the same control bytes dropped or made spaces: for HTML the program built
// itself from outside text (a snippet).
std::string WithoutControlBytes(std::string_view html);

// Every byte outside the unreserved set (A-Z a-z 0-9 - . _ ~) and `keep` becomes %XX (upper case):
// how a text goes into an address.
std::string PercentEncode(std::string_view text, std::string_view keep = "");

}  // namespace vellumar
