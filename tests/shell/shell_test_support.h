#pragma once
// A reader started on a fixture database in a fresh folder, with the recording browser's
// before-navigate event wired to the dispatcher so nested navigations happen as in the window.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/reader.h"
#include "tests/support/fixtures.h"
#include "tests/support/recording_browser.h"
#include "tests/support/recording_host.h"
#include "tests/support/scoped_state.h"
#include "tests/support/temp_dir.h"

namespace vellumar::test {

struct ReaderRig {
  TempDir dir;
  RecordingBrowser browser;
  RecordingHost host;
  Reader reader{browser, host};

  ReaderRig() {
    browser.beforeNavigate = [this](const std::string& url, bool& cancel) {
      reader.WebBeforeNavigate2(url, cancel);
    };
  }
  void WriteDatabase(const Fixture& fixture = SmallEncyclopedia()) {
    WriteFileBytes(dir / "Orrindex.orx", fixture.Bytes());
  }
  // Starts on the small encyclopedia and forgets the start-up's own navigations.
  void Start(const Fixture& fixture = SmallEncyclopedia()) {
    WriteDatabase(fixture);
    if (!reader.OpenDatabase(dir.path())) throw std::runtime_error("start-up failed");
    browser.navigations.clear();
    browser.cancelled.clear();
  }
  // Raises the event as the control would for `url`; returns the cancel flag.
  bool Event(const std::string& url) {
    bool cancel = false;
    reader.WebBeforeNavigate2(url, cancel);
    return cancel;
  }
};

}  // namespace vellumar::test
