#pragma once
#include <string>

#include "pages/article_page.h"

namespace vellumar {

// The help page's text, five lines joined by CR.
std::string HelpPageText();

// Writes PageFolder + "help.html" and shows it; on any failure shows "2670.htm" instead.
void ShowHelpPage(PageContext& context);

}  // namespace vellumar
