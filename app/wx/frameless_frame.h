#pragma once
// A top-level window without the window manager's decorations that still behaves as one: a thin
// sizing frame around the client area that resizes it (the corners in both directions), a panel
// that moves it when dragged and maximizes or restores it on a double click, and minimize and
// maximize/restore for the window's own buttons. Sizes are given at 1x and scaled with FromDIP.
#include <wx/frame.h>

#include "app/wx/window_ops.h"

namespace vellumar {

class FramelessFrame : public wxFrame {
 public:
  // The sizing frame around the client area, on each side.
  static constexpr int kFrame = 4;

  // A frame of `size` (also its smallest size), centred on the screen.
  FramelessFrame(const wxString& title, const wxSize& size);

  // Dragging `panel` with any mouse button moves the window; a double click toggles maximized.
  void MoveBy(wxWindow* panel);
  // Maximize, or restore after a maximize through this call: the toggle's own memory, not the
  // window's real state.
  void ToggleMaximized();
  bool Maximized() const { return maximized_; }
  void MinimizeWindow();
  // The client area inside the sizing frame.
  wxRect Inside() const;

  // Once the window is on screen: lets the window manager offer every function.
  void SetUpAfterShow();

 private:
  WindowEdge EdgeAt(const wxPoint& position) const;
  void OnPaint(wxPaintEvent& event);
  void OnMarginMouseDown(wxMouseEvent& event);
  void OnMarginMotion(wxMouseEvent& event);

  bool maximized_ = false;
};

}  // namespace vellumar
