/*
 * Turns the raw parts of a dictd dictionary into structured data and HTML. ParseIndex splits index
 * lines and reads their numbers through DecodeDictNumber, and InflateGzip unpacks compressed data.
 * ParseEntry splits one definition into headwords, subject fields and body, and RenderBody turns
 * that body into paragraphs, preformatted blocks and links. References meet index headwords
 * through NormalizeKey, and the caller's Resolver maps a key to an article number. FirstSentence,
 * Words and IsStopWord give short text and lower-case words from a body.
 */
#include "import/dictd_text.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <stdexcept>
#include <utility>

namespace vellumar::import {

// A blank counts only once something has been written, and it is emitted only before a following
// non-blank byte, so leading and trailing runs vanish: "  a \n b " gives "a b".
std::string CollapseBlanks(std::string_view text) {
  std::string out;
  bool pendingSpace = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      pendingSpace = !out.empty();
    } else {
      if (pendingSpace) out += ' ';
      pendingSpace = false;
      out += c;
    }
  }
  return out;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// IsBlank leaves '\n' out, so both ends test for it here as well.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (IsBlank(s.front()) || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

bool IsBlankLine(std::string_view line) { return Trim(line).empty(); }

// A text ending in '\n' gives no empty last line, and an empty text gives no lines at all;
// "a\n\nb" gives "a", "" and "b". Lines keep any '\r'.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Counts leading columns with tab stops every 8: two spaces and then a tab reach column 8, and one
// more space reaches 9.
std::size_t Indent(std::string_view line) {
  std::size_t width = 0;
  for (char c : line) {
    if (c == ' ') {
      ++width;
    } else if (c == '\t') {
      width = (width / 8 + 1) * 8;
    } else {
      break;
    }
  }
  return width;
}

