#pragma once
// Questions and requests about the keyboard focus inside the shown page, through a script in the
// view: the page's own bytes are never changed for them.
class wxWebView;

namespace vellumar {

// Whether a text field of the page (a text input, a text area, an editable element) has the focus,
// so that a typed "/" belongs to it. A page that cannot be asked counts as having none.
bool PageTextFieldHasFocus(wxWebView& view);

// Puts the keyboard in the page's first control named search_keyword; false when the page has none
// or the script could not run.
bool FocusKeywordField(wxWebView& view);

}  // namespace vellumar
