#include "fulltext/article_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "search/title_suggestions.h"

namespace vellumar {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[at + i]) != prefix[i]) return false;
  return true;
}

// Named references: the common HTML 4 set (sorted for binary search). Pages that use others keep
// them as written, which only costs the index a few odd words.
constexpr std::pair<std::string_view, char32_t> kNamed[] = {
    {"AElig", 198},  {"Aacute", 193}, {"Acirc", 194},  {"Agrave", 192},  {"Aring", 197},  {"Atilde", 195},
    {"Auml", 196},   {"Ccedil", 199}, {"Eacute", 201}, {"Ecirc", 202},   {"Egrave", 200}, {"Euml", 203},
    {"Iacute", 205}, {"Icirc", 206},  {"Igrave", 204}, {"Iuml", 207},    {"Ntilde", 209}, {"Oacute", 211},
    {"Ocirc", 212},  {"Ograve", 210}, {"Oslash", 216}, {"Otilde", 213},  {"Ouml", 214},   {"Uacute", 218},
    {"Ucirc", 219},  {"Ugrave", 217}, {"Uuml", 220},   {"Yacute", 221},  {"aacute", 225}, {"acirc", 226},
    {"acute", 180},  {"aelig", 230},  {"agrave", 224}, {"alpha", 945},   {"amp", 38},     {"apos", 39},
    {"aring", 229},  {"atilde", 227}, {"auml", 228},   {"beta", 946},    {"brvbar", 166}, {"bull", 8226},
    {"ccedil", 231}, {"cent", 162},   {"copy", 169},   {"deg", 176},     {"delta", 948},  {"divide", 247},
    {"eacute", 233}, {"ecirc", 234},  {"egrave", 232}, {"euml", 235},    {"euro", 8364},  {"frac12", 189},
    {"frac14", 188}, {"gamma", 947},  {"gt", 62},      {"hellip", 8230}, {"iacute", 237}, {"icirc", 238},
    {"iexcl", 161},  {"igrave", 236}, {"iquest", 191}, {"iuml", 239},    {"lambda", 955}, {"laquo", 171},
    {"ldquo", 8220}, {"lsquo", 8216}, {"lt", 60},      {"mdash", 8212},  {"micro", 181},  {"middot", 183},
    {"mu", 956},     {"nbsp", 160},   {"ndash", 8211}, {"ntilde", 241},  {"oacute", 243}, {"ocirc", 244},
    {"ograve", 242}, {"oslash", 248}, {"otilde", 245}, {"ouml", 246},    {"para", 182},   {"pi", 960},
    {"plusmn", 177}, {"pound", 163},  {"quot", 34},    {"raquo", 187},   {"rdquo", 8221}, {"reg", 174},
    {"rsquo", 8217}, {"sect", 167},   {"sigma", 963},  {"szlig", 223},   {"times", 215},  {"trade", 8482},
    {"uacute", 250}, {"uuml", 252},   {"yen", 165},    {"yuml", 255},
};
static_assert(std::is_sorted(std::begin(kNamed), std::end(kNamed)), "kNamed is searched by halves");

// Decodes the reference starting at text[at] == '&'. Returns the bytes consumed (0: not a reference).
std::size_t DecodeReference(std::string_view text, std::size_t at, std::string& out) {
  // References are short; a distant semicolon belongs to something else. Looking no further than
  // that keeps a page of lone '&'s linear.
  const std::size_t semicolon = text.substr(0, std::min(text.size(), at + 13)).find(';', at + 1);
  if (semicolon == std::string_view::npos) return 0;
  const std::string_view body = text.substr(at + 1, semicolon - at - 1);
  if (body.empty()) return 0;
  if (body[0] == '#') {
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    std::uint32_t value = 0;
    for (const char c : digits) {
      int digit = -1;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (hex && c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      if (digit < 0) return 0;
      value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit), 0x110000);
    }
    AppendUtf8(out, value);
    return semicolon - at + 1;
  }
  const auto found =
      std::lower_bound(std::begin(kNamed), std::end(kNamed), body,
                       [](const auto& entry, std::string_view key) { return entry.first < key; });
  if (found == std::end(kNamed) || found->first != body) return 0;
  AppendUtf8(out, found->second);
  return semicolon - at + 1;
}