// Strips `width` columns of leading blanks, expanding tabs so that code keeps its alignment.
std::string Dedent(std::string_view line, std::size_t width) {
  std::string out;
  std::size_t column = 0;
  for (char c : line) {
    if (c == '\t') {
      // A tab that crosses `width` yields the columns past it as spaces: with width 4, a leading
      // tab spans columns 0 to 7 and leaves four spaces.
      const std::size_t next = (column / 8 + 1) * 8;
      for (; column < next; ++column) {
        if (column >= width) out += ' ';
      }
    } else {
      // Before `width` only spaces are dropped; RenderBody passes the block's smallest indent, so
      // nothing else sits there.
      if (column >= width || c != ' ') out += c;
      ++column;
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\r')) out.pop_back();
  return out;
}

// Accepts exactly twelve characters of the shape "(dddd-dd-dd)" after trimming, with digits
// everywhere except the dashes at positions 5 and 8.
bool IsDateLine(std::string_view s) {
  s = Trim(s);
  if (s.size() != 12 || s.front() != '(' || s.back() != ')') return false;
  for (std::size_t i = 1; i < 11; ++i) {
    const bool dash = i == 5 || i == 8;
    if (dash ? s[i] != '-' : !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

// An outside link reads "{text (scheme://address)}".
bool SplitOutsideLink(std::string_view inner, std::string& text, std::string& address) {
  // The address is what lies between the last '(' and the closing ')', trimmed. It must contain
  // "://" and no space, or else the braces are read as a reference. Empty text before it takes the
  // address as its label.
  if (inner.empty() || inner.back() != ')') return false;
  const std::size_t open = inner.rfind('(');
  if (open == std::string_view::npos) return false;
  const std::string_view candidate = Trim(inner.substr(open + 1, inner.size() - open - 2));
  if (candidate.find("://") == std::string_view::npos || candidate.find(' ') != std::string_view::npos) {
    return false;
  }
  text = CollapseBlanks(inner.substr(0, open));
  address = std::string(candidate);
  if (text.empty()) text = address;
  return true;
}

// Converts running text with {references}. In preformatted text an unknown reference keeps its
// braces, since braces there are as often program code as markup.
std::string ConvertInline(std::string_view text, const Resolver& resolve, bool preformatted) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('}', open + 1);
    const std::size_t nextOpen = text.find('{', open + 1);
    // A '{' with no '}' after it, or with another '{' before that '}', is no reference. It is
    // copied with the text before it and scanning resumes after it, so in "{a {b}" only "b" can
    // link.
    if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
      out += EscapeHtml(text.substr(pos, open + 1 - pos));
      pos = open + 1;
      continue;
    }
    out += EscapeHtml(text.substr(pos, open - pos));
    const std::string_view inner = text.substr(open + 1, close - open - 1);
    std::string label;
    std::string address;
    if (SplitOutsideLink(inner, label, address)) {
      out += "<a class=\"outside\" href=\"" + EscapeHtml(address) + "\">" + EscapeHtml(label) + "</a>";
    } else if (const auto number = resolve(NormalizeKey(inner))) {
      const std::string shown = preformatted ? std::string(inner) : CollapseBlanks(inner);
      out += "<a href=\"" + std::to_string(*number) + ".htm\">" + EscapeHtml(shown) + "</a>";
    } else if (preformatted) {
      out += EscapeHtml(text.substr(open, close - open + 1));
    } else {
      out += EscapeHtml(CollapseBlanks(inner));
    }
    pos = close + 1;
  }
  out += EscapeHtml(text.substr(pos));
  return out;
}

// Maps the dictd alphabet to digit values 0 to 63; -1 marks a byte outside it.
int FromDictDigit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::uint32_t DecodeDictNumber(std::string_view digits) {
  if (digits.empty()) throw std::runtime_error("empty number in dictionary index");
  std::uint64_t value = 0;
  for (char c : digits) {
    const int digit = FromDictDigit(c);
    if (digit < 0) throw std::runtime_error("bad digit in dictionary index: " + std::string(digits));
    // Base 64, most significant digit first: "BA" is 1 * 64 + 0 = 64. The check after each digit
    // keeps the running value below 2^38, so the 64-bit sum cannot wrap before the 32-bit limit is
    // caught.
    value = value * 64 + static_cast<std::uint64_t>(digit);
    if (value > 0xFFFFFFFFu) throw std::runtime_error("number too large in dictionary index");
  }
  return static_cast<std::uint32_t>(value);
}

std::vector<IndexLine> ParseIndex(std::string_view text) {
  std::vector<IndexLine> lines;
  for (std::string_view line : SplitLines(text)) {
    // A '\r' before the line break is stripped and empty lines are skipped. Everything after the
    // second tab is the length, so a third tab fails as a bad digit.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos) {
      throw std::runtime_error("malformed dictionary index line: " + std::string(line));
    }
    IndexLine entry;
    entry.headword = std::string(line.substr(0, tab1));
    entry.offset = DecodeDictNumber(line.substr(tab1 + 1, tab2 - tab1 - 1));
    entry.length = DecodeDictNumber(line.substr(tab2 + 1));
    lines.push_back(std::move(entry));
  }
  return lines;
}

std::string InflateGzip(std::string_view compressed) {
  z_stream stream{};
  // 16 + MAX_WBITS makes zlib expect a gzip header and trailer rather than a bare zlib stream.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw std::runtime_error("zlib: cannot initialise");
  std::string out;
  std::array<char, 1 << 16> buffer{};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  int status = Z_OK;
  while (true) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&stream, Z_NO_FLUSH);
    // What this pass produced is kept before the status is checked, so the last bytes of a member
    // are not lost.
    out.append(buffer.data(), buffer.size() - stream.avail_out);
    if (status == Z_STREAM_END) {
      // A gzip file may hold several members one after another.
      if (stream.avail_in == 0) break;
      if (inflateReset(&stream) != Z_OK) break;
      continue;
    }
    // Any other status ends the loop and becomes the damaged-data error below. This includes
    // Z_BUF_ERROR, which comes when truncated input leaves inflate unable to progress.
    if (status != Z_OK) break;
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("zlib: damaged compressed dictionary");
  return out;
}

