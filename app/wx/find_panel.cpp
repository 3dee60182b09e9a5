/*
 * Lays a find box over the page: a text field with a custom-painted list of rows under it, both
 * reading and writing a shared FindBox. Typing sets the FindBox text and refits the panel, and
 * Up/Down move its selection. Enter and clicks ask it to run a row, and a true result closes the
 * panel and refocuses the page. FitRows sizes the panel from the page area and row height and
 * tells the FindBox how many title rows fit. Focus leaving for anything outside the panel closes
 * it without refocusing the page.
 */
#include "app/wx/find_panel.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "app/shell/find_box.h"
#include "app/wx/colours.h"
#include "app/wx/error_box.h"
#include "app/wx/trace.h"

namespace vellumar {

namespace {

constexpr int kWidth = 420;
constexpr int kBorder = 2;
constexpr int kTextMargin = 6;

}  // namespace

// The rows under the field, painted here: the chosen row in the selection colours, the full-text
// row in italics under a thin line. A click runs the row under the mouse.
class FindRows : public wxWindow {
 public:
  FindRows(wxWindow* parent, FindBox& box, std::function<void(bool)> ran)
      : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
        box_(box),
        ran_(std::move(ran)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &FindRows::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &FindRows::OnLeftDown, this);
    Bind(wxEVT_MOTION, &FindRows::OnMotion, this);
    // Leaving the window clears the hover, so no row stays lit while the mouse is elsewhere.
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) { SetHover(-1); });
  }

  // Refusing focus leaves the keyboard in the field while the user clicks rows, so typing and
  // Up/Down keep working.
  bool AcceptsFocus() const override { return false; }
  // The character height plus 6 DIPs. Painting, hit testing and FitRows all use this one value.
  int RowHeight() const { return GetCharHeight() + FromDIP(6); }
  // Clears only the hover; the chosen row is held by the FindBox.
  void Reset() { hover_ = -1; }

 private:
  int RowAt(const wxPoint& point) const {
    // Integer division maps y to a row: with a height of 20, y 45 is row 2. A y past the last row
    // gives -1.
    const int row = point.y / RowHeight();
    return row >= 0 && row < static_cast<int>(box_.Rows().size()) ? row : -1;
  }
  void SetHover(int row) {
    // Repaints only when the hovered row changes, not on every mouse move.
    if (row == hover_) return;
    hover_ = row;
    Refresh(false);
  }
  void OnMotion(wxMouseEvent& event) { SetHover(RowAt(event.GetPosition())); }
  void OnLeftDown(wxMouseEvent& event) {
    const int row = RowAt(event.GetPosition());
    // Choose's result says whether a row ran; the callback hands it to FindPanel::Run.
    if (row >= 0) ran_(box_.Choose(row));
  }

  void OnPaint(wxPaintEvent&) {
    // Buffered, because every paint clears and redraws all the rows, which would otherwise
    // flicker.
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX)));
    dc.Clear();
    dc.SetFont(GetFont());
    const auto& rows = box_.Rows();
    const int height = RowHeight();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int y = static_cast<int>(i) * height;
      // The FindBox selection wins over hover. The chosen row gets the system highlight and its
      // text colour; a hovered row gets only a light sky fill.
      const bool chosen = static_cast<int>(i) == box_.Selection();
      wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
      if (chosen) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
        dc.DrawRectangle(0, y, size.x, height);
        text = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
      } else if (static_cast<int>(i) == hover_) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(Rgb(kSkyPanel.gradient)));
        dc.DrawRectangle(0, y, size.x, height);
      }
      wxFont font = GetFont();
      // Full-text rows are set apart by italics and by a line along their top edge.
      if (rows[i].kind == FindRow::Kind::FullText) {
        font.SetStyle(wxFONTSTYLE_ITALIC);
        dc.SetPen(wxPen(Rgb(kSkyPanel.light)));
        dc.DrawLine(0, y, size.x, y);
      }
      dc.SetFont(font);
      dc.SetTextForeground(text);
      // Labels are UTF-8 and are cut with an ellipsis to fit between the left and right margins.
      const wxString label = wxControl::Ellipsize(wxString::FromUTF8(rows[i].label), dc, wxELLIPSIZE_END,
                                                  size.x - 2 * kTextMargin);
      // Centres the text vertically within its row.
      dc.DrawText(label, kTextMargin, y + (height - dc.GetCharHeight()) / 2);
    }
  }

  FindBox& box_;
  std::function<void(bool)> ran_;
  int hover_ = -1;
};

FindPanel::FindPanel(wxWindow* parent, FindBox& box, std::function<void(bool focusPage)> closed)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL),
      box_(box),
      closed_(std::move(closed)) {
  // This dark edge colour shows through the sizer borders around the field and rows, framing the
  // box.
  SetBackgroundColour(Rgb(kSkyPanel.dark));
  // The desktop's own text size (GTK scales it for high-DPI), not the window's small panel font:
  // the box holds what the user types and reads.
  const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  SetFont(font);
  // wxTE_PROCESS_ENTER makes Return raise the wxEVT_TEXT_ENTER event bound below.
  field_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  field_->SetFont(font);
  field_->SetHint("Find a title");
  // Row clicks come back through Run, just like Enter.
  rows_ = new FindRows(this, box_, [this](bool ran) { Run(ran); });
  rows_->SetFont(font);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(field_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(kBorder));
  // The rows take the remaining height; the field keeps the minimum height that FitRows sets.
  sizer->Add(rows_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(kBorder));
  SetSizer(sizer);

  field_->Bind(wxEVT_TEXT, &FindPanel::OnText, this);
  field_->Bind(wxEVT_KEY_DOWN, &FindPanel::OnKeyDown, this);
  // The FindBox decides what Enter runs; a true result closes the box.
  field_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Run(box_.Enter()); });
  field_->Bind(wxEVT_KILL_FOCUS, &FindPanel::OnFocusLost, this);
  // Starts hidden; Popup shows it.
  Hide();
}

