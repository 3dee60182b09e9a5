#pragma once
// The largest page the reader hands to the web engine. A database may hold an article of up to the
// page size limit (32 MiB); laying out such a page took the engine over 20 s and 2.5 GB, during
// which Back, the toolbar and Close got no answer. Real articles are far smaller: the largest entry
// of the Free On-line Dictionary of Computing (the sample's source) is 24 KB, and an English
// Wikipedia article's source is capped at 2 MiB, which renders to a few megabytes of HTML.
#include <cstdint>
#include <string>

namespace vellumar {

inline constexpr std::uint64_t kDisplayLimit = 4u << 20;

// The name of the notice shown in place of a page past the limit, in the page's own folder. Its
// extension is the program's own pages', so the dispatcher lets it pass.
inline constexpr const char* kTooLargePageName = "toolarge.html";

// The notice for `pageName` of `bytes` bytes: what it is, why it is not shown, where its file is.
std::string TooLargePageText(const std::string& pageName, std::uint64_t bytes, const std::string& path);

// `path` when its file is at most kDisplayLimit bytes (or cannot be measured: the engine then says
// so itself); otherwise writes the notice beside it and gives the notice's path. The page's own
// file stays as written. Throws FileError when the notice cannot be written.
std::string PageToDisplay(const std::string& path);

}  // namespace vellumar
