/*
 * Draws a small borderless button and drives its look from mouse events. Enter, leave, press,
 * release and lost capture each go through SetState, which repaints only when the state really
 * changes. A press captures the mouse, so the release is heard even off the button. The release
 * then picks hover or normal by whether the pointer is still inside, and runs the click action
 * only in that case. Dimming blocks entering and pressing and forces the normal colours.
 */
#include "app/wx/gradient_button.h"

#include <wx/dcclient.h>

#include <utility>

#include "app/wx/gradient.h"

namespace vellumar {

GradientButton::GradientButton(wxWindow* parent, const wxPoint& position, const ButtonScheme& scheme,
                               const wxString& caption, Picture picture, const wxString& hint)
    : wxWindow(parent, wxID_ANY, position, parent->FromDIP(wxSize(22, 22)),
               wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
      scheme_(scheme),
      caption_(caption),
      picture_(picture) {
  // OnPaint fills the whole client area with the gradient, so the system's own background erase is
  // not needed.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(SansSerifFont(11));
  if (!hint.empty()) SetToolTip(hint);
  Bind(wxEVT_PAINT, &GradientButton::OnPaint, this);
  Bind(wxEVT_ENTER_WINDOW, &GradientButton::OnEnter, this);
  Bind(wxEVT_LEAVE_WINDOW, &GradientButton::OnLeave, this);
  Bind(wxEVT_LEFT_DOWN, &GradientButton::OnLeftDown, this);
  Bind(wxEVT_LEFT_DCLICK, &GradientButton::OnLeftDown, this);  // a quick second click is a click too
  Bind(wxEVT_LEFT_UP, &GradientButton::OnLeftUp, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &GradientButton::OnCaptureLost, this);
}

void GradientButton::SetState(State state) {
  if (state_ == state) return;
  state_ = state;
  Refresh(false);
}

void GradientButton::SetDimmed(bool dimmed) {
  if (dimmed_ == dimmed) return;
  dimmed_ = dimmed;
  // Without this, a button dimmed while held down would keep the capture, and the later release
  // would still run the action.
  if (dimmed_ && HasCapture()) ReleaseMouse();
  state_ = State::Normal;
  Refresh(false);
}

void GradientButton::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const ButtonColours& colours = state_ == State::Pressed ? scheme_.pressed
                                 : state_ == State::Hover ? scheme_.hover
                                                          : scheme_.normal;
  const wxSize size = GetClientSize();
  FillVerticalGradient(dc, wxRect(size), Rgb(colours.face), Rgb(colours.gradient));
  const wxColour border = Rgb(colours.border), light = Rgb(colours.light), dark = Rgb(colours.dark);
  FillBox(dc, 0, 0, size.x, 1, border);
  FillBox(dc, 0, size.y - 1, size.x, 1, border);
  FillBox(dc, 0, 0, 1, size.y, border);
  FillBox(dc, size.x - 1, 0, 1, size.y, border);
  // Inner edge, one pixel inside the frame.
  FillBox(dc, 1, 1, size.x - 2, 1, light);
  FillBox(dc, 1, 1, 1, size.y - 2, light);
  FillBox(dc, 1, size.y - 2, size.x - 2, 1, dark);
  FillBox(dc, size.x - 2, 1, 1, size.y - 2, dark);

  // A pressed button draws its caption and picture one pixel right and down. The rectangle keeps
  // the full size, so centring is unchanged apart from the shift: on a 22-pixel button a 10-pixel
  // caption starts at x 6, or at x 7 while pressed.
  const int shift = state_ == State::Pressed ? 1 : 0;
  const wxRect content(shift, shift, size.x, size.y);
  if (!caption_.empty()) {
    dc.SetFont(GetFont());
    dc.SetTextForeground(*wxBLACK);
    const wxSize text = dc.GetTextExtent(caption_);
    dc.DrawText(caption_, content.x + (size.x - text.x) / 2, content.y + (size.y - text.y) / 2);
  }
  DrawPicture(dc, picture_, content, dimmed_);
}

void GradientButton::OnEnter(wxMouseEvent&) {
  if (dimmed_) return;
  // A button pressed, left and re-entered with the button still held has the capture, so it shows
  // pressed again rather than hover.
  SetState(HasCapture() ? State::Pressed : State::Hover);
}

void GradientButton::OnLeave(wxMouseEvent&) { SetState(State::Normal); }

void GradientButton::OnLeftDown(wxMouseEvent&) {
  if (dimmed_) return;
  if (!HasCapture()) CaptureMouse();
  SetState(State::Pressed);
}

void GradientButton::OnLeftUp(wxMouseEvent& event) {
  // Only a press that began on this button holds the capture, so a release that started elsewhere
  // does nothing.
  if (!HasCapture()) return;
  ReleaseMouse();
  // The position is in client coordinates. A release at (30, 5) on a 22-by-22 button falls
  // outside, so the button goes back to normal and no action runs.
  const bool over = wxRect(GetClientSize()).Contains(event.GetPosition());
  SetState(over ? State::Hover : State::Normal);
  // Last: the action may close the window or raise a failure for the application's error box.
  if (over && action_) action_();
}

void GradientButton::OnCaptureLost(wxMouseCaptureLostEvent&) { SetState(State::Normal); }

}  // namespace vellumar
