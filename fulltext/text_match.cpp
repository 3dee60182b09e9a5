/*
 * Reads text into words by the same test and lower-casing the index's term generator uses, and
 * compares an article's text with a query at query time. ReadQueryWords turns a query into stems,
 * prefixes and phrases; WordMatches, ContainsPhrase, MatchesAnyWord and MakeSnippet then test the
 * article's words, which ForEachWord yields, against that QueryWords. ParserText separately
 * rewrites the query for Xapian's parser. Every stem comes from one stemmer per thread, so the
 * query and the text are stemmed alike.
 */
#include "fulltext/text_match.h"

#include <xapian.h>

#include <algorithm>
#include <functional>
#include <set>

#include "fulltext/index_schema.h"
#include "pages/html_escape.h"

namespace vellumar {

namespace {

const Xapian::Stem& Stemmer() {
  // Xapian's stemmers keep state between calls: one per thread.
  thread_local const Xapian::Stem stemmer(kStemLanguage);
  return stemmer;
}

bool IsQuerySpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The whitespace-separated tokens of `text`.
std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsQuerySpace(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsQuerySpace(text[i])) ++i;
    // The check drops the empty run that trailing spaces leave, so "a  " gives only "a".
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

// The stem a prefix stands for: "compile" is stored as "compil", so a typed prefix that stems to
// a shorter start of itself looks for that start.
std::string PrefixStem(const std::string& lower) {
  std::string stem = Stemmer()(lower);
  // Example: "compile" stems to "compil", a start of "compile", so "compil" is used; a stem that
  // is not a start of the typed word leaves the word as typed, since an index prefix must start
  // the stored stem.
  return !stem.empty() && lower.compare(0, stem.size(), stem) == 0 ? stem : lower;
}

bool WordMatches(const std::string& lower, const QueryWords& query) {
  for (const std::string& prefix : query.prefixes)
    if (lower.compare(0, prefix.size(), prefix) == 0) return true;
  // Stems start with the word's first letter: most words need no stemming to be ruled out.
  bool possible = false;
  for (const std::string& stem : query.stems)
    if (!stem.empty() && stem[0] == lower[0]) possible = true;
  if (!possible) return false;
  const std::string stem = Stemmer()(lower);
  return std::find(query.stems.begin(), query.stems.end(), stem) != query.stems.end();
}

}  // namespace

void ForEachWord(std::string_view text, const std::function<bool(const TextWord&)>& visit) {
  TextWord word;
  bool inWord = false;
  std::size_t next = 0;
  for (std::size_t at = 0; at < text.size(); at = next) {
    // ASCII, most of the text, is read here; Xapian decodes the rest (an invalid byte as Latin-1).
    // In ASCII the word characters are the letters, the digits and '_' (connector punctuation).
    const auto byte = static_cast<unsigned char>(text[at]);
    unsigned c = byte;
    bool wordChar = false;
    if (byte < 0x80) {
      next = at + 1;
      wordChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    } else {
      // Decodes one character from `at`; raw() after the increment is the byte past it, so `next`
      // skips the whole sequence.
      Xapian::Utf8Iterator it(text.data() + at, text.size() - at);
      c = *it;
      ++it;
      next = static_cast<std::size_t>(it.raw() - text.data());
      wordChar = Xapian::Unicode::is_wordchar(c);
    }
    if (wordChar) {
      if (!inWord) {
        word.start = at;
        word.lower.clear();
        inWord = true;
      }
      if (c < 0x80)
        word.lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
      else
        Xapian::Unicode::append_utf8(word.lower, Xapian::Unicode::tolower(c));
    } else if (inWord) {
      // `start` and `length` are bytes of the original text, while `lower` may differ in length,
      // so a snippet cuts by the offsets.
      word.length = at - word.start;
      inWord = false;
      // Returning false stops here, with no later visit.
      if (!visit(word)) return;
    }
  }
  // A word that runs to the end of the text is visited after the loop; its result is ignored, as
  // nothing follows.
  if (inWord) {
    word.length = text.size() - word.start;
    visit(word);
  }
}

std::vector<TextWord> SplitWords(std::string_view text) {
  std::vector<TextWord> words;
  ForEachWord(text, [&](const TextWord& word) {
    words.push_back(word);
    return true;
  });
  return words;
}

QueryWords ReadQueryWords(std::string_view query) {
  QueryWords result;
  const auto addStems = [&](std::string_view text) {
    for (const TextWord& word : SplitWords(text)) result.stems.push_back(Stemmer()(word.lower));
  };
  std::size_t i = 0;
  bool inPhrase = false;
  // `<=` lets the loop run once on an empty query and read the empty part after a trailing quote.
  while (i <= query.size()) {
    const std::size_t quote = query.find('"', i);
    const std::size_t end = quote == std::string_view::npos ? query.size() : quote;
    const std::string_view part = query.substr(i, end - i);
    if (inPhrase) {
      // `i` is just past the opening quote, so `i - 2` is the byte before it. Example: in `a -"b
      // c" d` the phrase "b c" is excluded and yields nothing; "a" and "d" become stems.
      const bool excluded = i >= 2 && query[i - 2] == '-';
      if (!excluded) {
        std::vector<std::string> phrase;
        for (TextWord& word : SplitWords(part)) phrase.push_back(std::move(word.lower));
        addStems(part);
        // A one-word phrase adds only its stem; a phrase check needs at least two words.
        if (phrase.size() > 1) result.phrases.push_back(std::move(phrase));
      }
    } else {
      for (std::string_view token : Tokens(part)) {
        // front() is safe: Tokens yields no empty token.
        if (token.front() == '-') continue;
        if (token.front() == '+') token.remove_prefix(1);
        if (!token.empty() && token.back() == '*') {
          token.remove_suffix(1);
          std::vector<TextWord> words = SplitWords(token);
          // A token of only "*" or "+*" has no word and adds nothing.
          if (words.empty()) continue;
          // "foo-bar*" splits into "foo" and "bar": "foo" must match by its stem, "bar" by prefix.
          for (std::size_t w = 0; w + 1 < words.size(); ++w)
            result.stems.push_back(Stemmer()(words[w].lower));
          result.prefixes.push_back(PrefixStem(words.back().lower));
        } else {
          addStems(token);
        }
      }
    }
    if (quote == std::string_view::npos) break;
    i = quote + 1;
    inPhrase = !inPhrase;
  }
  return result;
}

std::string ParserText(std::string_view query) {
  std::string text(query);
  std::replace(text.begin(), text.end(), '"', ' ');
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsQuerySpace(text[i])) {
      // Whitespace is copied as it stands, so tokens keep their places in the parser's text.
      out += text[i++];
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && !IsQuerySpace(text[i])) ++i;
    std::string token = text.substr(start, i - start);
    // The size test leaves a lone "*" alone.
    if (token.size() > 1 && token.back() == '*') {
      std::size_t lead = 0;
      while (lead < token.size() && (token[lead] == '+' || token[lead] == '-')) ++lead;
      const std::string word = token.substr(lead, token.size() - 1 - lead);
      const std::vector<TextWord> words = SplitWords(word);
      // Only a plain word is rewritten; anything else goes to the parser as typed.
      if (words.size() == 1 && words[0].length == word.size())
        token = token.substr(0, lead) + PrefixStem(words[0].lower) + '*';
    }
    out += token;
  }
  return out;
}

