#pragma once
// A panel painted with a vertical gradient and a raised one-pixel edge, with an optional centred
// caption. Takes no keyboard focus.
#include <wx/window.h>

#include "app/wx/colours.h"

namespace vellumar {

class GradientPanel : public wxWindow {
 public:
  GradientPanel(wxWindow* parent, const wxString& caption, const PanelColours& colours);

  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void OnPaint(wxPaintEvent& event);

  wxString caption_;
  PanelColours colours_;
};

}  // namespace vellumar
