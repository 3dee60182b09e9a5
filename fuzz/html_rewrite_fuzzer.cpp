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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  import::RewriteHooks hooks;
  hooks.article = [](std::string_view path) -> std::optional<std::uint32_t> {
    if (path.find('\0') != std::string_view::npos || path.starts_with("/"))
      Fail("an unsafe path reached the article hook");
    for (std::size_t start = 0; start <= path.size();) {
      std::size_t slash = path.find('/', start);
      if (slash == std::string_view::npos) slash = path.size();
      const std::string_view part = path.substr(start, slash - start);
      if (part.empty() || part == "." || part == "..") Fail("a path with an empty, . or .. part");
      start = slash + 1;
    }
    if (path.size() % 2 == 0) return static_cast<std::uint32_t>(path.size());
    return std::nullopt;
  };
  hooks.picture = [](std::string_view path) -> std::optional<import::RewrittenPicture> {
    if (path.size() % 2 == 1) return import::RewrittenPicture{7, 10, 20};
    return std::nullopt;
  };
  const import::RewriteResult result = import::RewriteHtml(html, "A/page", hooks);
  // Every '<' of the result opens a tag the rewriter wrote: <name attr="value"...> or </name>,
  // values without quotes. None is banned, none has an event handler, every link is a page of the
  // database, a place in the page or a web address.
  const std::string out = Lower(result.body);
  for (std::size_t at = out.find('<'); at != std::string::npos; at = out.find('<', at + 1)) {
    std::size_t i = at + 1;
    if (i < out.size() && out[i] == '/') ++i;
    const std::size_t nameStart = i;
    while (i < out.size() && out[i] != ' ' && out[i] != '>') ++i;
    const std::string_view name = std::string_view(out).substr(nameStart, i - nameStart);
    for (const char* banned : {"script", "iframe", "object", "embed", "style", "base", "meta", "link"})
      if (name == banned) Fail(banned);
    while (i < out.size() && out[i] == ' ') {
      const std::size_t attrStart = ++i;
      const std::size_t equals = out.find("=\"", attrStart);
      if (equals == std::string::npos) Fail("an attribute without a value");
      const std::size_t close = out.find('"', equals + 2);
      if (close == std::string::npos) Fail("an attribute value without its closing quote");
      const std::string_view attribute = std::string_view(out).substr(attrStart, equals - attrStart);
      const std::string_view value = std::string_view(out).substr(equals + 2, close - equals - 2);
      if (attribute.find_first_of(" <>\"'") != std::string_view::npos) Fail("an attribute name of markup");
      if (attribute.starts_with("on")) Fail("an event handler was kept");
      if (attribute == "href" && !(IsNumberPage(value) || value.starts_with("#") || import::IsWebLink(value)))
        Fail("a link that is neither a page, a place nor a web address");
      if (attribute == "src" && !value.ends_with(".jpg"))
        Fail("a picture that is not an image of the database");
      i = close + 1;
    }
    if (i >= out.size() || out[i] != '>') Fail("a tag that does not end where it should");
  }
  const std::string css = Lower(import::SafeStyleSheet(html));
  if (css.find("url(") != std::string::npos || css.find("@import") != std::string::npos ||
      css.find('<') != std::string::npos)
    Fail("the style sheet reaches outside");
  (void)import::ResolveEntryPath("A/b/c", html);
  return 0;
}
