#pragma once
#include <wx/dc.h>

#include "app/wx/colours.h"

namespace vellumar {

// Fills a rectangle with one colour. Edges are drawn as filled rectangles rather than with pens, so
// that on a scaled (high-DPI) screen they cover whole device pixels, as wide as the scale.
void FillBox(wxDC& dc, int x, int y, int width, int height, const wxColour& colour);

// Fills `area` row by row from `top` (first row) to `bottom` (last row); each of red, green and
// blue steps linearly and is rounded.
void FillVerticalGradient(wxDC& dc, const wxRect& area, const wxColour& top, const wxColour& bottom);

// A panel's ground over all of `size`: the vertical gradient of `colours` and a raised one-pixel edge
// (light top and left, dark bottom and right). The panels and the find bar share it.
void PaintRaisedPanel(wxDC& dc, const wxSize& size, const PanelColours& colours);
// The colour of text on a panel of `colours`.
wxColour PanelTextColour(const PanelColours& colours);

// The system's sans-serif face with a character height of `pixels`.
wxFont SansSerifFont(int pixels);

}  // namespace vellumar
