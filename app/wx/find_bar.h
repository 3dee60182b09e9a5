#pragma once
// The find bar, shown in the bottom panel's place: a text field, previous and next match buttons,
// the "n of m" count and a close button, on the panels' gradient. It only forwards what the user
// does; the window runs the search.
#include <wx/window.h>

#include <functional>

#include "app/wx/colours.h"

class wxTextCtrl;

namespace vellumar {

class GradientButton;

class FindBar : public wxWindow {
 public:
  static constexpr int kHeight = 28;

  FindBar(wxWindow* parent, const PanelColours& colours);

  std::function<void(const wxString& text)> onTextChanged;
  std::function<void()> onNext, onPrevious, onClose;

  wxString Text() const;
  // Puts the keyboard in the field with its text selected, so typing replaces it.
  void FocusField();
  bool FieldHasFocus() const;
  void SetCountText(const wxString& text);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);

  wxTextCtrl* field_ = nullptr;
  GradientButton* previous_ = nullptr;
  GradientButton* next_ = nullptr;
  GradientButton* close_ = nullptr;
  wxString count_;
  PanelColours colours_;
};

}  // namespace vellumar
