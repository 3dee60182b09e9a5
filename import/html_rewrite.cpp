/*
 * Rewrites one page of an imported HTML collection into an article body. RewriteHtml keeps only
 * the body's content and reads it tag by tag with ReadTag. It drops comments and listed elements,
 * rebuilds the tags it keeps through Open with fewer attributes, and counts what it did in
 * RewriteResult. Links and images that point inside the collection are resolved against the page's
 * path by ResolveEntryPath and then mapped through the caller's hooks to "N.htm" and "N.jpg"; web
 * links keep their address. Style sheets get the same removal of imports, url() and expression()
 * through the last function.
 */
#include "import/html_rewrite.h"

#include <algorithm>
#include <vector>

#include "pages/html_escape.h"

namespace vellumar::import {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), Lower);
  return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == ':';
}

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != prefix[i]) return false;
  return true;
}

// Finds `needle` (lower case) in `text` from `from`, ignoring ASCII case.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.empty() || text.size() < needle.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i)
    if (StartsWithNoCase(text.substr(i), needle)) return i;
  return std::string_view::npos;
}

// The few entities an attribute value needs decoded before it is read as a path.
std::string DecodeEntities(std::string_view text) {
  // Only these six are decoded, and any other reference, numeric ones included, stays as written.
  // After a match the index skips the whole entity, so "&amp;lt;" gives "&lt;" and is not decoded
  // twice.
  static const std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& [name, c] : kEntities) {
        if (text.substr(i, name.size()) == name) {
          out += c;
          i += name.size() - 1;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i];
  }
  return out;
}

struct Attribute {
  std::string name;   // lower case
  std::string value;  // entities decoded
};

struct Tag {
  std::string name;  // lower case
  bool closing = false;
  bool selfClosing = false;
  std::vector<Attribute> attributes;
  const Attribute* Find(std::string_view wanted) const {
    for (const Attribute& a : attributes)
      if (a.name == wanted) return &a;
    return nullptr;
  }
};

// Reads a tag starting at text[pos] == '<'; gives the position after its '>' (or the end).
std::size_t ReadTag(std::string_view text, std::size_t pos, Tag& tag) {
  // A '/' right after '<' marks a closing tag. The name is the run of name bytes that follows,
  // lowered, and it may be empty, as in "<!DOCTYPE".
  std::size_t i = pos + 1;
  if (i < text.size() && text[i] == '/') {
    tag.closing = true;
    ++i;
  }
  const std::size_t nameStart = i;
  while (i < text.size() && IsNameChar(text[i])) ++i;
  tag.name = LowerAscii(text.substr(nameStart, i - nameStart));
  while (i < text.size() && text[i] != '>') {
    if (IsSpace(text[i])) {
      ++i;
      continue;
    }
    if (text[i] == '/') {
      // A '/' leaves the tag self-closing only if no attribute follows, because a later attribute
      // resets the flag: "<br/>" is self-closing, "<a/ href=x>" is not.
      tag.selfClosing = true;
      ++i;
      continue;
    }
    tag.selfClosing = false;
    const std::size_t attrStart = i;
    while (i < text.size() && !IsSpace(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/') ++i;
    Attribute attribute;
    attribute.name = LowerAscii(text.substr(attrStart, i - attrStart));
    // Blanks, '/' and '>' are dealt with before the name loop, so an empty name here means an '='
    // with nothing before it; it is skipped.
    if (i == attrStart) {  // a stray byte such as a quote
      ++i;
      continue;
    }
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && IsSpace(text[i])) ++i;
      // A quoted value runs to the matching quote and may hold blanks and '>'. Without a closing
      // quote it takes the rest of the text. An attribute without '=' keeps an empty value.
      if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
        const char quote = text[i++];
        const std::size_t end = text.find(quote, i);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        attribute.value = DecodeEntities(text.substr(i, stop - i));
        i = end == std::string_view::npos ? text.size() : end + 1;
      } else {
        const std::size_t valueStart = i;
        while (i < text.size() && !IsSpace(text[i]) && text[i] != '>') ++i;
        attribute.value = DecodeEntities(text.substr(valueStart, i - valueStart));
      }
    }
    tag.attributes.push_back(std::move(attribute));
  }
  return i < text.size() ? i + 1 : text.size();
}

