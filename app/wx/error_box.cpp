/*
 * Turns a caught exception or a message into a modal error dialog, and converts text between the
 * program's 8-bit strings and the toolkit's strings. ShowFailureBox rethrows the held exception to
 * read its message, applies the full-stop rule, traces the message and passes it on to
 * ShowErrorBox.
 */
#include "app/wx/error_box.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/string.h>

#include "app/wx/trace.h"

namespace vellumar {

std::string WithFullStop(std::string message) {
  // The cast keeps UTF-8 bytes above 127 counting as high. "Disk full" gains a stop, while "Done."
  // and "Failed!" do not, because '!' sits below '.'.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

wxString ToWx(const std::string& text) {
  wxString wide = wxString::FromUTF8(text.data(), text.size());
  // FromUTF8 returns an empty string for invalid UTF-8, so non-empty text falls back to Latin-1,
  // which maps every byte.
  if (wide.empty() && !text.empty()) wide = wxString(text.data(), wxConvISO8859_1, text.size());
  return wide;
}

std::string ToBytes(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

void ShowFailureBox(const std::exception_ptr& failure) {
  std::string message;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown failure";
  }
  message = WithFullStop(message);
  trace::Failure(message);
  // A fixed title is used when no application object exists.
  const wxString title = wxTheApp != nullptr ? wxTheApp->GetAppDisplayName() : wxString("Vellumar");
  ShowErrorBox(message, title);
}

void ShowErrorBox(const std::string& message, const wxString& caption) {
  // The generic dialog: GTK's own message dialog no longer draws an icon, and the box must show
  // the error icon.
  wxGenericMessageDialog box(nullptr, ToWx(message), caption, wxOK | wxICON_ERROR | wxCENTRE);
  box.ShowModal();
}

}  // namespace vellumar
