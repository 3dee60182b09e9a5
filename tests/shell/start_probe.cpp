// Starts a reader beside this executable (or on the database named by its argument), as the window does, and
// prints what happened, so a test can copy it elsewhere and run it from another working directory.
#include <cstdio>
#include <string>

#include "app/shell/reader.h"

namespace {

class PrintingBrowser : public vellumar::BrowserControl {
 public:
  void Navigate(const std::string& path) override { std::printf("navigate %s\n", path.c_str()); }
  vellumar::DocumentForms ReadForms() override { return {}; }
};

class PrintingHost : public vellumar::ShellHost {
 public:
  void ShowErrorMessage(const std::string& message) override { std::printf("message %s\n", message.c_str()); }
  void RequestQuit() override { std::printf("quit\n"); }
};

}  // namespace

// With an argument, starts on that database as the window does with a file on its command line.
int main(int argc, char** argv) {
  PrintingBrowser browser;
  PrintingHost host;
  vellumar::Reader reader(browser, host);
  const bool started = argc > 1 ? reader.OpenGivenDatabase(argv[1]) : reader.OpenDatabase();
  std::printf("started %d\ndatabase %s\npages %s\n", started ? 1 : 0, reader.DatabasePath().c_str(),
              reader.PageFolder().c_str());
  return 0;
}
