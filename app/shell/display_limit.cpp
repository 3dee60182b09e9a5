/*
 * Keeps pages above kDisplayLimit from reaching the engine. PageToDisplay measures the page's file
 * and either returns its path unchanged or writes a notice page into the same folder and returns
 * that path instead. TooLargePageText builds the notice, escaping the page's name and path.
 */
#include "app/shell/display_limit.h"

#include <filesystem>
#include <system_error>

#include "pages/html_escape.h"
#include "pages/page_file.h"

namespace vellumar {

namespace {

std::string Megabytes(std::uint64_t bytes) {
  // Rounds to the nearest tenth of a mebibyte: adding 2^19, half a unit, before the shift rounds
  // instead of truncating. Example: 4194304 bytes gives (41943040 + 524288) >> 20 = 40, which is
  // written as "4.0 MB".
  const std::uint64_t tenths = (bytes * 10 + (1u << 19)) >> 20;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

}  // namespace

std::string TooLargePageText(const std::string& pageName, std::uint64_t bytes, const std::string& path) {
  std::string text(kPageOpening);
  text +=
      "<link rel=\"stylesheet\" href=\"orrindex.css\" type=\"text/css\"></head>"
      "<center><h2>Vellumar</h2></center><br>";
  text += "<h3>This article is too large to show</h3>";
  text += "<p>The page " + EscapeText(pageName) + " holds " + Megabytes(bytes) +
          " of HTML. The reader shows pages of up to " + Megabytes(kDisplayLimit) +
          ": a larger one would keep the window from answering while it is laid out, and real "
          "encyclopedia articles are far smaller, so this one is more likely damaged or made to harm.</p>";
  text += "<p>Its file was written as it is: " + EscapeText(path) + "</p>";
  return text;
}

std::string PageToDisplay(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
  // A page of exactly kDisplayLimit bytes is still shown. A size that cannot be read passes the
  // path through unchanged.
  if (ec || bytes <= kDisplayLimit) return path;
  const std::filesystem::path page(path);
  // Every oversized page shares the same notice name in a folder, so each new notice overwrites
  // the previous one.
  const std::string notice = (page.parent_path() / kTooLargePageName).string();
  WritePageFile(notice, TooLargePageText(page.filename().string(), bytes, path));
  return notice;
}

}  // namespace vellumar
