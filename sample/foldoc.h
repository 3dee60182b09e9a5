#pragma once
// Turns the dictionary as Debian ships it for dictd (an .index and a gzip-compatible .dict.dz) into
// the content of a database: one article per definition, index articles, titles, keywords and
// postings. Everything here is pure and deterministic so that the same input gives the same bytes.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/database_writer.h"
#include "database/format.h"
#include "pages/html_escape.h"

namespace vellumar::sample {

// Article numbers the reader opens from its toolbar; the converter never puts a definition there.
inline constexpr auto kTitleIndexArticle = static_cast<std::uint32_t>(vellumar::kTitleIndexArticle);
inline constexpr auto kSubjectIndexArticle = static_cast<std::uint32_t>(vellumar::kSubjectsIndexArticle);
// Postings are 16-bit, so every article that a keyword can name must stay below this.
inline constexpr std::uint32_t kArticleLimit = 65536;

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

struct SampleImage {
  std::string headword;  // the definition that shows it (index headword, lower case)
  std::string caption;
  int width = 0;
  int height = 0;
  std::string jpeg;  // complete file bytes
};

struct SampleInput {
  std::string indexText;
  std::string dictText;          // already decompressed
  std::string packageCopyright;  // the distribution's copyright file, shown in the about article
  std::vector<SampleImage> images;
};

struct SampleStats {
  std::size_t definitions = 0;
  std::size_t articles = 0;  // article table entries, style sheet included
  std::size_t images = 0;
  std::size_t keywords = 0;
  std::size_t links = 0;
  std::size_t unresolvedReferences = 0;
  std::size_t subjectPages = 0;
};

struct SampleResult {
  DatabaseContent content;
  std::vector<std::string> pages;  // each article's text before compression; 0 is the style sheet
  SampleStats stats;
};

// Builds the whole database content. Article texts are LZMA-compressed here (the slow part).
SampleResult BuildSample(const SampleInput& input);

// Splits a stored titles or keywords block the way the reader does.
std::vector<std::string> SplitItems(std::string_view block);

}  // namespace vellumar::sample
