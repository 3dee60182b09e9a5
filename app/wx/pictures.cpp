/*
 * DrawPicture wraps a window DC in a graphics context, clips it to the area and moves the origin
 * so that a 16 or 24 pixel square sits centred in it. It then hands the context to one drawing
 * routine per picture, and each routine draws in that local square. The four arrows share one
 * shape, turned about the square's centre. A DC that is not a window DC, or one that gives no
 * graphics context, draws nothing.
 */
#include "app/wx/pictures.h"

#include <wx/dcclient.h>
#include <wx/graphics.h>

#include <cmath>
#include <memory>

#include "app/wx/find_picture.h"

namespace vellumar {

namespace {

void DrawBalls(wxGraphicsContext& gc) {
  struct Ball {
    double x, y;
    wxColour fill, edge;
  };
  // Each ball has radius 5 about its x, y, so the first spans 0.5 to 10.5 and overlaps the others.
  // Its gradient starts 1.5 up and left of the centre, fading from white to the fill, which gives
  // the lit-sphere look.
  const Ball balls[] = {{5.5, 5.5, wxColour(230, 40, 40), wxColour(140, 0, 0)},
                        {10.5, 5.5, wxColour(40, 190, 40), wxColour(0, 110, 0)},
                        {8.0, 10.5, wxColour(50, 80, 235), wxColour(0, 20, 140)}};
  for (const Ball& ball : balls) {
    gc.SetPen(wxPen(ball.edge));
    gc.SetBrush(
        gc.CreateRadialGradientBrush(ball.x - 1.5, ball.y - 1.5, ball.x, ball.y, 5.0, *wxWHITE, ball.fill));
    gc.DrawEllipse(ball.x - 5.0, ball.y - 5.0, 10.0, 10.0);
  }
}

void DrawTitleArrow(wxGraphicsContext& gc) {
  wxGraphicsPath arrow = gc.CreatePath();
  arrow.MoveToPoint(4.5, 1.5);
  arrow.AddLineToPoint(8.5, 1.5);
  arrow.AddLineToPoint(8.5, 8.5);
  arrow.AddLineToPoint(12.0, 8.5);
  arrow.AddLineToPoint(6.5, 14.5);
  arrow.AddLineToPoint(1.0, 8.5);
  arrow.AddLineToPoint(4.5, 8.5);
  arrow.CloseSubpath();
  gc.SetPen(wxPen(wxColour(0, 30, 140)));
  gc.SetBrush(wxBrush(wxColour(40, 90, 230)));
  // Filled before it is stroked, so the outline lies over the fill's edge.
  gc.FillPath(arrow);
  gc.StrokePath(arrow);
  // The plus sign, upper right.
  gc.SetPen(wxPen(wxColour(0, 100, 0)));
  gc.SetBrush(wxBrush(wxColour(40, 190, 40)));
  // The vertical bar spans x 12 to 14 and y 1 to 8, and the horizontal bar spans x 9.5 to 16.5 and
  // y 3.5 to 5.5, so they cross near (13, 4.5).
  gc.DrawRectangle(12.0, 1.0, 2.0, 7.0);
  gc.DrawRectangle(9.5, 3.5, 7.0, 2.0);
}

void DrawMagnifier(wxGraphicsContext& gc) {
  gc.SetPen(wxPen(wxColour(90, 60, 20), 3));
  // The handle is drawn first so that the lens, spanning 1.5 to 10.5, covers the handle's inner
  // end, which starts at 9.5.
  gc.StrokeLine(9.5, 9.5, 14.5, 14.5);
  gc.SetPen(wxPen(wxColour(40, 40, 40), 2));
  gc.SetBrush(gc.CreateRadialGradientBrush(4.5, 4.5, 6.0, 6.0, 5.0, *wxWHITE, wxColour(150, 200, 240)));
  gc.DrawEllipse(1.5, 1.5, 9.0, 9.0);
}

void DrawDie(wxGraphicsContext& gc) {
  gc.SetPen(wxPen(wxColour(0, 30, 120)));
  gc.SetBrush(gc.CreateLinearGradientBrush(2, 2, 22, 22, wxColour(90, 140, 255), wxColour(20, 50, 190)));
  gc.DrawRoundedRectangle(2.5, 2.5, 19.0, 19.0, 4.0);
  gc.SetPen(*wxTRANSPARENT_PEN);
  gc.SetBrush(*wxWHITE_BRUSH);
  // Corners and centre give the die's five face.
  const double pips[][2] = {{7.5, 7.5}, {16.5, 7.5}, {12.0, 12.0}, {7.5, 16.5}, {16.5, 16.5}};
  for (const auto& pip : pips) gc.DrawEllipse(pip[0] - 1.75, pip[1] - 1.75, 3.5, 3.5);
}

// An arrow along the middle row, its head at the left, turned by `quarterTurns` clockwise.
void DrawArrow(wxGraphicsContext& gc, int quarterTurns, bool dimmed) {
  // Turns about the square's centre (8, 8): move there, rotate, move back. With y pointing down, a
  // positive angle turns clockwise, so one quarter turn makes the left arrow point up, two make it
  // point right and three make it point down.
  gc.Translate(8, 8);
  gc.Rotate(quarterTurns * M_PI / 2);
  gc.Translate(-8, -8);
  wxGraphicsPath arrow = gc.CreatePath();
  arrow.MoveToPoint(1.0, 8.0);
  arrow.AddLineToPoint(7.5, 1.5);
  arrow.AddLineToPoint(7.5, 5.5);
  arrow.AddLineToPoint(14.5, 5.5);
  arrow.AddLineToPoint(14.5, 10.5);
  arrow.AddLineToPoint(7.5, 10.5);
  arrow.AddLineToPoint(7.5, 14.5);
  arrow.CloseSubpath();
  if (dimmed) {
    gc.SetPen(wxPen(wxColour(128, 128, 128)));
    gc.SetBrush(wxBrush(wxColour(196, 196, 196)));
  } else {
    gc.SetPen(wxPen(wxColour(0, 30, 140)));
    gc.SetBrush(gc.CreateLinearGradientBrush(0, 2, 0, 14, wxColour(90, 150, 255), wxColour(30, 70, 210)));
  }
  gc.FillPath(arrow);
  gc.StrokePath(arrow);
}

}  // namespace

void DrawPicture(wxDC& dc, Picture picture, const wxRect& area, bool dimmed) {
  if (picture == Picture::None) return;
  auto* windowDc = wxDynamicCast(&dc, wxWindowDC);
  if (windowDc == nullptr) return;
  const std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(*windowDc));
  if (!gc) return;
  // Only the die is 24 pixels. For example, a 30-pixel-wide area and a 16-pixel picture give a
  // left offset of (30 - 16) / 2 = 7.
  const int side = picture == Picture::Random ? 24 : 16;
  gc->Clip(area.x, area.y, area.width, area.height);
  gc->Translate(area.x + (area.width - side) / 2, area.y + (area.height - side) / 2);
  switch (picture) {
    case Picture::Subjects:
      DrawBalls(*gc);
      break;
    case Picture::Titles:
      DrawTitleArrow(*gc);
      break;
    case Picture::Search:
      DrawMagnifier(*gc);
      break;
    case Picture::Random:
      DrawDie(*gc);
      break;
    case Picture::Find:
      DrawFindPicture(*gc);
      break;
    case Picture::Back:
      DrawArrow(*gc, 0, dimmed);
      break;
    case Picture::Up:
      DrawArrow(*gc, 1, dimmed);
      break;
    case Picture::Forward:
      DrawArrow(*gc, 2, dimmed);
      break;
    case Picture::Down:
      DrawArrow(*gc, 3, dimmed);
      break;
    case Picture::None:
      break;
  }
}

}  // namespace vellumar
