// The importer's HTML rewriting on arbitrary bytes: whatever the page, the result holds no script,
// frame or object, no event handler, and every link is a page of the database, a place in the page
// or a web address; the style sheet clean-up leaves nothing that reaches outside.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "import/html_rewrite.h"

using vellumar::fuzz::Fail;
namespace import = vellumar::import;

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

bool IsNumberPage(std::string_view value) {
  if (!value.ends_with(".htm") || value.size() == 4) return false;
  return std::all_of(value.begin(), value.end() - 4, [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `at` lies inside a tag: after a '<' with no '>' since.
bool InsideTag(const std::string& text, std::size_t at) {
  const std::size_t lt = text.rfind('<', at);
  if (lt == std::string::npos) return false;
  const std::size_t gt = text.rfind('>', at);
  return gt == std::string::npos || gt < lt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  import::RewriteHooks hooks;
  hooks.article = [](std::string_view path) -> std::optional<std::uint32_t> {
    if (path.find("..") != std::string_view::npos || path.find('\0') != std::string_view::npos)
      Fail("an unsafe path reached the article hook");
    if (path.size() % 2 == 0) return static_cast<std::uint32_t>(path.size());
    return std::nullopt;
  };
  hooks.picture = [](std::string_view path) -> std::optional<import::RewrittenPicture> {
    if (path.size() % 2 == 1) return import::RewrittenPicture{7, 10, 20};
    return std::nullopt;
  };
  const import::RewriteResult result = import::RewriteHtml(html, "A/page", hooks);
  const std::string out = Lower(result.body);
  for (const char* banned : {"<script", "<iframe", "<object", "<embed", "<style", "<base", "<meta", "<link"})
    if (out.find(banned) != std::string::npos) Fail(banned);
  // Attributes the rewriter writes are name="value"; none may be an event handler or a script link.
  for (std::size_t at = out.find("=\""); at != std::string::npos; at = out.find("=\"", at + 2)) {
    std::size_t start = at;
    while (start > 0 && out[start - 1] != ' ' && out[start - 1] != '<') --start;
    if (start == 0 || out[start - 1] != ' ') continue;
    const std::string_view name = std::string_view(out).substr(start, at - start);
    const std::size_t end = out.find('"', at + 2);
    const std::string_view value = std::string_view(out).substr(at + 2, end - at - 2);
    if (!InsideTag(out, start)) continue;
    if (name.starts_with("on") && name.size() > 2) Fail("an event handler was kept");
    if (name == "href" && !(IsNumberPage(value) || value.starts_with("#") || import::IsWebLink(value)))
      Fail("a link that is neither a page, a place nor a web address");
  }
  const std::string css = Lower(import::SafeStyleSheet(html));
  if (css.find("url(") != std::string::npos || css.find("@import") != std::string::npos ||
      css.find('<') != std::string::npos)
    Fail("the style sheet reaches outside");
  (void)import::ResolveEntryPath("A/b/c", html);
  return 0;
}
