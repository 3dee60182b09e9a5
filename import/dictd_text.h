#pragma once
// The text of a dictd dictionary (an .index and a .dict or gzip-compatible .dict.dz): the index's
// lines, an entry's headwords, subject fields and body, and the body as HTML. Pure and deterministic,
// so that the same input gives the same bytes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/format.h"
#include "pages/html_escape.h"

namespace vellumar::import {

// dictd writes offsets and lengths in its own base64 digits (A-Z a-z 0-9 + /), most significant
// first. Throws std::runtime_error on a byte outside that alphabet or on overflow.
std::uint32_t DecodeDictNumber(std::string_view digits);

struct IndexLine {
  std::string headword;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};
// One line per headword: "headword<TAB>offset<TAB>length". Throws on a malformed line.
std::vector<IndexLine> ParseIndex(std::string_view text);

// Decompresses a gzip (and so dictzip) file held in memory. Throws on damaged data.
std::string InflateGzip(std::string_view compressed);

// One definition as the dictionary file holds it: the headword lines up to the first blank line,
// then the body, indented by three spaces.
struct Entry {
  std::string title;                 // first headword line
  std::vector<std::string> aliases;  // further headword lines
  std::string body;                  // the rest, with its indentation
  std::vector<std::string> fields;   // from a leading "<field, field>" marker of the body
};
Entry ParseEntry(std::string_view text);

// Cross-reference key: lower-cased ASCII letters, runs of blanks and line breaks made one space,
// trimmed. Index headwords and {references} meet under this form.
std::string NormalizeKey(std::string_view text);

// Runs of blanks and line breaks become one space; leading and trailing ones go.
std::string CollapseBlanks(std::string_view text);

// A title as the titles block holds it: HTML-escaped (results pages insert it as markup) and with
// the item separator 0x60 replaced, so that it can never split an item.
std::string TitleItem(std::string_view title);

// Resolves a reference key to an article number, or nothing for a term without a definition.
using Resolver = std::function<std::optional<std::uint32_t>(std::string_view key)>;

// The body as HTML: paragraphs, preformatted blocks for indented material, {references} as links
// to "N.htm" (unknown ones left as text), {text (address)} as outside links.
std::string RenderBody(std::string_view body, const Resolver& resolve);

// The first sentence of a body, without the field marker and with reference braces removed.
std::string FirstSentence(std::string_view body);

// Lower-case words of ASCII letters and digits, in order of appearance, duplicates kept.
std::vector<std::string> Words(std::string_view text);

// Small words that would post to thousands of articles and help nobody find anything.
bool IsStopWord(std::string_view word);

// Splits a stored titles or keywords block the way the reader does.
std::vector<std::string> SplitItems(std::string_view block);

}  // namespace vellumar::import
