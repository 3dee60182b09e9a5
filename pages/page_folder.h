#pragma once
#include <string>

namespace vellumar {

// Full clean-up (Full = true): deletes every file but "orrindex.css".
// Light clean-up (Full = false): also keeps "help.html" and "search.html".
// Names are compared byte for byte; sub-folders, read-only and locked files stay; failures are
// ignored and a folder that cannot be listed is left alone.
void ClearPageFolder(const std::string& PageFolder, bool Full);

}  // namespace vellumar
