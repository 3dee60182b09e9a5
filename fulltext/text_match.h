#pragma once
// The words of a text as the index reads them, and what a query needs of an article's text at
// query time: its exact phrases, and a snippet with the query's words in bold. Private to fulltext/.
#include <cstddef>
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

// True when the words hold `phrase` as consecutive words.
bool ContainsPhrase(const std::vector<TextWord>& words, const std::vector<std::string>& phrase);

// True when some word of `words` matches a stem or a prefix of `query`.
bool MatchesAnyWord(const std::vector<TextWord>& words, const QueryWords& query);

// About `length` bytes of `text` around its best cluster of the query's words, cut at word
// boundaries, escaped as HTML text, matched words in <b>…</b>, "…" where text was cut off.
std::string MakeSnippet(std::string_view text, const std::vector<TextWord>& words, const QueryWords& query,
                        std::size_t length);

}  // namespace vellumar
