/*
 * Toolbar walks the command table once and makes a GradientButton for each row that has a button.
 * It looks up the button's colours and picture by command id and places the button in DIP from its
 * edge. Left-edge buttons keep that place. Right-edge buttons are first set against the panel's
 * first width, then moved by each PlaceAtWidth call. Both methods work from the map from command
 * id to button.
 */
#include "app/wx/toolbar.h"

#include "app/wx/gradient_button.h"

namespace vellumar {

namespace {

// Sizes at 1x.
constexpr int kButtonTop = 2;
constexpr int kCommandButtonLeft = 2, kCommandButtonStep = 24;
constexpr int kWindowButtonRight = 20, kWindowButtonStep = 23;
constexpr int kFirstWidth = 592;  // the panel's width at the window's first size

// How a command's button looks: colours, caption and picture.
struct ButtonLook {
  const ButtonScheme& scheme;
  const char* caption;
  Picture picture;
};

ButtonLook LookOf(CommandId id) {
  switch (id) {
    case CommandId::Subjects:
      return {kNeoGrass, "", Picture::Subjects};
    case CommandId::Titles:
      return {kNeoGrass, "", Picture::Titles};
    case CommandId::SearchForm:
      return {kNeoGrass, "", Picture::Search};
    case CommandId::RandomSubject:
      return {kNeoGrass, "", Picture::Random};
    case CommandId::Back:
      return {kNeoGrass, "", Picture::Back};
    case CommandId::Forward:
      return {kNeoGrass, "", Picture::Forward};
    case CommandId::FindBox:
      return {kNeoGrass, "", Picture::Find};
    case CommandId::Minimize:
      return {kNeoSun, "_", Picture::None};
    case CommandId::Maximize:
      return {kNeoSky, "O", Picture::None};
    // Every other command with a button gets the rose scheme and an "x" caption.
    default:
      return {kNeoRose, "x", Picture::None};
  }
}

// How far a button's left edge stands from its edge of the panel, at 1x.
int FromEdge(const ToolbarButton& place) {
  // Left slot 3 gives 2 + 3 * 24 = 74 from the left edge. Right slot 1 gives 20 + 23 = 43, meaning
  // the button's left edge sits 43 pixels inside the panel's right edge.
  return place.edge == ToolbarButton::Edge::Left ? kCommandButtonLeft + place.slot * kCommandButtonStep
                                                 : kWindowButtonRight + place.slot * kWindowButtonStep;
}

}  // namespace

Toolbar::Toolbar(wxWindow* panel, const std::function<void(CommandId)>& run) : panel_(panel) {
  for (const Command& command : Commands()) {
    if (!command.button) continue;
    const ButtonLook look = LookOf(command.id);
    const ToolbarButton& place = *command.button;
    // At 1x, right slot 0 starts at 592 - 20 = 572.
    const int x = place.edge == ToolbarButton::Edge::Left ? FromEdge(place) : kFirstWidth - FromEdge(place);
    const wxPoint at = panel->FromDIP(wxPoint(x, kButtonTop));
    auto* button = new GradientButton(panel, at, look.scheme, look.caption, look.picture, HintOf(command));
    // Copies `run` and the id into the action, so a click still works after the constructor's
    // argument is gone.
    button->SetClickAction([run, id = command.id] { run(id); });
    buttons_[command.id] = button;
  }
}

void Toolbar::PlaceAtWidth(int width) {
  for (const auto& [id, button] : buttons_) {
    const ToolbarButton& place = *CommandOf(id).button;
    if (place.edge != ToolbarButton::Edge::Right) continue;
    // `width` is in screen pixels, so the DIP offsets are scaled before they are subtracted.
    button->Move(width - panel_->FromDIP(FromEdge(place)), panel_->FromDIP(kButtonTop));
  }
}

}  // namespace vellumar
