#pragma once
#include <string>
#include <string_view>

namespace vellumar::import {

// The style sheet stored as article 0; every page of a built collection links to it as "orrindex.css".
// `heading` is the comment on its first line, saying whose pages these are.
std::string StyleSheet(std::string_view heading);

}  // namespace vellumar::import
