#pragma once
// Questions and requests about the keyboard focus inside the shown page, through a script in the
// view: the page's own bytes are never changed for them.
class wxWebView;

namespace vellumar {

// Whether a text field of the page (an input that takes typing, a text area, an editable element)
// has the focus, so that a typed "/" or Backspace belongs to it. A page that cannot be asked counts
// as having one: typing is never taken away from a field.
bool PageTextFieldHasFocus(wxWebView& view);

// Puts the keyboard in the page's first control named search_keyword; false when the page has none
// or the script could not run.
bool FocusKeywordField(wxWebView& view);

}  // namespace vellumar
