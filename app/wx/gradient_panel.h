#pragma once
// A panel painted with a vertical gradient and a raised one-pixel edge, with an optional centred
// caption. Takes no keyboard focus.
#include <wx/window.h>

#include "app/wx/colours.h"

namespace vellumar {

class GradientPanel : public wxWindow {
 public:
  GradientPanel(wxWindow* parent, const wxString& caption, const PanelColours& colours);

  // Shows `line` in place of the caption, in a font that fits a strip as low as the bottom panel.
  void ShowLine(const wxString& line);

  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void OnPaint(wxPaintEvent& event);

  wxString caption_;
  bool line_ = false;  // ShowLine's text, from the left edge: a long one is cut at the right
  PanelColours colours_;
};

}  // namespace vellumar
