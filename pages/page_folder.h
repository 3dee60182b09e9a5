#pragma once
#include <string>

#include "database/database.h"

namespace vellumar {

// Full clean-up (Full = true): deletes every file but the style sheet (kStyleSheetName).
// Light clean-up (Full = false): also keeps the help page and the search page.
// Names are compared byte for byte; sub-folders, read-only and locked files stay; failures are
// ignored and a folder that cannot be listed is left alone.
void ClearPageFolder(const std::string& PageFolder, bool Full);

// Decodes entry 0 into PageFolder + kStyleSheetName unless that file exists. Swallows every failure;
// returns false when one occurred.
bool ExtractStyleSheet(Database& database, const std::string& PageFolder);

}  // namespace vellumar
