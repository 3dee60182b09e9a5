#pragma once
// What an address carries after its page name: percent-decoding and the name=value pairs of a
// query, for every page that takes requests in its address (the library, bookmarks and history,
// full-text results) and for the file URLs the view reports.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumar {

// %XX (hex digits of either case) becomes its byte; a % without two hex digits after it stays as it
// is. Never longer than `text`.
std::string PercentDecode(std::string_view text);

// A value as a form sends it: '+' is a space, and %XX as PercentDecode reads it (so %2B is a '+').
std::string FormDecode(std::string_view text);

struct QueryPair {
  std::string_view key;
  std::string_view value;
};

// The pairs of `query`, the text after an address's '?', in order, up to a '#': split at every '&'
// and at each pair's first '='; a pair without '=' has an empty value. Nothing is decoded; the views
// point into `query`.
std::vector<QueryPair> QueryPairs(std::string_view query);

struct LocalAddress {
  std::string_view name;   // the file name: what follows the last '/' or '\\' before the '?'
  std::string_view query;  // what follows the first '?'; empty without one
};

// A local address (a path, or a file URL's path) split into its page's file name and its query;
// none for an address with "://" before its '?', so that a web address never reaches a page of the
// program's own. The views point into `address`.
std::optional<LocalAddress> SplitLocalAddress(std::string_view address);

// Whether `name` is `pageName` but for the case of ASCII letters, as the view may report a name.
bool IsPageName(std::string_view name, std::string_view pageName);

}  // namespace vellumar
