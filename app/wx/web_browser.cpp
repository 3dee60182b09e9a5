#include "app/wx/web_browser.h"

#include <wx/webview.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "app/shell/address.h"
#include "app/shell/display_limit.h"
#include "app/wx/colours.h"
#include "app/wx/trace.h"
#include "app/wx/view_ops.h"
#include "app/wx/web_view_ops.h"
#include "app/wx/window_ops.h"

namespace vellumar {

namespace {

// The engine compiles the offline rules quickly; the first page waits for them this long at most.
constexpr std::chrono::milliseconds kRulesLimit{5000};

}  // namespace

PageView CreatePageView(wxWindow* parent, bool dark, web_view_ops::NavigationGuard guard) {
  // Before the view exists: a database page may not leave anything behind in the user's home, and
  // pages are drawn without a compositor.
  web_view_ops::KeepWebsiteDataInMemory();
  web_view_ops::PaintWithoutCompositing();
  web_view_ops::RefuseUnrequestedNavigations([](const std::string& url) { trace::RefusedNavigation(url); });
  PageView page;
  page.view = wxWebView::New(parent, wxID_ANY);
  void* native = page.view->GetNativeBackend();
  window_ops::AppendUserAgentToken(native, "Vellumar");
  web_view_ops::DisablePageScripts(native);
  web_view_ops::GuardNavigations(native, std::move(guard));
  web_view_ops::RefusePageDrops(native);
  page.remoteBlock = web_view_ops::BlockRemoteSubresources(native, kRulesLimit);
  if (!page.remoteBlock) std::fprintf(stderr, "vellumar: remote loads could not be blocked\n");
  if (trace::On() && !web_view_ops::IsEphemeral(native)) trace::WebsiteDataNotEphemeral();
  if (dark) view_ops::ShowPagesDark(native);
  // Until the engine's process has started and painted, the place of the page shows the ground the
  // page will have, not the window's grey.
  page.view->SetBackgroundColour(dark ? Rgb(view_ops::kDarkPageGround) : *wxWHITE);
  return page;
}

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

}  // namespace vellumar