// Elements dropped with everything inside them.
bool DropsContent(std::string_view name) {
  return name == "script" || name == "style" || name == "iframe" || name == "object" || name == "template" ||
         name == "noscript" || name == "head" || name == "title" || name == "svg" || name == "math" ||
         name == "audio" || name == "video" || name == "canvas" || name == "frameset" || name == "select" ||
         name == "textarea";
}

// Elements dropped alone, their content kept (or without content).
bool DropsTag(std::string_view name) {
  return name.empty() || name == "html" || name == "body" || name == "meta" || name == "link" ||
         name == "base" || name == "embed" || name == "source" || name == "track" || name == "frame" ||
         name == "form" || name == "input" || name == "button" || name == "param" || name == "applet" ||
         name == "picture";
}

bool KeepsAttribute(const Attribute& a) {
  // Any name starting with "on" goes, "one" and "only" included.
  if (a.name.empty() || a.name.rfind("on", 0) == 0) return false;  // event handlers
  // A name of other bytes ("<x", a quote) is the remains of broken markup, not an attribute.
  if (!std::all_of(a.name.begin(), a.name.end(), IsNameChar)) return false;
  // Each attribute that can carry an address goes here; RewriteHtml puts back the href and src it
  // rewrites through Open's extra list.
  if (a.name == "srcset" || a.name == "src" || a.name == "href" || a.name == "action" ||
      a.name == "formaction" || a.name == "data" || a.name == "background" || a.name == "poster" ||
      a.name == "xmlns")
    return false;
  // An inline style stays only if its lowered text holds neither "url(" nor "expression":
  // "COLOR:red" stays, "background:URL(x)" goes.
  if (a.name == "style") {
    const std::string lower = LowerAscii(a.value);
    return lower.find("url(") == std::string::npos && lower.find("expression") == std::string::npos;
  }
  return true;
}

// Kept attributes come first in their order, except those `extra` overrides, and then every extra
// one; all values are escaped again. With extras href and class, <a class="y" id="z" href="h">
// becomes <a id="z" href=… class="outside">. No self-closing slash is written.
std::string Open(const Tag& tag, const std::vector<Attribute>& extra) {
  std::string out = "<" + tag.name;
  for (const Attribute& a : tag.attributes) {
    if (!KeepsAttribute(a)) continue;
    bool replaced = false;
    for (const Attribute& e : extra) replaced = replaced || e.name == a.name;
    if (replaced) continue;
    out += " " + a.name + "=\"" + EscapeHtml(a.value) + "\"";
  }
  for (const Attribute& e : extra) out += " " + e.name + "=\"" + EscapeHtml(e.value) + "\"";
  return out + ">";
}

int PercentDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// True when the reference starts with a letter, goes on with letters, digits, '+', '-' or '.', and
// reaches ':' before any other byte: "mailto:x" and "C:x" count, "a/b:c" and ":x" do not.
bool HasScheme(std::string_view reference) {
  for (std::size_t i = 0; i < reference.size(); ++i) {
    const char c = reference[i];
    if (c == ':') return i > 0;
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
          (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))))
      return false;
  }
  return false;
}

}  // namespace

bool IsWebLink(std::string_view reference) {
  return StartsWithNoCase(reference, "http://") || StartsWithNoCase(reference, "https://") ||
         StartsWithNoCase(reference, "ftp://") || StartsWithNoCase(reference, "mailto:");
}

