#include "fulltext/fulltext_search.h"

#include <xapian.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "database/database.h"
#include "fulltext/article_source.h"
#include "fulltext/article_text.h"
#include "fulltext/index_build.h"
#include "fulltext/index_location.h"
#include "fulltext/index_schema.h"
#include "fulltext/text_match.h"
#include "search/search_lists.h"
#include "search/title_suggestions.h"

namespace vellumar {

namespace {

namespace fs = std::filesystem;

// Bytes of text a snippet aims at: two lines of a results page.
constexpr std::size_t kSnippetLength = 200;
// Words a trailing * may stand for; the most frequent are kept, so "c*" stays fast.
constexpr Xapian::termcount kMaxWildcardExpansion = 200;

// Candidates of a phrase query checked at least, so the count is exact for all but common phrases.
constexpr Xapian::doccount kPhraseChecks = 200;

constexpr unsigned kParseFlags = Xapian::QueryParser::FLAG_LOVEHATE | Xapian::QueryParser::FLAG_WILDCARD;

// The article's parts as a query looks at them.
struct ArticleWords {
  ArticleSections sections;
  std::string title;  // as text
};

}  // namespace

struct FullTextIndex::Impl {
  Xapian::Database db;
  Xapian::Stem stemmer{kStemLanguage};
  // The database's articles are read one at a time, whoever asks.
  mutable std::mutex databaseMutex;
  mutable Database database;
  SearchLists lists;
  // Folded title -> the articles that have it, ascending.
  std::unordered_map<std::string, std::vector<Xapian::docid>> titles;

  std::string Title(std::int32_t number) const {
    const long long position = static_cast<long long>(number) + 1;
    if (number < 0 || position >= lists.Titles.Count()) return {};
    std::string title(lists.Titles.At(position));
    title.erase(std::remove(title.begin(), title.end(), '\0'), title.end());
    return title;
  }

  // Empty sections for an article that cannot be decoded: it still shows, without a snippet.
  ArticleWords Read(std::int32_t number) const {
    ArticleWords words;
    DecodedEntry entry;
    {
      const std::lock_guard lock(databaseMutex);
      entry = DecodeArticleInMemory(database, number);
    }
    if (entry.state != EntryState::Decoded) return words;
    const std::string title = Title(number);
    words.sections = SplitArticle(entry.bytes, title);
    words.title = PlainText(title);
    return words;
  }

  // The query with each word that the index lacks replaced by the spelling table's nearest word;
  // empty when no word was replaced.
  std::string Suggestion(std::string_view query) const {
    std::string corrected;
    std::size_t at = 0;
    for (const TextWord& word : SplitWords(query)) {
      const std::size_t after = word.start + word.length;
      if (after < query.size() && query[after] == '*') continue;
      if (db.term_exists(stemmer(word.lower))) continue;
      const std::string suggestion = db.get_spelling_suggestion(word.lower);
      if (suggestion.empty() || suggestion == word.lower) continue;
      corrected.append(query.substr(at, word.start - at));
      corrected += suggestion;
      at = after;
    }
    if (at == 0) return {};
    corrected.append(query.substr(at));
    return corrected;
  }
};

namespace {

// Keeps the candidates that hold every quoted phrase, in their title, subject line or body: the index
// has no positions, so the parser looked for the phrases' words anywhere.
class PhraseCheck final : public Xapian::MatchDecider {
 public:
  using Reader = std::function<ArticleWords(std::int32_t)>;
  PhraseCheck(Reader read, const QueryWords& query) : read_(std::move(read)), query_(query) {}
  bool operator()(const Xapian::Document& document) const override {
    const ArticleWords words = read_(static_cast<std::int32_t>(document.get_docid()));
    for (const auto& phrase : query_.phrases)
      if (!ContainsPhrase(words.title, phrase) && !ContainsPhrase(words.sections.subjects, phrase) &&
          !ContainsPhrase(words.sections.body, phrase))
        return false;
    return true;
  }

 private:
  Reader read_;
  const QueryWords& query_;
};

// Sorts the articles whose title is the query before the others.
class ExactTitleFirst final : public Xapian::KeyMaker {
 public:
  explicit ExactTitleFirst(const std::vector<Xapian::docid>& articles) : articles_(articles) {}
  std::string operator()(const Xapian::Document& document) const override {
    return std::binary_search(articles_.begin(), articles_.end(), document.get_docid()) ? "1" : "0";
  }