Entry ParseEntry(std::string_view text) {
  Entry entry;
  const std::vector<std::string_view> lines = SplitLines(text);
  std::size_t i = 0;
  while (i < lines.size() && IsBlankLine(lines[i])) ++i;
  for (; i < lines.size() && !IsBlankLine(lines[i]); ++i) {
    std::string headword = CollapseBlanks(lines[i]);
    if (entry.title.empty()) {
      entry.title = std::move(headword);
    } else {
      entry.aliases.push_back(std::move(headword));
    }
  }
  while (i < lines.size() && IsBlankLine(lines[i])) ++i;
  // Each body line is kept whole, with its indentation and any '\r', and gets a '\n'. So a
  // non-empty body always ends in a line break, and lineEnd below is always found.
  std::string body;
  for (; i < lines.size(); ++i) {
    body.append(lines[i]);
    body += '\n';
  }
  // A leading "<field, field>" names the subjects of the entry.
  const std::size_t first = body.find_first_not_of(" \t\n");
  if (first != std::string::npos && body[first] == '<') {
    const std::size_t close = body.find('>', first);
    const std::size_t lineEnd = body.find('\n', first);
    // The marker counts only if its '>' is on the same line and at least one byte lies between the
    // brackets.
    if (close != std::string::npos && close < lineEnd && close > first + 1) {
      std::string inner = body.substr(first + 1, close - first - 1);
      // Braces go, so a marker written as a reference still gives plain names; a '<' that remains
      // means this is no marker, and the body stays untouched.
      inner.erase(std::remove_if(inner.begin(), inner.end(), [](char c) { return c == '{' || c == '}'; }),
                  inner.end());
      if (inner.find('<') == std::string::npos) {
        // Splits on commas, collapses each piece and drops empty ones: "<a,, b >" gives "a" and
        // "b".
        std::size_t start = 0;
        while (start <= inner.size()) {
          std::size_t comma = inner.find(',', start);
          if (comma == std::string::npos) comma = inner.size();
          std::string field = CollapseBlanks(std::string_view(inner).substr(start, comma - start));
          if (!field.empty()) entry.fields.push_back(std::move(field));
          start = comma + 1;
        }
        // Only the marker itself is erased, so the blanks before it remain. "   <noun> Text"
        // becomes "   Text".
        body.erase(first, close + 1 - first);
        // Keep the first line's indentation for what followed the marker on it.
        const std::size_t rest = body.find_first_not_of(' ', first);
        if (rest != std::string::npos && rest > first) body.erase(first, rest - first);
      }
    }
  }
  entry.body = std::move(body);
  return entry;
}