std::optional<std::string> ResolveEntryPath(std::string_view base, std::string_view reference) {
  // A scheme or a leading "//" points outside the collection. The nearer of '#' and '?' cuts off
  // fragment and query, and when neither occurs the two npos values keep the whole reference.
  if (HasScheme(reference) || reference.rfind("//", 0) == 0) return std::nullopt;
  reference = reference.substr(0, std::min(reference.find('#'), reference.find('?')));
  std::string decoded;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    // %XX is decoded only when two hex digits follow; any other '%' stays literal.
    if (reference[i] == '%' && i + 2 < reference.size() && PercentDigit(reference[i + 1]) >= 0 &&
        PercentDigit(reference[i + 2]) >= 0) {
      decoded += static_cast<char>(PercentDigit(reference[i + 1]) * 16 + PercentDigit(reference[i + 2]));
      i += 2;
    } else {
      decoded += reference[i];
    }
  }
  if (decoded.find('\0') != std::string::npos || decoded.empty()) return std::nullopt;
  std::vector<std::string> parts;
  if (decoded.front() != '/') {
    // Relative to the page's folder.
    std::size_t start = 0;
    const std::size_t folderEnd = base.rfind('/');
    const std::string_view folder = folderEnd == std::string_view::npos ? "" : base.substr(0, folderEnd);
    // The folder segments of `base`, up to its last '/', seed the path; a base without '/' sits at
    // the root.
    while (start < folder.size()) {
      std::size_t slash = folder.find('/', start);
      if (slash == std::string_view::npos) slash = folder.size();
      if (slash > start) parts.emplace_back(folder.substr(start, slash - start));
      start = slash + 1;
    }
  }
  std::size_t start = 0;
  // Segments are applied in order: ".." removes the last one and fails at the root, while "." and
  // empty segments are skipped. With base "docs/a/page.htm", "../img/x%20y.png#top" gives
  // "docs/img/x y.png".
  while (start <= decoded.size()) {
    std::size_t slash = decoded.find('/', start);
    if (slash == std::string::npos) slash = decoded.size();
    const std::string part = decoded.substr(start, slash - start);
    if (part == "..") {
      if (parts.empty()) return std::nullopt;  // leaves the root
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  // A reference that ends at the root, such as "/" or "a/..", names no entry.
  if (parts.empty()) return std::nullopt;
  std::string path;
  for (const std::string& part : parts) path += (path.empty() ? "" : "/") + part;
  return path;
}

RewriteResult RewriteHtml(std::string_view html, std::string_view path, const RewriteHooks& hooks) {
  RewriteResult result;
  // The body's content, when the page has a body.
  if (const std::size_t body = FindNoCase(html, "<body", 0); body != std::string_view::npos) {
    const std::size_t open = html.find('>', body);
    html = open == std::string_view::npos ? std::string_view() : html.substr(open + 1);
    const std::size_t close = FindNoCase(html, "</body", 0);
    if (close != std::string_view::npos) html = html.substr(0, close);
  }
  std::string& out = result.body;
  out.reserve(html.size());
  std::vector<bool> anchors;  // for each open <a>: was it dropped
  std::size_t pos = 0;
  while (pos < html.size()) {
    const std::size_t lt = html.find('<', pos);
    if (lt == std::string_view::npos) {
      out.append(html.substr(pos));
      break;
    }
    // Text between tags is copied unchanged, entity references included.
    out.append(html.substr(pos, lt - pos));
    pos = lt;
    const std::string_view rest = html.substr(pos);
    // A comment is skipped through its "-->"; one never closed removes the rest of the page.
    if (rest.rfind("<!--", 0) == 0) {
      const std::size_t end = html.find("-->", pos + 4);
      pos = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    // A '<' that starts no tag, comment or declaration is written escaped, so "a < b" survives as
    // text.
    if (rest.size() < 2 || !(IsNameChar(rest[1]) || rest[1] == '/' || rest[1] == '!' || rest[1] == '?')) {
      out += "&lt;";
      ++pos;
      continue;
    }
    Tag tag;
    pos = ReadTag(html, pos, tag);
    if (tag.name.empty()) continue;  // <!DOCTYPE>, <?xml?>, </ >
    if (DropsContent(tag.name)) {
      if (tag.closing || tag.selfClosing) continue;
      const std::string closing = "</" + tag.name;
      // The content runs to the first closing tag of the same name, with no count of nesting; if
      // there is none, the rest of the page goes.
      const std::size_t end = FindNoCase(html, closing, pos);
      if (end == std::string_view::npos) {
        pos = html.size();
      } else {
        const std::size_t gt = html.find('>', end);
        pos = gt == std::string_view::npos ? html.size() : gt + 1;
      }
      continue;
    }
    if (DropsTag(tag.name)) continue;
    if (tag.name == "a") {
      // `anchors` pairs each </a> with the latest open <a>, so a dropped link loses its closing
      // tag too; a stray </a> is ignored.
      if (tag.closing) {
        if (anchors.empty()) continue;
        const bool dropped = anchors.back();
        anchors.pop_back();
        if (!dropped) out += "</a>";
        continue;
      }
      const Attribute* href = tag.Find("href");
      std::vector<Attribute> extra;
      bool keep = true;
      // An <a> without href stays only as a jump target. A web link keeps its address and gets
      // class "outside", and a '#' link stays as it is. Any other address must resolve to an
      // article, or the tag goes and only its text remains.
      if (href == nullptr) {
        keep = tag.Find("id") != nullptr || tag.Find("name") != nullptr;  // an anchor to jump to
      } else if (IsWebLink(href->value)) {
        extra.push_back({"href", href->value});
        extra.push_back({"class", "outside"});
      } else if (!href->value.empty() && href->value.front() == '#') {
        extra.push_back({"href", href->value});
      } else {
        const auto target = ResolveEntryPath(path, href->value);
        const auto number = target ? hooks.article(*target) : std::nullopt;
        if (number) {
          extra.push_back({"href", std::to_string(*number) + ".htm"});
          ++result.links;
        } else {
          keep = false;
          ++result.plainLinks;
        }
      }
      anchors.push_back(!keep);
      if (keep) out += Open(tag, extra);
      continue;
    }
    if (tag.name == "img") {
      if (tag.closing) continue;
      const Attribute* src = tag.Find("src");
      const Attribute* alt = tag.Find("alt");
      const auto target = src ? ResolveEntryPath(path, src->value) : std::nullopt;
      const auto picture = target ? hooks.picture(*target) : std::nullopt;
      // An image that cannot be resolved leaves its alt text, escaped, in its place, or else
      // nothing.
      if (!picture) {
        ++result.droppedPictures;
        if (alt != nullptr) out += EscapeHtml(alt->value);
        continue;
      }
      ++result.pictures;
      std::vector<Attribute> extra{{"src", std::to_string(picture->number) + ".jpg"}};
      // The page's own display size stays; a picture without one gets its stored size.
      if (tag.Find("width") == nullptr && tag.Find("height") == nullptr) {
        extra.push_back({"width", std::to_string(picture->width)});
        extra.push_back({"height", std::to_string(picture->height)});
      }
      out += Open(tag, extra);
      continue;
    }
    // Only an opening h1 marks the page as having its own heading.
    if (tag.name == "h1" && !tag.closing) result.hasHeading = true;
    if (tag.closing) {
      out += "</" + tag.name + ">";
    } else {
      // Other tags are rebuilt from name and attributes alone, so "<br/>" becomes "<br>".
      out += Open(tag, {});
    }
  }
  // Links still open at the end are closed, so the output's <a> tags stay paired.
  for (bool dropped : anchors)
    if (!dropped) out += "</a>";
  return result;
}

// Each pass finds the earliest of "@import", "url(" and "expression(", in any case. An @import
// goes through its ';', and url( or expression( through the first ')' becomes "none":
// "background:URL(a.png) red" gives "background:none red".
std::string SafeStyleSheet(std::string_view css) {
  std::string out;
  std::size_t pos = 0;
  while (pos < css.size()) {
    const std::size_t at = FindNoCase(css, "@import", pos);
    const std::size_t url = FindNoCase(css, "url(", pos);
    const std::size_t expression = FindNoCase(css, "expression(", pos);
    const std::size_t next = std::min({at, url, expression});
    if (next == std::string_view::npos) {
      out.append(css.substr(pos));
      break;
    }
    out.append(css.substr(pos, next - pos));
    if (next == at) {
      const std::size_t semicolon = css.find(';', next);
      pos = semicolon == std::string_view::npos ? css.size() : semicolon + 1;
    } else {
      const std::size_t close = css.find(')', next);
      out += "none";
      pos = close == std::string_view::npos ? css.size() : close + 1;
    }
  }
  // Never closes the style sheet's own comment or anything around it.
  std::string safe;
  for (char c : out) safe += c == '<' ? ' ' : c;
  return safe;
}

}  // namespace vellumar::import
