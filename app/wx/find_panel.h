#pragma once
// The find box's window: a small field with the rows of app/shell's FindBox under it, laid over the
// top of the page. It forwards typing, Up/Down, Enter, Esc and clicks to the FindBox and paints its
// rows; it holds no logic of its own.
#include <wx/panel.h>

#include <functional>

class wxTextCtrl;

namespace vellumar {

class FindBox;
class FindRows;

class FindPanel : public wxPanel {
 public:
  // `closed` runs whenever the box closes; `focusPage` says whether the page should get the
  // keyboard back (Esc, or after a row ran), rather than whatever the user clicked.
  FindPanel(wxWindow* parent, FindBox& box, std::function<void(bool focusPage)> closed);

  // Opens the box, empty, over the top middle of `pageArea` (in the parent's coordinates), with the
  // keyboard in its field; an open box only takes the keyboard back, its text selected. Throws what
  // FindBox::Open throws.
  void Popup(const wxRect& pageArea);
  // The page's place changed (the window was resized): an open box follows it.
  void SetPageArea(const wxRect& pageArea);
  void Dismiss(bool focusPage);
  bool IsOpen() const { return IsShown(); }
  // Whether `window` is the field, the rows or the panel itself.
  bool Holds(const wxWindow* window) const;
  // The box's scope changed: the hint and the rows follow it.
  void ScopeChanged();

 private:
  void OnText(wxCommandEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnFocusLost(wxFocusEvent& event);
  void Run(bool ran);
  void FitRows();
  void TraceRows() const;
  void SetHint();

  FindBox& box_;
  std::function<void(bool)> closed_;
  wxTextCtrl* field_ = nullptr;
  FindRows* rows_ = nullptr;
  wxRect pageArea_;
};

}  // namespace vellumar
