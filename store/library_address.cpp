/*
 * Builds and parses the library.htm addresses that open or forget a known database. The builders
 * percent-encode identity, page and key. ParseLibraryAddress reads them back, accepting only the
 * local library file. It validates the identity with WellFormedIdentity and the page with
 * PlainPageAddress, and truncates the key.
 */
#include "store/library_address.h"

#include <algorithm>

#include "pages/address_query.h"
#include "pages/html_escape.h"

namespace vellumar {

namespace {

constexpr std::size_t kMostIdentityChars = 40;
constexpr std::size_t kMostPageChars = 2048;
constexpr std::size_t kMostKeyChars = 64;

// A page of the page folder by its own name, with an optional query: nothing that leaves the folder.
bool PlainPageAddress(std::string_view page) {
  // Size and control-byte checks cover the whole address, query included, but slash, backslash and
  // colon are refused only in the name before the question mark: 12.htm?x=a/b passes, ../12.htm
  // and c:x.htm do not.
  if (page.empty() || page.size() > kMostPageChars) return false;
  const std::string_view name = page.substr(0, page.find('?'));
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(page.begin(), page.end(),
                      [](char c) {
                        const auto byte = static_cast<unsigned char>(c);
                        return byte < 0x20 || byte == 0x7f;
                      }) &&
         name.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace

bool WellFormedIdentity(std::string_view identity) {
  if (identity.empty() || identity.size() > kMostIdentityChars) return false;
  // Exactly one dash, at neither end, and only lower-case hex digits: 3f-a0 passes, while 3fa0,
  // -3f and 3F-a0 fail.
  if (std::count(identity.begin(), identity.end(), '-') != 1) return false;
  if (identity.front() == '-' || identity.back() == '-') return false;
  return std::all_of(identity.begin(), identity.end(),
                     [](char c) { return c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string LibraryOpenAddress(std::string_view identity, std::string_view page) {
  std::string address(kLibraryPageName);
  address += "?open=";
  address += PercentEncode(identity);
  if (!page.empty()) {
    address += "&page=";
    address += PercentEncode(page);
  }
  return address;
}

std::string LibraryForgetAddress(std::string_view identity, std::string_view key) {
  std::string address(kLibraryPageName);
  address += "?forget=";
  address += PercentEncode(identity);
  address += "&key=";
  address += PercentEncode(key);
  return address;
}

std::optional<LibraryRequest> ParseLibraryAddress(std::string_view path) {
  // Only the page folder's own file: a web address never opens a database.
  const std::optional<LocalAddress> address = SplitLocalAddress(path);
  if (!address || !IsPageName(address->name, kLibraryPageName)) return std::nullopt;
  LibraryRequest request;
  std::optional<LibraryRequest::Action> action;
  // Later pairs override earlier ones: with both open= and forget=, the last decides the action
  // and identity. The key is cut to 64 characters.
  for (const auto& [key, value] : QueryPairs(address->query)) {
    if (key == "open" || key == "forget") {
      action = key == "open" ? LibraryRequest::Action::Open : LibraryRequest::Action::Forget;
      request.identity = PercentDecode(value);
    } else if (key == "page") {
      request.page = PercentDecode(value);
    } else if (key == "key") {
      request.key = PercentDecode(value).substr(0, kMostKeyChars);
    }
  }
  // With no open or forget the request is Show, whatever page or key came with it.
  if (!action) return request;
  if (!WellFormedIdentity(request.identity)) return std::nullopt;
  request.action = *action;
  // A bad page does not reject an Open; it falls back to the database's first page.
  if (!PlainPageAddress(request.page)) request.page.clear();
  return request;
}

}  // namespace vellumar
