/*
 * Paints a raised gradient panel with one caption, centred by default. ShowLine swaps in a line
 * drawn from the left edge in a smaller font. The best size follows the caption's text extent.
 */
#include "app/wx/gradient_panel.h"

#include <wx/dcclient.h>

#include "app/wx/gradient.h"

namespace vellumar {

GradientPanel::GradientPanel(wxWindow* parent, const wxString& caption, const PanelColours& colours)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
      caption_(caption),
      colours_(colours) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(SansSerifFont(13));
  Bind(wxEVT_PAINT, &GradientPanel::OnPaint, this);
}

void GradientPanel::ShowLine(const wxString& line) {
  caption_ = line;
  line_ = true;
  SetFont(SansSerifFont(FromDIP(10)));
  Refresh(false);
}

wxSize GradientPanel::DoGetBestSize() const {
  // An empty caption is measured as "M", so an empty panel still gets one line's height. Eight
  // pixels of padding are added in each direction.
  wxSize size = GetTextExtent(caption_.empty() ? wxString("M") : caption_);
  return size + FromDIP(wxSize(8, 8));
}

void GradientPanel::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  PaintRaisedPanel(dc, size, colours_);
  if (!caption_.empty()) {
    dc.SetFont(GetFont());
    dc.SetTextForeground(PanelTextColour(colours_));
    const wxSize text = dc.GetTextExtent(caption_);
    dc.DrawText(caption_, line_ ? FromDIP(6) : (size.x - text.x) / 2, (size.y - text.y) / 2);
  }
}

}  // namespace vellumar
