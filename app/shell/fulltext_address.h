#pragma once
// The address that runs a full-text search from a page link: fulltext.htm?q=<query>&start=<n>.
#include <optional>
#include <string>

namespace vellumar {

struct FullTextRequest {
  std::string query;  // percent-decoded ('+' is a space, as forms send it)
  int start = 0;      // a missing or unreadable start is 0; at most kMaxFullTextStart
};

inline constexpr int kMaxFullTextStart = 1000000;

// The request in `path` (a local path or address as LocalPathFromUrl gives it): its file name is
// fulltext.htm (any case) and its query has a q parameter. Anything else (no query, no q, a web
// address) is no request, so fulltext.htm itself passes through like any page.
std::optional<FullTextRequest> ParseFullTextAddress(const std::string& path);

}  // namespace vellumar
