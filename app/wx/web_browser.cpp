#include "app/wx/web_browser.h"

#include <wx/webview.h>

#include <stdexcept>

#include "app/shell/address.h"

namespace vellumar {

void WebBrowser::Navigate(const std::string& path) {
  view_.LoadURL(wxString::FromAscii(FileUrlFromPath(path).c_str()));
}

DocumentForms WebBrowser::ReadForms() {
  const std::optional<std::string> report = runScript_(kReadFormsScript);
  if (!report) throw std::runtime_error("The document's forms could not be read");
  return ParseFormsReport(*report);
}

}  // namespace vellumar
