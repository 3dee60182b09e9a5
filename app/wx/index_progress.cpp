/*
 * Paints a gradient strip with the indexing text at the left and a two-pixel bar to its right,
 * filled in proportion to the percentage. SetPercent stores the value and triggers a repaint.
 */
#include "app/wx/index_progress.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

#include "app/wx/gradient.h"

namespace vellumar {

namespace {

constexpr int kBarHeight = 2;

}  // namespace

IndexProgress::IndexProgress(wxWindow* parent, const PanelColours& colours)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
      colours_(colours) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(SansSerifFont(9));
  Bind(wxEVT_PAINT, &IndexProgress::OnPaint, this);
}

wxString IndexProgress::Text(int percent) {
  return wxString::FromUTF8("Indexing articles\xE2\x80\xA6 ") + wxString::Format("%d %%", percent);
}

void IndexProgress::SetPercent(int percent) {
  // Clamping keeps the filled part inside its track: -5 paints as 0, and 140 paints as 100.
  percent_ = std::clamp(percent, 0, 100);
  Refresh(false);
}

void IndexProgress::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  FillVerticalGradient(dc, wxRect(size), Rgb(colours_.face), Rgb(colours_.gradient));
  dc.SetFont(GetFont());
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  const wxString text = Text(percent_);
  const wxSize extent = dc.GetTextExtent(text);
  // The text is centred in the height left after the bar, and never starts above the top edge.
  dc.DrawText(text, 4, std::max(0, (size.y - kBarHeight - extent.y) / 2));
  // The bar runs from the text's end to the right edge, along the bottom.
  const int left = extent.x + 10;
  // Text wider than the window leaves a zero-width bar rather than a negative one.
  const int width = std::max(0, size.x - left - 4);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(Rgb(colours_.light)));
  dc.DrawRectangle(left, (size.y - kBarHeight) / 2, width, kBarHeight);
  dc.SetBrush(wxBrush(Rgb(colours_.dark)));
  // A 200-pixel track at 35 percent fills 70 pixels. Integer division rounds down, so the bar
  // fills completely only at 100.
  dc.DrawRectangle(left, (size.y - kBarHeight) / 2, width * percent_ / 100, kBarHeight);
}

}  // namespace vellumar
