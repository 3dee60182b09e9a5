#pragma once
// The browser control over wxWebView: navigation to local files and reading of the shown
// document's forms.
#include <string>

#include "app/shell/history.h"
#include "pages/browser.h"

class wxWebView;

namespace vellumar {

class WebBrowser : public BrowserControl, public PageScroll {
 public:
  explicit WebBrowser(wxWebView& view) : view_(view) {}

  // Loads the file URL of `path`; the before-navigate event follows from the event loop.
  void Navigate(const std::string& path) override;
  // Runs a script in the shown document; throws std::runtime_error when it cannot run.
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
};

}  // namespace vellumar
