#pragma once
// A stand-in for the embedded HTML view: records every Navigate request and, like the real control,
// raises the before-navigate event nested inside Navigate when a handler is attached.
#include <functional>
#include <string>
#include <vector>

#include "pages/browser.h"

namespace vellumar::test {

class RecordingBrowser : public BrowserControl {
 public:
  void Navigate(const std::string& path) override;
  DocumentForms ReadForms() override;

  // Attached handler, raised with the address `addressOf(path)` inside Navigate.
  BeforeNavigateHandler beforeNavigate;
  // How the control reports a local path: by default the path itself.
  std::function<std::string(const std::string&)> addressOf = [](const std::string& p) { return p; };
  // Observer run inside Navigate before the event (e.g. to capture state at that moment).
  std::function<void(const std::string&)> onNavigate;

  std::vector<std::string> navigations;  // every requested path, in order
  std::vector<bool> cancelled;           // the event's outcome for each, when a handler is attached
  DocumentForms forms;                   // what ReadForms reports
  bool failReadForms = false;            // ReadForms throws
  bool refuseNavigate = false;           // Navigate throws
  int readFormsCalls = 0;
};

}  // namespace vellumar::test
