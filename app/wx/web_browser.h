#pragma once
// The browser control over wxWebView: navigation to local files and reading of the shown
// document's forms.
#include <string>

#include "pages/browser.h"

class wxWebView;

namespace vellumar {

class WebBrowser : public BrowserControl {
 public:
  explicit WebBrowser(wxWebView& view) : view_(view) {}

  // Loads the file URL of `path`; the before-navigate event follows from the event loop.
  void Navigate(const std::string& path) override;
  // Runs a script in the shown document; throws std::runtime_error when it cannot run.
  DocumentForms ReadForms() override;

 private:
  wxWebView& view_;
};

}  // namespace vellumar