 private:
  const std::vector<Xapian::docid>& articles_;
};

// The query with quotes and stars taken away, as a title would be written.
std::string AsTitle(std::string_view query) {
  std::string text;
  for (const char c : query)
    if (c != '"' && c != '*') text += c;
  return FoldForMatching(text);
}

std::string Trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

FullTextIndex::FullTextIndex(const std::string& folder, const std::string& databasePath)
    : impl_(std::make_unique<Impl>()) {
  if (!IsCompleteIndex(folder))
    throw IndexError("Cannot open the full-text index \"" + folder + "\". It is incomplete");
  try {
    impl_->db = Xapian::Database((fs::path(folder) / kIndexFileName).string());
  } catch (const Xapian::Error& e) {
    throw IndexError("Cannot open the full-text index \"" + folder + "\". " + e.get_description());
  }
  const std::string path = databasePath.empty() ? impl_->db.get_metadata(kDatabasePathKey) : databasePath;
  try {
    impl_->database.Open(path);
    LoadSearchLists(impl_->database, impl_->lists);
  } catch (const std::exception& e) {
    throw IndexError("Cannot open the full-text index \"" + folder + "\". " + e.what());
  }
  for (long long position = 1; position < impl_->lists.Titles.Count(); ++position) {
    const std::string folded = Trimmed(FoldForMatching(impl_->lists.Titles.At(position)));
    if (!folded.empty()) impl_->titles[folded].push_back(static_cast<Xapian::docid>(position - 1));
  }
}

FullTextIndex::~FullTextIndex() = default;

std::uint32_t FullTextIndex::ArticleCount() const { return impl_->db.get_doccount(); }

FullTextResults FullTextIndex::Search(std::string_view query, std::uint32_t start,
                                      std::uint32_t count) const {
  FullTextResults results;
  try {
    Xapian::QueryParser parser;
    parser.set_database(impl_->db);
    parser.set_stemmer(impl_->stemmer);
    parser.set_stemming_strategy(Xapian::QueryParser::STEM_ALL);
    parser.set_default_op(Xapian::Query::OP_AND);
    parser.set_max_expansion(kMaxWildcardExpansion, Xapian::Query::WILDCARD_LIMIT_MOST_FREQUENT);
    Xapian::Query parsed;
    try {
      parsed = parser.parse_query(ParserText(query), kParseFlags);
    } catch (const Xapian::QueryParserError&) {
      return results;  // text such as a lone quote: nothing to look for
    }
    if (parsed.empty()) return results;
    const QueryWords words = ReadQueryWords(query);

    Xapian::Enquire enquire(impl_->db);
    enquire.set_query(parsed);
    enquire.set_docid_order(Xapian::Enquire::ASCENDING);
    static const std::vector<Xapian::docid> kNone;
    const auto exact = impl_->titles.find(Trimmed(AsTitle(query)));
    ExactTitleFirst titleFirst(exact == impl_->titles.end() ? kNone : exact->second);
    if (exact != impl_->titles.end()) enquire.set_sort_by_key_then_relevance(&titleFirst, true);
    const PhraseCheck phrases([this](std::int32_t number) { return impl_->Read(number); }, words);
    // Counting every match keeps the count on the page exact; on an encyclopedia's few thousand
    // candidates that costs little next to the snippets. A phrase's candidates are each read from
    // the database, so there only the ranks up to the page's end are checked for certain (and a
    // few hundred more), and the count beyond them is Xapian's estimate.
    const Xapian::doccount checked = words.phrases.empty()
                                         ? impl_->db.get_doccount()
                                         : std::max<Xapian::doccount>(start + count, kPhraseChecks);
    const Xapian::MSet mset =
        enquire.get_mset(start, count, checked, nullptr, words.phrases.empty() ? nullptr : &phrases);
    results.matches = mset.get_matches_estimated();
    for (auto it = mset.begin(); it != mset.end(); ++it) {
      const auto number = static_cast<std::int32_t>(*it);
      FullTextHit hit;
      hit.number = number;
      hit.title = impl_->Title(number);
      hit.weight = it.get_weight();
      hit.titleIsQuery = exact != impl_->titles.end() &&
                         std::find(exact->second.begin(), exact->second.end(), *it) != exact->second.end();
      const ArticleWords article = impl_->Read(number);
      // The title's own heading shows only when nothing else in the article holds the words.
      if (MatchesAnyWord(article.sections.body, words) || !MatchesAnyWord(article.sections.heading, words))
        hit.snippet = MakeSnippet(article.sections.body, words, kSnippetLength);
      else
        hit.snippet =
            MakeSnippet(article.sections.heading + ' ' + article.sections.body, words, kSnippetLength);
      results.hits.push_back(std::move(hit));
    }
    if (results.matches == 0) results.suggestion = impl_->Suggestion(query);
  } catch (const Xapian::Error& e) {
    throw IndexError("Full-text search failed. " + e.get_description());
  }
  return results;
}

}  // namespace vellumar
