#pragma once
// The page view: its creation and hardening, and the browser control over it (navigation to local
// files, reading the shown document's forms, its scroll position).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/shell/history.h"
#include "app/wx/web_view_ops.h"
#include "pages/browser.h"

class wxWebView;
class wxWindow;

namespace vellumar {

// The page view, made and hardened before it shows anything: website data kept in memory only, no
// compositing, the reader's token in the user agent, page scripts off, every navigation asked of
// `guard`, remote loads blocked, and on a `dark` desktop dark pages (and their ground shown before
// the first paint). `remoteBlock` keeps the blocking rules for the view's life; it is null, and a
// line on standard error says so, when they could not be set up.
struct PageView {
  wxWebView* view = nullptr;  // a child of the parent window, which owns it
  std::unique_ptr<web_view_ops::RemoteLoadBlock> remoteBlock;
};
PageView CreatePageView(wxWindow* parent, bool dark, web_view_ops::NavigationGuard guard);

class WebBrowser : public BrowserControl, public PageScroll {
 public:
  // Runs a script in the shown document, out of reach of the page's own scripts, and returns its
  // result as text; nullopt when it failed or took too long.
  using ScriptRunner = std::function<std::optional<std::string>(const std::string& script)>;

  WebBrowser(wxWebView& view, ScriptRunner runScript) : view_(view), runScript_(std::move(runScript)) {}

  // Loads the file URL of `path`; the before-navigate event follows from the event loop.
  void Navigate(const std::string& path) override;
  // Runs the form-reading script; throws std::runtime_error when it fails or takes too long.
  DocumentForms ReadForms() override;

  // PageScroll, through scripts in the shown document; both throw std::runtime_error when the
  // script cannot run.
  double ScrollPosition() override;
  void ScrollTo(double y) override;

 private:
  std::string RunScriptText(const char* script);

  wxWebView& view_;
  ScriptRunner runScript_;
};

}  // namespace vellumar
