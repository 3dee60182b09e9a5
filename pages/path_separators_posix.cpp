#include "pages/text_rules.h"

namespace vellumar {

// Pages and links may carry either separator; POSIX has no drive colon.
bool IsPathDelimiter(char c) { return c == '/' || c == '\\'; }

}  // namespace vellumar
