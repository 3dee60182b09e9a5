#pragma once
#include <string>

namespace vellumar::sample {

// The style sheet stored as article 0; every page of the sample links to it as "orrindex.css".
std::string StyleSheet();

}  // namespace vellumar::sample
