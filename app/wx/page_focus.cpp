/*
 * Answers focus questions by running a small script in the view and comparing the string it
 * returns, so the page's files are never touched. The two functions share nothing but the view.
 */
#include "app/wx/page_focus.h"

#include <wx/webview.h>

namespace vellumar {

namespace {

// Answers 'yes' for editable elements, text areas and inputs whose type (absent means text) is not
// a non-typing one: a checkbox gives 'no', an email input 'yes'.
constexpr const char* kTextFieldFocusScript =
    "(function(){var e=document.activeElement;if(!e)return 'no';"
    "if(e.isContentEditable||e.tagName==='TEXTAREA')return 'yes';"
    "if(e.tagName!=='INPUT')return 'no';"
    "var t=(e.getAttribute('type')||'text').toLowerCase();"
    "return ['button','submit','reset','checkbox','radio','image','file','range','color','hidden']"
    ".indexOf(t)<0?'yes':'no';})()";

constexpr const char* kFocusKeywordScript =
    "(function(){var e=document.getElementsByName('search_keyword')[0];if(!e)return 'none';e.focus();return "
    "document.activeElement===e?'focused':'not focused';})()";

}  // namespace

bool PageTextFieldHasFocus(wxWebView& view) {
  wxString result;
  return !view.RunScript(kTextFieldFocusScript, &result) || result == "yes";
}

bool FocusKeywordField(wxWebView& view) {
  wxString result;
  return view.RunScript(kFocusKeywordScript, &result) && result == "focused";
}

}  // namespace vellumar
