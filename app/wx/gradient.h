#pragma once
#include <wx/dc.h>

namespace vellumar {

// Fills `area` row by row from `top` (first row) to `bottom` (last row); each of red, green and
// blue steps linearly and is rounded.
void FillVerticalGradient(wxDC& dc, const wxRect& area, const wxColour& top, const wxColour& bottom);

// The system's sans-serif face with a character height of `pixels`.
wxFont SansSerifFont(int pixels);

}  // namespace vellumar
