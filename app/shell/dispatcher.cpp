#include "app/shell/reader.h"
#include "pages/text_rules.h"
#include "search/search_page.h"

namespace vellumar {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

}  // namespace

std::string LocalPathFromUrl(const std::string& url) {
  constexpr std::string_view kScheme = "file://";
  if (url.size() < kScheme.size() || LowerCase(url.substr(0, kScheme.size())) != kScheme) return url;
  std::string_view rest(url);
  rest.remove_prefix(kScheme.size());
  // file://host/path: only the local host names this machine's files; the path starts at the
  // first slash either way.
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return url;
  rest.remove_prefix(slash);
  // The query and fragment stay as they are: they are not part of the file's name, and a page
  // address with a fragment must keep it to pass through as a jump within a page.
  const auto tail = rest.find_first_of("?#");
  std::string path = PercentDecode(rest.substr(0, tail));
  if (tail != std::string_view::npos) path += rest.substr(tail);
  return path;
}

void Reader::WebBeforeNavigate2(const std::string& url, bool& cancel) {
  if (url.empty()) return;
  const std::string u = LowerCase(LocalPathFromUrl(url));

  if (Pos("command_find", u) > 0) {
    // A submission of the search form: the keyword comes from the shown page's field, not from
    // the address. Whatever fails here leaves the address to the page-link rules below.
    try {
      const DocumentForms document = context_.Web.ReadForms();
      if (document.formElementCount == 0) return;
      for (const auto& form : document.forms) {
        for (const auto& control : form) {
          if (control.name == "search_keyword") RunKeywordSearch(context_, lists_, control.value);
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
