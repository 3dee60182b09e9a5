#pragma once
// A flat button painted with a vertical gradient, a frame and an inner edge, in one of three
// colour sets: normal, hover (mouse over it) and pressed (left button held down on it). It shows
// a picture or a caption, never takes the keyboard focus, and runs its click action when the left
// button is released over it.
#include <wx/window.h>

#include <functional>

#include "app/wx/colours.h"
#include "app/wx/pictures.h"

namespace vellumar {

class GradientButton : public wxWindow {
 public:
  GradientButton(wxWindow* parent, const wxPoint& position, const ButtonScheme& scheme,
                 const wxString& caption, Picture picture, const wxString& hint);

  void SetClickAction(std::function<void()> action) { action_ = std::move(action); }
  // A dimmed button shows the normal colours with a grey picture, keeps its hint and ignores the
  // mouse: the look of a command with nothing to do (Back at the first page).
  void SetDimmed(bool dimmed);
  bool IsDimmed() const { return dimmed_; }

  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

 protected:
  wxSize DoGetBestSize() const override { return wxSize(22, 22); }

 private:
  enum class State { Normal, Hover, Pressed };

  void OnPaint(wxPaintEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void SetState(State state);

  ButtonScheme scheme_;
  wxString caption_;
  Picture picture_;
  State state_ = State::Normal;
  bool dimmed_ = false;
  std::function<void()> action_;
};

}  // namespace vellumar
