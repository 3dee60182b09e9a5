#include "app/wx/web_browser.h"

#include <wx/webview.h>

#include <stdexcept>

#include "app/shell/address.h"

namespace vellumar {

void WebBrowser::Navigate(const std::string& path) {
  view_.LoadURL(wxString::FromAscii(FileUrlFromPath(path).c_str()));
}

DocumentForms WebBrowser::ReadForms() {
  wxString output;
  if (!view_.RunScript(kReadFormsScript, &output)) {
    throw std::runtime_error("The document's forms could not be read");
  }
  const wxScopedCharBuffer utf8 = output.utf8_str();
  return ParseFormsReport(std::string(utf8.data(), utf8.length()));
}

}  // namespace vellumar