// Elements whose content is not text a reader sees.
constexpr std::array<std::string_view, 3> kHiddenElements = {"script", "style", "head"};

}  // namespace

void AppendUtf8(std::string& out, char32_t code) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string PlainText(std::string_view html) { return PlainText(html, {}); }

std::string PlainText(std::string_view html, const std::function<void()>& poll) {
  // A quarter of a mebibyte is a few milliseconds of work: at the lowest priority on a busy machine
  // that is already a noticeable wait for a stop.
  constexpr std::size_t kPollEvery = 256u << 10;
  std::string raw;
  raw.reserve(html.size());
  std::size_t i = 0;
  std::size_t nextPoll = kPollEvery;
  while (i < html.size()) {
    if (i >= nextPoll) {
      if (poll) poll();
      nextPoll = i + kPollEvery;
    }
    const char c = html[i];
    if (c == '<') {
      if (html.compare(i, 4, "<!--") == 0) {
        const std::size_t end = html.find("-->", i + 4);
        i = end == std::string_view::npos ? html.size() : end + 3;
        raw += ' ';
        continue;
      }
      bool hidden = false;
      for (const std::string_view element : kHiddenElements) {
        const std::size_t after = i + 1 + element.size();
        if (StartsWithNoCase(html, i + 1, element) &&
            (after == html.size() || html[after] == '>' || IsSpace(html[after]) || html[after] == '/')) {
          // Skip to the matching end tag; a missing one hides the rest, as a browser would.
          std::size_t end = html.size();
          for (std::size_t at = html.find("</", after); at != std::string_view::npos;
               at = html.find("</", at + 2)) {
            if (StartsWithNoCase(html, at + 2, element)) {
              const std::size_t close = html.find('>', at);
              end = close == std::string_view::npos ? html.size() : close + 1;
              break;
            }
          }
          i = end;
          hidden = true;
          break;
        }
      }
      if (hidden) {
        raw += ' ';
        continue;
      }
      // A '<' that does not start a tag is text.
      const bool tag =
          i + 1 < html.size() &&
          ((html[i + 1] >= 'a' && html[i + 1] <= 'z') || (html[i + 1] >= 'A' && html[i + 1] <= 'Z') ||
           html[i + 1] == '/' || html[i + 1] == '!' || html[i + 1] == '?');
      if (!tag) {
        raw += '<';
        ++i;
        continue;
      }
      // Quoted attribute values may hold '>'.
      char quote = 0;
      std::size_t j = i + 1;
      for (; j < html.size(); ++j) {
        if (quote) {
          if (html[j] == quote) quote = 0;
        } else if (html[j] == '"' || html[j] == '\'') {
          quote = html[j];
        } else if (html[j] == '>') {
          break;
        }
      }
      // Inline tags (<b>, <a>, <i>) join words in a browser too, but pages of this kind put them
      // between words; a space is the safer reading for search.
      raw += ' ';
      i = j < html.size() ? j + 1 : html.size();
      continue;
    }
    if (c == '&') {
      const std::size_t used = DecodeReference(html, i, raw);
      if (used) {
        i += used;
        continue;
      }
    }
    raw += c;
    ++i;
  }

  // Fold white space, the no-break space (C2 A0) included.
  std::string text;
  text.reserve(raw.size());
  bool pendingSpace = false;
  for (std::size_t k = 0; k < raw.size(); ++k) {
    const bool nbsp = static_cast<unsigned char>(raw[k]) == 0xC2 && k + 1 < raw.size() &&
                      static_cast<unsigned char>(raw[k + 1]) == 0xA0;
    if (IsSpace(raw[k]) || nbsp) {
      pendingSpace = !text.empty();
      if (nbsp) ++k;
      continue;
    }
    if (pendingSpace) text += ' ';
    pendingSpace = false;
    text += raw[k];
  }
  return text;
}

