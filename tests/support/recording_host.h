#pragma once
// The stand-in for the window's part of the shell: it writes down the messages the reader shows and
// counts its requests to end the program.
#include <string>
#include <vector>

#include "app/shell/reader.h"

namespace vellumar::test {

class RecordingHost : public ShellHost {
 public:
  void ShowErrorMessage(const std::string& message) override { messages.push_back(message); }
  void RequestQuit() override { ++quitRequests; }

  std::vector<std::string> messages;
  int quitRequests = 0;
};

}  // namespace vellumar::test
