/*
 * Builds the find bar's children at fixed device-independent positions, turns their events into
 * calls of the public callbacks, and paints the panel gradient and the match count itself. Each
 * callback is tested before the call, so an unset one is simply skipped. The close button starts
 * at x 0, and the size handler moves it to the right edge.
 */
#include "app/wx/find_bar.h"

#include <wx/dcclient.h>
#include <wx/textctrl.h>

#include "app/wx/colours.h"
#include "app/wx/gradient.h"
#include "app/wx/gradient_button.h"

namespace vellumar {

namespace {

constexpr int kFieldWidth = 200;
constexpr int kCountX = 262;

}  // namespace

FindBar::FindBar(wxWindow* parent, const PanelColours& colours)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, parent->FromDIP(wxSize(-1, kHeight)),
               wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE | wxTAB_TRAVERSAL),
      colours_(colours) {
  // Paint-only background: OnPaint covers the whole client area with the gradient, so no erase is
  // needed first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(SansSerifFont(11));
  // The field spans 4 to 204. The two 24-wide button slots start at 208 and 232, and the count
  // text starts at 262, just after them.
  field_ = new wxTextCtrl(this, wxID_ANY, "", FromDIP(wxPoint(4, 3)), FromDIP(wxSize(kFieldWidth, 22)));
  field_->SetFont(SansSerifFont(12));
  previous_ = new GradientButton(this, FromDIP(wxPoint(kFieldWidth + 8, 3)), kNeoGrass, "", Picture::Up,
                                 "Previous match (Shift+F3)");
  next_ = new GradientButton(this, FromDIP(wxPoint(kFieldWidth + 32, 3)), kNeoGrass, "", Picture::Down,
                             "Next match (F3)");
  close_ = new GradientButton(this, FromDIP(wxPoint(0, 3)), kNeoRose, "x", Picture::None,
                              "Close the find bar (Esc)");

  field_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    if (onTextChanged) onTextChanged(field_->GetValue());
  });
  previous_->SetClickAction([this] {
    if (onPrevious) onPrevious();
  });
  next_->SetClickAction([this] {
    if (onNext) onNext();
  });
  close_->SetClickAction([this] {
    if (onClose) onClose();
  });
  Bind(wxEVT_PAINT, &FindBar::OnPaint, this);
  Bind(wxEVT_SIZE, &FindBar::OnSize, this);
}

wxString FindBar::Text() const { return field_->GetValue(); }

void FindBar::FocusField() {
  field_->SetFocus();
  field_->SelectAll();
}

bool FindBar::FieldHasFocus() const { return FindFocus() == field_; }

void FindBar::SetCountText(const wxString& text) {
  // An unchanged text causes no repaint.
  if (count_ == text) return;
  count_ = text;
  Refresh(false);
}

void FindBar::OnSize(wxSizeEvent& event) {
  // Keeps the close button 24 DIPs in from the right edge at any width.
  close_->Move(GetClientSize().x - FromDIP(24), FromDIP(3));
  event.Skip();
}

void FindBar::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  PaintRaisedPanel(dc, size, colours_);
  if (!count_.empty()) {
    dc.SetFont(SansSerifFont(13));
    dc.SetTextForeground(PanelTextColour(colours_));
    // The count is centred vertically by its measured text height, not by the font size.
    dc.DrawText(count_, FromDIP(kCountX), (size.y - dc.GetTextExtent(count_).y) / 2);
  }
}

}  // namespace vellumar
