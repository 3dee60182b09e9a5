/*
 * AskPreferences builds a modal dialog on the stack: a two-column grid of labelled controls filled
 * from `current`, a row of export and import buttons that call the caller's actions while the
 * dialog stays up, and OK and Cancel. Only on OK are the controls read back, field by field, into
 * a new Preferences. The controls belong to the dialog and go with it when the function returns,
 * which is why they are read before returning.
 */
#include "app/wx/preferences_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <initializer_list>

namespace vellumar {

namespace {

// A label and its control on one row of the grid.
template <typename Control>
Control* AddRow(wxWindow* parent, wxFlexGridSizer* grid, const wxString& label, Control* control) {
  // An empty label still fills the first column, so each control stays in the second.
  grid->Add(new wxStaticText(parent, wxID_ANY, label), wxSizerFlags().CentreVertical());
  grid->Add(control, wxSizerFlags().Expand());
  return control;
}

wxArrayString Items(std::initializer_list<const char*> texts) {
  wxArrayString items;
  for (const char* text : texts) items.Add(text);
  return items;
}

}  // namespace

std::optional<Preferences> AskPreferences(wxWindow* parent, const Preferences& current,
                                          const PreferencesActions& actions) {
  wxDialog dialog(parent, wxID_ANY, "Preferences");
  // Two columns with 12 by 8 DIP gaps; the control column grows, so controls widen with the
  // dialog.
  auto* grid = new wxFlexGridSizer(2, dialog.FromDIP(wxSize(12, 8)));
  grid->AddGrowableCol(1);

  auto* firstPage = AddRow(&dialog, grid, "&First page on start:",
                           new wxChoice(&dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        Items({"The help page", "The page I was reading"})));
  // Index 0 is the help page and 1 the last page; it is read back below as selection == 1.
  firstPage->SetSelection(current.startWithLastPage ? 1 : 0);

  auto* history = AddRow(&dialog, grid, "", new wxCheckBox(&dialog, wxID_ANY, "Remember &history"));
  history->SetValue(current.rememberHistory);

  auto* days = AddRow(&dialog, grid, "&Keep history for (days):",
                      new wxSpinCtrl(&dialog, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxSP_ARROW_KEYS, 1, kMaxKeepHistoryDays, current.keepHistoryDays));

  auto* place =
      AddRow(&dialog, grid, "", new wxCheckBox(&dialog, wxID_ANY, "Remember window &size, place and zoom"));
  place->SetValue(current.rememberPlace);

  auto* colours = AddRow(&dialog, grid, "Page &colours (from the next start):",
                         new wxChoice(&dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      Items({"Follow the desktop", "Light", "Dark"})));
  // The choice's order must follow PageColours' enumerators, since the index is cast both ways.
  colours->SetSelection(static_cast<int>(current.colours));

  auto* exchange = new wxBoxSizer(wxHORIZONTAL);
  auto* exportButton = new wxButton(&dialog, wxID_ANY, "&Export bookmarks and history...");
  auto* importButton = new wxButton(&dialog, wxID_ANY, "&Import...");
  exchange->Add(exportButton);
  exchange->AddSpacer(dialog.FromDIP(8));
  exchange->Add(importButton);
  // The handlers capture the dialog and `actions` by reference; they can only fire inside
  // ShowModal, while both are alive. An action left empty does nothing.
  exportButton->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
    if (actions.exportMemory) actions.exportMemory(&dialog);
  });
  importButton->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
    if (actions.importMemory) actions.importMemory(&dialog);
  });

  auto* column = new wxBoxSizer(wxVERTICAL);
  const int margin = dialog.FromDIP(12);
  column->Add(grid, wxSizerFlags().Expand().Border(wxALL, margin));
  column->Add(exchange, wxSizerFlags().Border(wxLEFT | wxRIGHT, margin));
  column->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL),
              wxSizerFlags().Expand().Border(wxALL, margin));
  dialog.SetSizerAndFit(column);
  dialog.CentreOnParent();
  // The keyboard starts on the first control; set once the dialog is up, or the OK button takes it.
  dialog.CallAfter([firstPage] { firstPage->SetFocus(); });

  // Any ending but OK, Esc included, returns nothing and leaves the caller's preferences as they
  // were.
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  Preferences chosen;
  chosen.startWithLastPage = firstPage->GetSelection() == 1;
  chosen.rememberHistory = history->GetValue();
  chosen.keepHistoryDays = days->GetValue();
  chosen.rememberPlace = place->GetValue();
  // A choice with no selection gives -1 (wxNOT_FOUND); max turns that into index 0, following the
  // desktop.
  chosen.colours = static_cast<PageColours>(std::max(0, colours->GetSelection()));
  return chosen;
}

}  // namespace vellumar
