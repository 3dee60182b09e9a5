#pragma once
// Which addresses the reader lets go where. A database page is untrusted: only web and mail links
// reach the desktop, and nothing leaves the machine unless the user clicked for it.
#include <string>
#include <string_view>

namespace vellumar {

// The address's scheme in lower case ("http", "file", ...), or "" when it has none.
std::string AddressScheme(std::string_view url);

// Whether a link meant for a window of its own may go to the desktop's opener: http:, https: and
// mailto: only. Local files, the reader's own pages and every other scheme stay in.
bool MayHandToDesktop(std::string_view url);

// What a navigation of the embedded view is, as far as the policy cares.
enum class NavigationCause { Other, Click, Redirect };

// Whether the embedded view may go to `url`: local files (and about:blank) always; web addresses
// only when the user clicked a link for them (or a server redirected such a click); nothing else.
// Refreshes, scripts and form submissions to the web are refused.
bool MayNavigateInView(std::string_view url, NavigationCause cause);

}  // namespace vellumar
