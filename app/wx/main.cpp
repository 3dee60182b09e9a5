// Program entry: the application object creates the main window and runs the message loop.
#include <wx/app.h>

#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/shell/memory_command.h"
#include "app/wx/error_box.h"
#include "app/wx/main_window.h"
#include "store/store_platform.h"

namespace vellumar {

class VellumarApp : public wxApp {
 public:
  bool OnInit() override {
    SetAppName("vellumar");
    SetAppDisplayName("Vellumar");
    // A database file given on the command line (the file manager's double-click) opens instead of
    // the one beside the program.
    const std::string file = argc > 1 ? std::string(argv[1].fn_str()) : std::string();
    auto* form = new TForm_Main(file);  // a top-level window: wx owns and deletes it
    form->Show();
    form->AfterShow();
    return true;
  }

  // Last resort for a failure that leaves an event handler: the error box, then carry on.
  bool OnExceptionInMainLoop() override {
    ShowFailureBox(std::current_exception());
    return true;
  }

  void OnUnhandledException() override { ShowFailureBox(std::current_exception()); }
};

}  // namespace vellumar

wxIMPLEMENT_APP_NO_MAIN(vellumar::VellumarApp);

int main(int argc, char** argv) {
  // Moving the bookmarks and history needs no window, nor a display.
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  if (const auto status =
          vellumar::RunMemoryCommand(arguments, vellumar::StoreFolder(), std::cout, std::cerr))
    return *status;
  return wxEntry(argc, argv);
}
