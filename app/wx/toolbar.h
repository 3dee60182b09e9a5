#pragma once
// The top panel's buttons, one for each row of the command table that has one: its colours, caption
// or picture, hint and place. The command buttons stand from the panel's left edge, the window
// buttons from its right edge.
#include <functional>
#include <map>

#include "app/shell/commands.h"

class wxWindow;

namespace vellumar {

class GradientButton;

class Toolbar {
 public:
  // Creates the buttons on `panel` (which owns them); a click runs `run` with the button's command.
  Toolbar(wxWindow* panel, const std::function<void(CommandId)>& run);

  GradientButton& Button(CommandId id) const { return *buttons_.at(id); }
  // Keeps the window buttons at the right edge of a panel `width` pixels wide.
  void PlaceAtWidth(int width);

 private:
  wxWindow* panel_;
  std::map<CommandId, GradientButton*> buttons_;
};

}  // namespace vellumar
