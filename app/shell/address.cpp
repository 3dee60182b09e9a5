#include "app/shell/address.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "app/shell/platform.h"
#include "pages/text_rules.h"

namespace vellumar {

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

[[noreturn]] void Unreadable() { throw std::runtime_error("The document's forms could not be read"); }

}  // namespace

// Names and values travel percent-encoded so that no byte of theirs can break the line format.
const char* const kReadFormsScript =
    "(function(){"
    "var lines=[String(document.getElementsByTagName('FORM').length)];"
    "var text=function(v){return encodeURIComponent(v===undefined||v===null?'':String(v));};"
    "for(var f=0;f<document.forms.length;f++){"
    "var els=document.forms[f].elements,pairs=[];"
    "for(var e=0;e<els.length;e++){pairs.push(text(els[e].name)+'='+text(els[e].value));}"
    "lines.push(pairs.join('&'));}"
    "return lines.join('\\n');})()";

std::string FileUrlFromPath(const std::string& path) { return "file://" + FileUrlPathFromLocalPath(path); }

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
  std::string path = LocalPathFromFileUrlPath(PercentDecode(rest.substr(0, tail)));
  if (tail != std::string_view::npos) path += rest.substr(tail);
  return path;
}

std::string ComparablePath(std::string_view path) {
  const char letter = path.size() >= 3 ? static_cast<char>(path[1] | 0x20) : '\0';
  const bool drive = path.size() >= 3 && path[0] == '/' && letter >= 'a' && letter <= 'z' && path[2] == ':';
  if (drive) path.remove_prefix(1);
  std::string comparable(path);
  std::replace(comparable.begin(), comparable.end(), '\\', '/');
  return comparable;
}

DocumentForms ParseFormsReport(const std::string& report) {
  const std::vector<std::string> lines = Split(report, '\n');
  DocumentForms result;
  char* end = nullptr;
  const long count = std::strtol(lines[0].c_str(), &end, 10);
  if (lines[0].empty() || *end != '\0') Unreadable();
  result.formElementCount = static_cast<int>(count);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<FormControl> controls;
    if (!lines[i].empty()) {
      for (const std::string& pair : Split(lines[i], '&')) {
        const std::size_t equals = pair.find('=');
        if (equals == std::string::npos) Unreadable();
        controls.push_back({PercentDecode(pair.substr(0, equals)), PercentDecode(pair.substr(equals + 1))});
      }
    }
    result.forms.push_back(std::move(controls));
  }
  return result;
}

}  // namespace vellumar