namespace {

constexpr std::size_t kPartsWindow = 16 * 1024;

struct Element {
  std::size_t start = std::string_view::npos;  // of the start tag
  std::size_t innerStart = 0;
  std::size_t innerEnd = 0;
  std::size_t end = 0;  // after the end tag
  bool found() const { return start != std::string_view::npos; }
};

bool HasClass(std::string_view tag, std::string_view name) {
  for (const char* quote : {"\"", "'", ""}) {
    const std::string attribute = std::string("class=") + quote + std::string(name) + quote;
    const std::size_t at = tag.find(attribute);
    if (at == std::string_view::npos) continue;
    const std::size_t after = at + attribute.size();
    if (*quote || after == tag.size() || IsSpace(tag[after]) || tag[after] == '>') return true;
  }
  return false;
}

// The first element `name` (with class `className` when one is given) in `lower`, a lower-cased page.
Element FindElement(std::string_view lower, std::string_view name, std::string_view className) {
  const std::string open = "<" + std::string(name);
  const std::string close = "</" + std::string(name);
  for (std::size_t at = lower.find(open); at != std::string_view::npos; at = lower.find(open, at + 1)) {
    const std::size_t after = at + open.size();
    if (after < lower.size() && !IsSpace(lower[after]) && lower[after] != '>') continue;
    const std::size_t tagEnd = lower.find('>', after);
    if (tagEnd == std::string_view::npos) break;
    if (!className.empty() && !HasClass(lower.substr(at, tagEnd + 1 - at), className)) continue;
    const std::size_t closeAt = lower.find(close, tagEnd);
    if (closeAt == std::string_view::npos) break;
    const std::size_t closeEnd = lower.find('>', closeAt);
    if (closeEnd == std::string_view::npos) break;
    return {at, tagEnd + 1, closeAt, closeEnd + 1};
  }
  return {};
}

std::string Lowered(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  return lower;
}

std::string WithoutLabel(std::string text) {
  for (const std::string_view label : {"subjects:", "subject:"})
    if (StartsWithNoCase(text, 0, label)) {
      text.erase(0, label.size());
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      break;
    }
  return text;
}

}  // namespace

ArticleSections SplitArticle(std::string_view html, std::string_view title,
                             const std::function<void()>& poll) {
  const std::string lower = Lowered(html.substr(0, std::min(html.size(), kPartsWindow)));
  ArticleSections sections;
  std::vector<Element> cuts;
  const Element nav = FindElement(lower, "div", "nav");
  if (nav.found()) cuts.push_back(nav);
  const Element subjects = FindElement(lower, "p", "subjects");
  if (subjects.found()) {
    sections.subjects =
        WithoutLabel(PlainText(html.substr(subjects.innerStart, subjects.innerEnd - subjects.innerStart)));
    cuts.push_back(subjects);
  }
  // The date the page was last changed is about the page, not its subject.
  const std::size_t tail = html.size() > kPartsWindow ? html.size() - kPartsWindow : 0;
  Element date = FindElement(Lowered(html.substr(tail)), "p", "date");
  if (date.found()) {
    for (std::size_t* offset : {&date.start, &date.innerStart, &date.innerEnd, &date.end}) *offset += tail;
    cuts.push_back(date);
  }
  const Element heading = FindElement(lower, "h1", {});
  if (heading.found()) {
    std::string text = PlainText(html.substr(heading.innerStart, heading.innerEnd - heading.innerStart));
    if (!text.empty() && FoldForMatching(text) == FoldForMatching(PlainText(title))) {
      // Under a navigation block the heading is the page's chrome, as the block is; elsewhere it
      // is kept aside for a snippet that finds the words nowhere else.
      if (!nav.found()) sections.heading = std::move(text);
      cuts.push_back(heading);
    }
  }
  std::sort(cuts.begin(), cuts.end(), [](const Element& a, const Element& b) { return a.start < b.start; });
  std::string rest;
  rest.reserve(html.size());
  std::size_t at = 0;
  for (const Element& cut : cuts) {
    if (cut.start < at) continue;  // nested in an earlier cut
    rest.append(html.substr(at, cut.start - at));
    rest += ' ';
    at = cut.end;
  }
  if (cuts.empty()) return {{}, {}, PlainText(html, poll)};
  rest.append(html.substr(at));
  sections.body = PlainText(rest, poll);
  return sections;
}

}  // namespace vellumar
