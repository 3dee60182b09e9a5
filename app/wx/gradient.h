#pragma once
#include <wx/dc.h>

namespace vellumar {

// Fills `area` row by row from `top` (first row) to `bottom` (last row); each of red, green and
// blue steps linearly and is rounded.
// Fills a rectangle with one colour. Edges are drawn as filled rectangles rather than with pens, so
// that on a scaled (high-DPI) screen they cover whole device pixels, as wide as the scale.
void FillBox(wxDC& dc, int x, int y, int width, int height, const wxColour& colour);

void FillVerticalGradient(wxDC& dc, const wxRect& area, const wxColour& top, const wxColour& bottom);

// The system's sans-serif face with a character height of `pixels`.
wxFont SansSerifFont(int pixels);

}  // namespace vellumar
