#pragma once
// The address of the library page and of a page of any database the reader knows:
// library.htm?open=<identity>&page=<percent-encoded page address>. Every generated page that links to
// another database's page (bookmarks, history, the library, merged results) writes it here, and the
// dispatcher reads it back here.
#include <optional>
#include <string>
#include <string_view>

namespace vellumar {

inline constexpr std::string_view kLibraryPageName = "library.htm";

// The address that opens the database with `identity` and shows `page` there (empty: the database's
// first page).
std::string LibraryOpenAddress(std::string_view identity, std::string_view page = {});
// The address that forgets the database with `identity`; `key` is the run's key, without which the
// request does nothing (so a link in an article cannot forget anything).
std::string LibraryForgetAddress(std::string_view identity, std::string_view key);

struct LibraryRequest {
  enum class Action { Show, Open, Forget };
  Action action = Action::Show;
  std::string identity;  // Open, Forget: lower-case hexadecimal digits and '-' only
  std::string page;      // Open: a page address of the page folder, percent-decoded; may be empty
  std::string key;       // Forget
};

// The request in `path` (a local path or address as the browser reports it): its file name is
// library.htm (any case). Without a query it is Show; with open= or forget= and a well-formed
// identity it is Open or Forget. A page that is not a plain page address of the page folder (a folder
// part, a scheme, control bytes) is dropped. Anything else, a web address included, is no request.
std::optional<LibraryRequest> ParseLibraryAddress(std::string_view path);

// Whether `identity` has the shape DatabaseIdentity gives: hexadecimal digits and one '-', at most 40
// characters.
bool WellFormedIdentity(std::string_view identity);

}  // namespace vellumar