// Only ASCII letters are lowered; other bytes, UTF-8 sequences included, are compared as they are.
std::string NormalizeKey(std::string_view text) {
  std::string lowered = CollapseBlanks(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

std::string TitleItem(std::string_view title) {
  std::string item = EscapeHtml(title);
  std::replace(item.begin(), item.end(), kItemSeparator, '\'');
  std::replace(item.begin(), item.end(), '\r', ' ');
  std::replace(item.begin(), item.end(), '\n', ' ');
  return item;
}

std::string RenderBody(std::string_view body, const Resolver& resolve) {
  std::string html;
  const std::vector<std::string_view> lines = SplitLines(body);
  std::size_t i = 0;
  // Works block by block, where a block is a run of non-blank lines. The smallest indent in the
  // block decides its kind, so one line at three columns makes the whole block a paragraph.
  while (i < lines.size()) {
    if (IsBlankLine(lines[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    std::size_t minIndent = SIZE_MAX;
    while (end < lines.size() && !IsBlankLine(lines[end])) {
      minIndent = std::min(minIndent, Indent(lines[end]));
      ++end;
    }
    // Body text sits three columns in; anything indented further is a program or a table.
    if (minIndent >= 4) {
      // The common indentation of the block goes, less the body's own three columns.
      std::string block;
      for (std::size_t k = i; k < end; ++k) {
        // Each line loses the block's smallest indent, so the least indented line starts at column
        // 0 and deeper lines keep their offset.
        block += Dedent(lines[k], minIndent);
        block += '\n';
      }
      // The last '\n' is dropped so that the text ends right at </pre>.
      const std::string converted = ConvertInline(block.substr(0, block.size() - 1), resolve, true);
      // Runs of indented material separated only by blank lines make one block.
      const std::string_view closing = "</pre>\n";
      // If the output so far ends with a preformatted block, its </pre> is reopened and the new
      // block joins it after one blank line. A paragraph in between prevents this.
      if (html.size() >= closing.size() &&
          html.compare(html.size() - closing.size(), closing.size(), closing) == 0) {
        html.resize(html.size() - closing.size());
        html += "\n\n" + converted + "</pre>\n";
      } else {
        html += "<pre>" + converted + "</pre>\n";
      }
    } else {
      std::string joined;
      for (std::size_t k = i; k < end; ++k) {
        joined.append(lines[k]);
        joined += '\n';
      }
      const std::string text = CollapseBlanks(joined);
      // A block that collapses to just "(dddd-dd-dd)" becomes a dated line showing the ten
      // characters inside the parentheses.
      if (IsDateLine(text)) {
        html += "<p class=\"date\">Last updated " + EscapeHtml(text.substr(1, 10)) + "</p>\n";
      } else {
        html += "<p>" + ConvertInline(text, resolve, false) + "</p>\n";
      }
    }
    i = end;
  }
  return html;
}

std::string FirstSentence(std::string_view body) {
  // The first paragraph, references reduced to their text.
  std::string paragraph;
  for (std::string_view line : SplitLines(body)) {
    if (IsBlankLine(line)) {
      if (paragraph.empty()) continue;
      break;
    }
    paragraph.append(line);
    paragraph += '\n';
  }
  std::string text = CollapseBlanks(paragraph);
  std::string plain;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('{', pos);
    const std::size_t close = open == std::string::npos ? open : text.find('}', open);
    // Each {…} gives its contents, or an outside link's label. A '{' with no '}' after it ends the
    // scan, and the rest is kept as it is.
    if (close == std::string::npos) {
      plain += text.substr(pos);
      break;
    }
    plain += text.substr(pos, open - pos);
    std::string label;
    std::string address;
    const std::string inner = text.substr(open + 1, close - open - 1);
    plain += SplitOutsideLink(inner, label, address) ? label : inner;
    pos = close + 1;
  }
  // A full stop followed by a blank ends the sentence; "e.g. " style stops are rare enough.
  const std::size_t stop = plain.find(". ");
  // The full stop stays: "A cat. It purrs." gives "A cat.", and with no ". " the whole paragraph
  // is returned.
  if (stop != std::string::npos) plain.resize(stop + 1);
  return plain;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string current;
  for (char c : text) {
    // Any byte that is not an ASCII letter or digit ends a word, UTF-8 bytes and apostrophes
    // included: "Don't stop 42" gives "don", "t", "stop" and "42".
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      current += c;
    } else if (c >= 'A' && c <= 'Z') {
      current += static_cast<char>(c - 'A' + 'a');
    } else if (!current.empty()) {
      words.push_back(std::move(current));
      current.clear();
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

bool IsStopWord(std::string_view word) {
  static const std::set<std::string_view> kStop = {
      "a",   "an",   "and",  "are", "as",   "at",  "be",   "by",   "for",  "from", "in",
      "is",  "it",   "its",  "of",  "on",   "or",  "that", "the",  "this", "to",   "which",
      "was", "with", "used", "see", "also", "can", "has",  "have", "not",  "one",  "some"};
  // The match is exact and case-sensitive, so only lower-case words, such as those Words gives,
  // can match.
  return kStop.count(word) > 0;
}

std::vector<std::string> SplitItems(std::string_view block) {
  std::vector<std::string> items;
  // Each item is copied into its own string, so the result does not depend on `block` staying
  // alive.
  ForEachItem(block, [&items](std::string_view item) { items.emplace_back(item); });
  return items;
}

}  // namespace vellumar::import
