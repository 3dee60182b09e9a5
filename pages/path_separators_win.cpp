#include "pages/text_rules.h"

namespace vellumar {

// Windows takes either slash between folders, and the colon ends a drive name (C:name).
bool IsPathDelimiter(char c) { return c == '/' || c == '\\' || c == ':'; }

}  // namespace vellumar
