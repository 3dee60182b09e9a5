#pragma once
// The application's standard error box for failures that leave an event handler.
#include <wx/string.h>

#include <exception>
#include <string>

namespace vellumar {

// The message as the error box shows it: a full stop is appended when the last character's code
// is above that of the full stop.
std::string WithFullStop(std::string message);

// Shows the failure held by `failure` (message with the full-stop rule, the application's title
// as caption, the error icon) and returns; the program goes on.
void ShowFailureBox(const std::exception_ptr& failure);

// A modal error box: `message`, `caption`, the error icon and one OK button that Return presses.
void ShowErrorBox(const std::string& message, const wxString& caption);

// 8-bit text (UTF-8 where it is valid, Latin-1 otherwise) for the toolkit.
wxString ToWx(const std::string& text);
// The toolkit's text as UTF-8 bytes.
std::string ToBytes(const wxString& text);

}  // namespace vellumar
