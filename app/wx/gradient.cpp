/*
 * Paints the panels' ground, a row-by-row vertical gradient with one-pixel raised edges drawn as
 * filled boxes, and picks the text colour and font used on it. PaintRaisedPanel fills the gradient
 * first. It then lays the light top and left edges, then the dark bottom and right edges over
 * them, so the dark edges win at the top-right and bottom-left corners.
 */
#include "app/wx/gradient.h"

#include <wx/brush.h>
#include <wx/font.h>
#include <wx/pen.h>
#include <wx/settings.h>

#include <cmath>

namespace vellumar {

namespace {

unsigned char Step(unsigned char from, unsigned char to, int row, int lastRow) {
  // With a single row (lastRow 0) or none, the start colour is returned, which also avoids a
  // division by zero.
  if (lastRow <= 0) return from;
  // Red from 255 to 0 over five rows (lastRow 4): row 1 gives 255 - 63.75 = 191.25, rounded to
  // 191.
  return static_cast<unsigned char>(std::lround(from + (to - from) * static_cast<double>(row) / lastRow));
}

}  // namespace

void FillBox(wxDC& dc, int x, int y, int width, int height, const wxColour& colour) {
  // Zero or negative sizes draw nothing.
  if (width <= 0 || height <= 0) return;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(colour));
  dc.DrawRectangle(x, y, width, height);
}

void FillVerticalGradient(wxDC& dc, const wxRect& area, const wxColour& top, const wxColour& bottom) {
  // The last row index; the gradient reaches `bottom` exactly on that row.
  const int lastRow = area.height - 1;
  for (int row = 0; row < area.height; ++row) {
    const wxColour colour(Step(top.Red(), bottom.Red(), row, lastRow),
                          Step(top.Green(), bottom.Green(), row, lastRow),
                          Step(top.Blue(), bottom.Blue(), row, lastRow));
    FillBox(dc, area.x, area.y + row, area.width, 1, colour);
  }
}

void PaintRaisedPanel(wxDC& dc, const wxSize& size, const PanelColours& colours) {
  FillVerticalGradient(dc, wxRect(size), Rgb(colours.face), Rgb(colours.gradient));
  FillBox(dc, 0, 0, size.x, 1, Rgb(colours.light));
  FillBox(dc, 0, 0, 1, size.y, Rgb(colours.light));
  FillBox(dc, 0, size.y - 1, size.x, 1, Rgb(colours.dark));
  FillBox(dc, size.x - 1, 0, 1, size.y, Rgb(colours.dark));
}

wxColour PanelTextColour(const PanelColours& colours) {
  if (IsDarkPanel(colours)) return Rgb(kNightPanelText);
  // A dark desktop's text colour is light: on the light panels chosen over it, the caption would fade.
  const wxColour system = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  // The system text colour is kept when it is dark; a light one is replaced by black.
  return system.GetLuminance() < 0.5 ? system : *wxBLACK;
}

// A width of 0 lets the font choose its own width for the given pixel height.
wxFont SansSerifFont(int pixels) { return wxFont(wxFontInfo(wxSize(0, pixels)).Family(wxFONTFAMILY_SWISS)); }

}  // namespace vellumar
