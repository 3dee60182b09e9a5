#pragma once
// The words of a text as the index reads them, and what a query needs of an article's text at
// query time: its exact phrases, and a snippet with the query's words in bold. Private to fulltext/.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumar {

struct TextWord {
  std::size_t start = 0;   // byte offset in the text
  std::size_t length = 0;  // bytes
  std::string lower;       // lower-cased, as the index's terms are
};

// Runs of word characters (letters, digits, marks, connectors as Unicode classes them; the test the
// index's term generator uses), each with its place and its lower-cased form. Invalid UTF-8 bytes are
// read as Latin-1 characters, as the term generator reads them.
std::vector<TextWord> SplitWords(std::string_view text);
// The same words one at a time, without keeping them; `visit` returns false to stop.
void ForEachWord(std::string_view text, const std::function<bool(const TextWord&)>& visit);

struct QueryWords {
  std::vector<std::string> stems;                 // of every word a hit may match by its stem
  std::vector<std::string> prefixes;              // of words typed with a trailing *, stemmed
  std::vector<std::vector<std::string>> phrases;  // the lower-cased words of each quoted phrase
};

// What `query` asks of an article's words: words marked - (excluded) leave nothing.
QueryWords ReadQueryWords(std::string_view query);

// `query` as the term parser is given it: quotes become spaces (phrases are checked on the text, the
// index keeping no positions), and a word with a trailing * starts with its stem instead (the index
// keeps stems only, so "compile*" looks for "compil*").
std::string ParserText(std::string_view query);

// True when `text` holds `phrase` as consecutive words. Memory does not grow with the text.
bool ContainsPhrase(std::string_view text, const std::vector<std::string>& phrase);

// True when some word of `text` matches a stem or a prefix of `query`.
bool MatchesAnyWord(std::string_view text, const QueryWords& query);

// The text a snippet is cut from: matches further into an article still count, but its snippet
// shows its opening, so a huge article costs no more than this.
inline constexpr std::size_t kSnippetTextLimit = 256 * 1024;

// About `length` bytes of `text` (of its first kSnippetTextLimit bytes) around its best cluster of
// the query's words, cut at word boundaries, escaped as HTML text, matched words in <b>…</b>, "…"
// where text was cut off. `matched`, when given, tells whether a word of the text it looked at
// matched.
std::string MakeSnippet(std::string_view text, const QueryWords& query, std::size_t length,
                        bool* matched = nullptr);

}  // namespace vellumar
