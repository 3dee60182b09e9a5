#include "app/wx/find_picture.h"

#include <wx/brush.h>
#include <wx/pen.h>

namespace vellumar {

void DrawFindPicture(wxGraphicsContext& gc) {
  // The field.
  gc.SetPen(wxPen(wxColour(60, 60, 60)));
  gc.SetBrush(*wxWHITE_BRUSH);
  gc.DrawRectangle(0.5, 2.5, 13.0, 7.0);
  // Typed text and the caret.
  gc.SetPen(wxPen(wxColour(120, 120, 120)));
  gc.StrokeLine(2.5, 6.0, 6.0, 6.0);
  gc.SetPen(wxPen(wxColour(20, 60, 200), 1.5));
  gc.StrokeLine(7.5, 4.0, 7.5, 8.0);
  // The magnifier: a handle and a lens.
  gc.SetPen(wxPen(wxColour(90, 60, 20), 2.5));
  gc.StrokeLine(12.5, 12.5, 15.0, 15.0);
  gc.SetPen(wxPen(wxColour(40, 40, 40), 1.5));
  gc.SetBrush(gc.CreateRadialGradientBrush(9.0, 9.0, 10.0, 10.0, 3.5, *wxWHITE, wxColour(150, 200, 240)));
  gc.DrawEllipse(6.5, 6.5, 7.0, 7.0);
}

}  // namespace vellumar
