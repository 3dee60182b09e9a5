#pragma once
#include <string>

#include "pages/article_page.h"

namespace vellumar {

// The help page's text, five lines joined by CR.
std::string HelpPageText();

// Writes PageFolder + kHelpPageName and shows it; on any failure shows the subjects index instead.
void ShowHelpPage(PageContext& context);

}  // namespace vellumar
