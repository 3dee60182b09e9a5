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

// "file://" + `path` with every byte outside the unreserved set and '/' percent-encoded.
std::string FileUrlFromPath(const std::string& path);

// Parses what the form-reading script returns: the number of FORM elements on the first line, then
// one line per form of '&'-separated name=value pairs, both percent-encoded (UTF-8).
DocumentForms ParseFormsReport(const std::string& report);

}  // namespace vellumar
