#include "app/wx/web_browser.h"

#include <wx/webview.h>

#include <cstdlib>
#include <stdexcept>

namespace vellumar {

namespace {

// Names and values travel percent-encoded so that no byte of theirs can break the line format.
constexpr const char* kReadFormsScript =
    "(function(){"
    "var lines=[String(document.getElementsByTagName('FORM').length)];"
    "var text=function(v){return encodeURIComponent(v===undefined||v===null?'':String(v));};"
    "for(var f=0;f<document.forms.length;f++){"
    "var els=document.forms[f].elements,pairs=[];"
    "for(var e=0;e<els.length;e++){pairs.push(text(els[e].name)+'='+text(els[e].value));}"
    "lines.push(pairs.join('&'));}"
    "return lines.join('\\n');})()";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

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

}  // namespace

std::string FileUrlFromPath(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~' || byte == '/';
    if (plain) {
      url += c;
    } else {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 15];
    }
  }
  return url;
}

DocumentForms ParseFormsReport(const std::string& report) {
  const std::vector<std::string> lines = Split(report, '\n');
  DocumentForms result;
  char* end = nullptr;
  const long count = std::strtol(lines[0].c_str(), &end, 10);
  if (lines[0].empty() || *end != '\0') throw std::runtime_error("The document's forms could not be read");
  result.formElementCount = static_cast<int>(count);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<FormControl> controls;
    if (!lines[i].empty()) {
      for (const std::string& pair : Split(lines[i], '&')) {
        const std::size_t equals = pair.find('=');
        if (equals == std::string::npos) throw std::runtime_error("The document's forms could not be read");
        controls.push_back({PercentDecode(pair.substr(0, equals)), PercentDecode(pair.substr(equals + 1))});
      }
    }
    result.forms.push_back(std::move(controls));
  }
  return result;
}

void WebBrowser::Navigate(const std::string& path) {
  view_.LoadURL(wxString::FromAscii(FileUrlFromPath(path).c_str()));
}

DocumentForms WebBrowser::ReadForms() {
  wxString output;
  if (!view_.RunScript(kReadFormsScript, &output)) {
    throw std::runtime_error("The document's forms could not be read");
  }
  const wxScopedCharBuffer utf8 = output.utf8_str();
  return ParseFormsReport(std::string(utf8.data(), utf8.length()));
}

}  // namespace vellumar
