#pragma once
// The preferences dialog (Ctrl+comma): a small modal dialog, usable by keyboard alone (Tab between
// the controls, Enter for OK, Esc cancels), with buttons that export and import the bookmarks and
// history.
#include <functional>
#include <optional>

#include "store/preferences.h"

class wxWindow;

namespace vellumar {

struct PreferencesActions {
  std::function<void(wxWindow* dialog)> exportMemory;
  std::function<void(wxWindow* dialog)> importMemory;
};

// Shows the dialog over `parent` with `current`; the preferences chosen on OK, nothing on Cancel.
std::optional<Preferences> AskPreferences(wxWindow* parent, const Preferences& current,
                                          const PreferencesActions& actions);

}  // namespace vellumar
