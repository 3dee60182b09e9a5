#include "app/shell/address.h"
#include "app/shell/address_policy.h"
#include "app/shell/fulltext_address.h"
#include "app/shell/reader.h"
#include "fulltext/results_page.h"
#include "pages/text_rules.h"
#include "search/search_page.h"

namespace vellumar {

void Reader::WebBeforeNavigate2(const std::string& url, bool& cancel) {
  if (url.empty()) return;
  // Full-text links are the program's own addresses, checked before the page rules.
  if (const auto request = ParseFullTextAddress(LocalPathFromUrl(url))) {
    cancel = true;
    if (IsLibraryFullTextAddress(LocalPathFromUrl(url)))
      ShowLibraryFullTextResults(request->query, request->start);
    else
      ShowFullTextResults(request->query, request->start);
    return;
  }
  if (OnOwnPage && OnOwnPage(LocalPathFromUrl(url))) {
    cancel = true;
    return;
  }
  // The library's own addresses: its page, opening a known database, forgetting one.
  if (HandleLibraryRequest(LocalPathFromUrl(url))) {
    cancel = true;
    return;
  }
  const std::string u = LowerCase(LocalPathFromUrl(url));
  // A page does not choose the database: a link or a refresh to a database file opens nothing and
  // is not left to the view either. The user's drop reaches the window, not the page.
  if (AddressScheme(url) == "file" && ExtractFileExt(u) == ".orx") {
    cancel = true;
    return;
  }

  if (Pos("command_find", u) > 0) {
    // A submission of the search form: the keyword comes from the shown page's field, not from
    // the address. Whatever fails here leaves the address to the page-link rules below.
    try {
      const DocumentForms document = context_.Web.ReadForms();
      if (document.formElementCount == 0) return;
      for (const auto& form : document.forms) {
        for (const auto& control : form) {
          if (control.name != "search_keyword") continue;
          if (OnKeywordSearch) OnKeywordSearch(control.value);
          RunKeywordSearch(context_, lists_, control.value);
        }
      }
      cancel = true;
      return;
    } catch (...) {
    }
  }

  // Web addresses are the browser's own business, secure ones included.
  if (Pos("http://", u) > 0 || Pos("https://", u) > 0) return;
  if (ExtractFileExt(u) != ".htm") return;
  const std::string name = ExtractFileName(u);
  if (name == context_.CurrentPage) return;
  // Recorded before the call, so the navigation ShowArticle requests (possibly nested inside it)
  // finds the name equal and goes through.
  context_.CurrentPage = name;
  ShowArticle(context_, name);
  cancel = true;
}

}  // namespace vellumar
