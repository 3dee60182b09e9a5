#pragma once
// The browser control over wxWebView: navigation to local files and reading of the shown
// document's forms.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/shell/history.h"
#include "pages/browser.h"

class wxWebView;

namespace vellumar {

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

  // True when the shown document's focus is in a field that takes typing (so Backspace is its).
  bool EditableHasFocus();

 private:
  std::string RunScriptText(const char* script);

  wxWebView& view_;
  ScriptRunner runScript_;
};

}  // namespace vellumar
