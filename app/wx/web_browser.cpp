#include "app/wx/web_browser.h"

#include <wx/webview.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "app/shell/address.h"
#include "app/shell/display_limit.h"
#include "app/wx/web_view_ops.h"

namespace vellumar {

namespace {

constexpr const char* kEditableFocusScript =
    "(function(){var e=document.activeElement;if(!e)return 'no';"
    "if(e.isContentEditable||e.tagName=='TEXTAREA')return 'yes';"
    "if(e.tagName!='INPUT')return 'no';"
    "var t=(e.type||'text').toLowerCase();"
    "return ['text','search','url','email','password','number','tel'].indexOf(t)>=0?'yes':'no';})()";

}  // namespace

void WebBrowser::Navigate(const std::string& path) {
  // A page past the display limit is not handed to the engine: a notice beside it is shown instead.
  const std::string url = FileUrlFromPath(PageToDisplay(path));
  web_view_ops::ExpectNavigation(view_.GetNativeBackend(), url);
  view_.LoadURL(wxString::FromAscii(url.c_str()));
}

DocumentForms WebBrowser::ReadForms() {
  const std::optional<std::string> report = runScript_(kReadFormsScript);
  if (!report) throw std::runtime_error("The document's forms could not be read");
  return ParseFormsReport(*report);
}

std::string WebBrowser::RunScriptText(const char* script) {
  wxString output;
  if (!view_.RunScript(script, &output)) throw std::runtime_error("The shown page could not be asked");
  const wxScopedCharBuffer utf8 = output.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

double WebBrowser::ScrollPosition() {
  // Whole pixels: the number's text then reads the same under every locale.
  const std::string text = RunScriptText("String(Math.round(window.scrollY))");
  char* end = nullptr;
  const long y = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') throw std::runtime_error("The shown page could not be asked");
  return static_cast<double>(y);
}

void WebBrowser::ScrollTo(double y) {
  RunScriptText(("window.scrollTo(0," + std::to_string(std::lround(y)) + ");'ok'").c_str());
}

bool WebBrowser::EditableHasFocus() { return RunScriptText(kEditableFocusScript) == "yes"; }

}  // namespace vellumar
