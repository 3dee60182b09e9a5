/*
 * Gives a border-less frame its own sizing margin and move handles. A press in the outer frame
 * starts a window-manager resize on the edge that EdgeAt finds, and motion there sets the matching
 * cursor. Presses on a panel given to MoveBy start a move. Maximize, restore and minimize go
 * through window_ops, and the maximized flag is kept by the toggle alone. The frame itself paints
 * only a one-pixel sunken outline.
 */
#include "app/wx/frameless_frame.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

namespace vellumar {

namespace {

// Near a corner, the margin resizes in both directions.
constexpr int kCorner = 12;

// Each corner shares a diagonal cursor with the corner opposite it.
wxStockCursor CursorFor(WindowEdge edge) {
  switch (edge) {
    case WindowEdge::North:
    case WindowEdge::South:
      return wxCURSOR_SIZENS;
    case WindowEdge::East:
    case WindowEdge::West:
      return wxCURSOR_SIZEWE;
    case WindowEdge::NorthWest:
    case WindowEdge::SouthEast:
      return wxCURSOR_SIZENWSE;
    case WindowEdge::NorthEast:
    case WindowEdge::SouthWest:
      return wxCURSOR_SIZENESW;
    case WindowEdge::None:
      break;
  }
  return wxCURSOR_NONE;
}

}  // namespace

FramelessFrame::FramelessFrame(const wxString& title, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, size,
              wxBORDER_NONE | wxRESIZE_BORDER | wxCLIP_CHILDREN | wxTAB_TRAVERSAL) {
  Bind(wxEVT_PAINT, &FramelessFrame::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &FramelessFrame::OnMarginMouseDown, this);
  Bind(wxEVT_MOTION, &FramelessFrame::OnMarginMotion, this);
}

void FramelessFrame::MoveBy(wxWindow* panel) {
  // The pressed button is passed on so the drag follows that button.
  const auto drag = [this](wxMouseEvent& event) { window_ops::BeginMoveDrag(*this, event.GetButton()); };
  panel->Bind(wxEVT_LEFT_DOWN, drag);
  panel->Bind(wxEVT_MIDDLE_DOWN, drag);
  panel->Bind(wxEVT_RIGHT_DOWN, drag);
  panel->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { ToggleMaximized(); });
}

void FramelessFrame::ToggleMaximized() {
  if (!maximized_) {
    window_ops::Maximize(*this);
  } else {
    window_ops::Restore(*this);
  }
  maximized_ = !maximized_;
}

void FramelessFrame::MinimizeWindow() {
  // Does nothing when the window is already iconized.
  if (!IsIconized()) window_ops::Minimize(*this);
}

wxRect FramelessFrame::Inside() const {
  const wxSize size = GetClientSize();
  const int frame = FromDIP(kFrame);
  // Clamped at zero, so a window narrower or shorter than two frames gives an empty rectangle,
  // never a negative one.
  return wxRect(frame, frame, std::max(0, size.x - 2 * frame), std::max(0, size.y - 2 * frame));
}

void FramelessFrame::SetUpAfterShow() { window_ops::SetUpFramelessResizable(*this); }

WindowEdge FramelessFrame::EdgeAt(const wxPoint& position) const {
  const wxSize size = GetClientSize();
  const int frame = FromDIP(kFrame), corner = FromDIP(kCorner);
  // Corner zones reach 12 DIPs along each edge, wider than the 4-DIP frame, so a press in the
  // frame near a corner resizes diagonally. At 1x in an 800x600 client, (2, 8) is NorthWest, (2,
  // 300) is West, (400, 598) is South and (400, 300) is None.
  const bool west = position.x < corner, east = position.x >= size.x - corner;
  const bool north = position.y < corner, south = position.y >= size.y - corner;
  const bool inFrame = position.x < frame || position.y < frame || position.x >= size.x - frame ||
                       position.y >= size.y - frame;
  // Points inside the frame do not resize.
  if (!inFrame) return WindowEdge::None;
  if (north && west) return WindowEdge::NorthWest;
  if (north && east) return WindowEdge::NorthEast;
  if (south && west) return WindowEdge::SouthWest;
  if (south && east) return WindowEdge::SouthEast;
  if (position.y < frame) return WindowEdge::North;
  if (position.y >= size.y - frame) return WindowEdge::South;
  if (position.x < frame) return WindowEdge::West;
  // Every other strip has been tested, so only the east one remains.
  return WindowEdge::East;
}

void FramelessFrame::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  // A thin sunken edge around the sizing frame.
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  // Shadow on the top and left and highlight on the bottom and right: the order that reads as
  // sunken.
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  dc.DrawLine(0, 0, size.x, 0);
  dc.DrawLine(0, 0, 0, size.y);
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
  // size - 1 is the last pixel row or column inside the client area.
  dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
  dc.DrawLine(size.x - 1, 0, size.x - 1, size.y);
}

void FramelessFrame::OnMarginMouseDown(wxMouseEvent& event) {
  // Only presses on the frame's own area arrive here, because mouse events go to the window under
  // the pointer and do not pass up to parents.
  window_ops::BeginResizeDrag(*this, EdgeAt(event.GetPosition()), event.GetButton());
}

void FramelessFrame::OnMarginMotion(wxMouseEvent& event) {
  const WindowEdge edge = EdgeAt(event.GetPosition());
  // wxNullCursor restores the default pointer away from the edges.
  SetCursor(edge == WindowEdge::None ? wxNullCursor : wxCursor(CursorFor(edge)));
}

}  // namespace vellumar
