#pragma once
// Small pieces every benchmark program needs: a self-removing folder and a browser control that
// shows nothing.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "pages/browser.h"

namespace vellumar::bench {

// A fresh folder under the system's temporary folder, removed with its content at the end.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellumar-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  // Ends in '/'.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Page production asks the display to navigate; the benchmarks measure the work before that.
class NullBrowser final : public BrowserControl {
 public:
  void Navigate(const std::string&) override {}
  DocumentForms ReadForms() override { return {}; }
};

}  // namespace vellumar::bench