void FindPanel::Popup(const wxRect& pageArea) {
  pageArea_ = pageArea;
  // Popup on an open box keeps its text and rows and only selects the text so typing replaces it.
  if (IsShown()) {
    field_->SetFocus();
    field_->SelectAll();
    return;
  }
  // Open runs before anything is shown, so if it throws the panel stays hidden.
  box_.Open();
  rows_->Reset();
  // ChangeValue raises no text event, unlike SetValue, so clearing the field does not reach
  // OnText.
  field_->ChangeValue("");
  SetHint();
  // Sized before it is shown, so it never appears at a stale size.
  FitRows();
  Show();
  Raise();
  field_->SetFocus();
}

void FindPanel::SetHint() {
  field_->SetHint(box_.Scope() == FindScope::Library ? "Find a title in every database" : "Find a title");
}

void FindPanel::ScopeChanged() {
  SetHint();
  // A hidden box only updates its hint; the next Popup refits it.
  if (!IsShown()) return;
  rows_->Reset();
  FitRows();
  TraceRows();
}

void FindPanel::SetPageArea(const wxRect& pageArea) {
  pageArea_ = pageArea;
  if (IsShown()) FitRows();
}

void FindPanel::Dismiss(bool focusPage) {
  // A hidden panel ignores the call, so `closed` runs once per close.
  if (!IsShown()) return;
  Hide();
  closed_(focusPage);
}

bool FindPanel::Holds(const wxWindow* window) const {
  return window == this || window == field_ || window == rows_;
}

void FindPanel::FitRows() {
  // 420 DIPs, narrowed to the page width less 16 to keep a margin. At 1x, a page 300 wide gives
  // 284, and a page 10 wide gives 0.
  const int width = std::min(FromDIP(kWidth), std::max(0, pageArea_.width - FromDIP(16)));
  // The theme sizes the field for its own idea of the font, too small for a large desktop font:
  // keep room for a line of the field's text.
  const int fieldHeight = std::max(field_->GetBestSize().y, field_->GetCharHeight() + FromDIP(10));
  field_->SetMinSize(wxSize(-1, fieldHeight));
  // As many titles as the page's height holds; a changed count finds the rows again.
  const std::size_t titleRows =
      TitleRowsThatFit(pageArea_.height - 2 * FromDIP(kBorder), fieldHeight, rows_->RowHeight());
  if (titleRows != box_.TitleRows()) {
    box_.SetTitleRows(titleRows);
    // Setting the same text again makes the FindBox find its rows anew for the new count; with no
    // rows there is nothing to redo.
    if (!box_.Rows().empty()) box_.SetText(box_.Text());
  }
  const int rowsHeight = static_cast<int>(box_.Rows().size()) * rows_->RowHeight();
  // At 1x, with a border of 2, a field of 28 and five rows of 20: 2*2 + 28 + 100 = 132 pixels.
  const int height = 2 * FromDIP(kBorder) + fieldHeight + rowsHeight;
  // Centred horizontally on the page area and flush with its top.
  SetSize(pageArea_.x + (pageArea_.width - width) / 2, pageArea_.y, width, height);
  Layout();
  rows_->Refresh(false);
  // Diagnostics only: the rows' screen place and row height, and the field, rows and desktop font
  // heights.
  if (trace::On()) {
    const wxPoint at = GetPosition() + rows_->GetPosition();
    trace::FindLayout(at.x, at.y, rows_->GetSize().x, rows_->RowHeight());
    wxClientDC dc(this);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    trace::FindFont(field_->GetCharHeight(), rows_->GetCharHeight(), dc.GetCharHeight(), titleRows);
  }
}

void FindPanel::OnText(wxCommandEvent&) {
  // The field text goes to the FindBox as UTF-8. The hover is then cleared, since the rows under
  // the mouse changed, and the panel is resized to the new row count.
  box_.SetText(ToBytes(field_->GetValue()));
  rows_->Reset();
  FitRows();
  TraceRows();
}

void FindPanel::TraceRows() const {
  if (!trace::On()) return;
  // The trace line is the selection index, then each row label after " | ".
  std::string line = std::to_string(box_.Selection());
  for (const FindRow& row : box_.Rows()) line += " | " + row.label;
  trace::FindRows(line);
}

void FindPanel::OnKeyDown(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
      // Esc closes the box and gives the page the keyboard back.
      Dismiss(true);
      return;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
      // Only the selection moves and the row count is unchanged, so a repaint is enough and no
      // refit is needed.
      box_.MoveSelection(+1);
      rows_->Refresh(false);
      TraceRows();
      return;
    case WXK_UP:
    case WXK_NUMPAD_UP:
      box_.MoveSelection(-1);
      rows_->Refresh(false);
      TraceRows();
      return;
    default:
      // Other keys go on to the field, so typing still works.
      event.Skip();
  }
}

void FindPanel::OnFocusLost(wxFocusEvent& event) {
  // Skipped so the field still does its own focus handling.
  event.Skip();
  // Focus that leaves the box for the page or another window closes it; the rows take no focus.
  CallAfter([this] {
    const wxWindow* focus = FindFocus();
    if (IsShown() && !Holds(focus)) Dismiss(false);
  });
}

void FindPanel::Run(bool ran) {
  // A false result, meaning nothing ran, leaves the box open.
  if (ran) Dismiss(true);
}

}  // namespace vellumar