bool ContainsPhrase(std::string_view text, const std::vector<std::string>& phrase) {
  if (phrase.empty()) return true;
  // The last words seen, as many as the phrase has, in a ring.
  std::vector<std::string> last(phrase.size());
  std::size_t seen = 0;
  bool found = false;
  ForEachWord(text, [&](const TextWord& word) {
    last[seen % last.size()] = word.lower;
    ++seen;
    if (seen < phrase.size()) return true;
    std::size_t k = 0;
    while (k < phrase.size() && last[(seen - phrase.size() + k) % last.size()] == phrase[k]) ++k;
    found = k == phrase.size();
    return !found;
  });
  return found;
}

bool MatchesAnyWord(std::string_view text, const QueryWords& query) {
  bool found = false;
  ForEachWord(text, [&](const TextWord& word) {
    // Stops at the first word that matches.
    found = WordMatches(word.lower, query);
    return !found;
  });
  return found;
}

std::string MakeSnippet(std::string_view text, const QueryWords& query, std::size_t length,
                        bool* anyMatched) {
  if (text.size() > kSnippetTextLimit) {
    std::size_t cut = kSnippetTextLimit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut);
  }
  const std::vector<TextWord> words = SplitWords(text);
  std::vector<bool> matched(words.size());
  for (std::size_t w = 0; w < words.size(); ++w) matched[w] = WordMatches(words[w].lower, query);
  if (anyMatched) *anyMatched = std::find(matched.begin(), matched.end(), true) != matched.end();

  std::size_t begin = 0;
  if (text.size() > length) {
    // The window with the most different matched words, then the most matches, earliest first; it
    // opens a little before its first match so the match has some context.
    const std::size_t lead = length / 4;
    std::size_t bestDistinct = 0, bestCount = 0;
    std::size_t first = 0;  // the first word of the current window
    for (std::size_t m = 0; m < words.size(); ++m) {
      if (!matched[m]) continue;
      while (words[first].start + lead < words[m].start) ++first;
      const std::size_t from = words[first].start;
      std::set<std::string_view> distinct;
      std::size_t count = 0;
      // A match counts only if it ends inside the window of `length` bytes from `from`.
      for (std::size_t w = first; w < words.size() && words[w].start + words[w].length <= from + length; ++w)
        if (matched[w]) {
          distinct.insert(words[w].lower);
          ++count;
        }
      // The strict comparisons keep the earliest window on a tie.
      if (distinct.size() > bestDistinct || (distinct.size() == bestDistinct && count > bestCount)) {
        bestDistinct = distinct.size();
        bestCount = count;
        // A window opening at the first word starts at 0, so no leading ellipsis is added.
        begin = first == 0 ? 0 : from;
      }
    }
  }
  std::size_t end = text.size();
  if (end - begin > length) {
    // The last space at or before `begin + length` ends the snippet on a word boundary; with none
    // after `begin` it is cut hard at the length.
    const std::size_t space = text.rfind(' ', begin + length);
    end = space != std::string_view::npos && space > begin ? space : begin + length;
    // Never cut a UTF-8 sequence in two.
    while (end > begin && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  }

  std::string snippet;
  // The UTF-8 bytes of the ellipsis character.
  if (begin > 0) snippet += "\xE2\x80\xA6";
  std::size_t at = begin;
  for (std::size_t w = 0; w < words.size(); ++w) {
    // Each stretch is escaped on its own, so <b> wraps only whole matched words; matches before
    // the window are skipped and the first past its end stops the loop.
    if (!matched[w] || words[w].start < begin) continue;
    if (words[w].start + words[w].length > end) break;
    snippet += EscapeText(text.substr(at, words[w].start - at));
    snippet += "<b>" + EscapeText(text.substr(words[w].start, words[w].length)) + "</b>";
    at = words[w].start + words[w].length;
  }
  snippet += EscapeText(text.substr(at, end - at));
  if (end < text.size()) snippet += "\xE2\x80\xA6";
  return snippet;
}

}  // namespace vellumar
