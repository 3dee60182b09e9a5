/*
 * Navigate throws before recording anything when refused; otherwise it records the path, runs the
 * observer, then raises any attached handler and keeps its cancel flag. ReadForms counts every
 * call, even one that throws.
 */
#include "tests/support/recording_browser.h"

#include <stdexcept>

namespace vellumar::test {

void RecordingBrowser::Navigate(const std::string& path) {
  if (refuseNavigate) throw std::runtime_error("navigation refused: " + path);
  navigations.push_back(path);
  if (onNavigate) onNavigate(path);
  if (beforeNavigate) {
    bool cancel = false;
    beforeNavigate(addressOf(path), cancel);
    cancelled.push_back(cancel);
  }
}

DocumentForms RecordingBrowser::ReadForms() {
  ++readFormsCalls;
  if (failReadForms) throw std::runtime_error("document cannot be read");
  return forms;
}

}  // namespace vellumar::test
