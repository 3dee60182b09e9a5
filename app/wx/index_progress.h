#pragma once
// The bottom panel's line while the full-text index is built: "Indexing articles… 35 %" and a thin
// bar under it. Covers the panel while shown; hidden otherwise, so the panel looks as it always did.
#include <wx/window.h>

#include "app/wx/colours.h"

namespace vellumar {

class IndexProgress : public wxWindow {
 public:
  IndexProgress(wxWindow* parent, const PanelColours& colours);

  // Shows the line at `percent` (0..100).
  void SetPercent(int percent);
  int Percent() const { return percent_; }
  static wxString Text(int percent);

  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

 private:
  void OnPaint(wxPaintEvent& event);

  PanelColours colours_;
  int percent_ = 0;
};

}  // namespace vellumar
