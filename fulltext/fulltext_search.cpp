#include "fulltext/fulltext_search.h"

#include <xapian.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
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

// Threads that cut a page's snippets at once, each decoding its share of the hits with its own handle
// on the database: the decoding is most of a query's time, and a page's articles are independent.
constexpr unsigned kMaxSnippetThreads = 4;
// Hits per thread at least: below that a thread's start costs more than it saves.
constexpr std::size_t kHitsPerSnippetThread = 4;

constexpr unsigned kParseFlags = Xapian::QueryParser::FLAG_LOVEHATE | Xapian::QueryParser::FLAG_WILDCARD;

// Articles kept decoded after a query: a page's worth several times over, and no article whose
// text is larger than a sixteenth of the bytes kept.
constexpr std::size_t kCachedArticles = 256;
constexpr std::size_t kCachedBytes = 4u << 20;

// The article's parts as a query looks at them.
struct ArticleWords {
  ArticleSections sections;
  std::string title;  // as text
  std::size_t Bytes() const {
    return sizeof(ArticleWords) + sections.heading.size() + sections.subjects.size() + sections.body.size() +
           title.size();
  }
};

using SharedWords = std::shared_ptr<const ArticleWords>;

// The articles read last, most recent first: a phrase's candidates are read again for the hits'
// snippets, and a query typed again, refined or paged through reads many of the same articles.
class ArticleCache {
 public:
  SharedWords Find(std::int32_t number) {
    const std::lock_guard lock(mutex_);
    const auto found = where_.find(number);
    if (found == where_.end()) return nullptr;
    order_.splice(order_.begin(), order_, found->second);
    return found->second->second;
  }
  void Keep(std::int32_t number, SharedWords words) {
    const std::size_t bytes = words->Bytes();
    if (bytes > kCachedBytes / 16) return;
    const std::lock_guard lock(mutex_);
    if (where_.count(number)) return;
    order_.emplace_front(number, std::move(words));
    where_[number] = order_.begin();
    bytes_ += bytes;
    while (order_.size() > kCachedArticles || bytes_ > kCachedBytes) {
      bytes_ -= order_.back().second->Bytes();
      where_.erase(order_.back().first);
      order_.pop_back();
    }
  }

 private:
  std::mutex mutex_;
  std::list<std::pair<std::int32_t, SharedWords>> order_;
  std::unordered_map<std::int32_t, std::list<std::pair<std::int32_t, SharedWords>>::iterator> where_;
  std::size_t bytes_ = 0;
};

}  // namespace

// One handle on the database, used by one thread at a time.
struct ArticleReader {
  std::mutex mutex;
  Database database;
};

struct FullTextIndex::Impl {
  Xapian::Database db;
  Xapian::Stem stemmer{kStemLanguage};
  // The database's articles are read through these handles; the first also serves the phrase check.
  std::vector<std::unique_ptr<ArticleReader>> readers;
  SearchLists lists;
  // Folded title -> the articles that have it, ascending.
  std::unordered_map<std::string, std::vector<Xapian::docid>> titles;
  mutable ArticleCache cache;

  std::string Title(std::int32_t number) const {
    const long long position = static_cast<long long>(number) + 1;
    if (number < 0 || position >= lists.Titles.Count()) return {};
    std::string title(lists.Titles.At(position));
    title.erase(std::remove(title.begin(), title.end(), '\0'), title.end());
    return title;
  }

  // Empty sections for an article that cannot be decoded: it still shows, without a snippet.
  SharedWords Read(std::int32_t number, std::size_t reader = 0) const {
    if (SharedWords kept = cache.Find(number)) return kept;
    auto words = std::make_shared<ArticleWords>();
    DecodedEntry entry;
    {
      ArticleReader& handle = *readers[reader];
      const std::lock_guard lock(handle.mutex);
      entry = DecodeArticleInMemory(handle.database, number);
    }
    if (entry.state == EntryState::Decoded) {
      const std::string title = Title(number);
      words->sections = SplitArticle(entry.bytes, title);
      words->title = PlainText(title);
    }
    cache.Keep(number, words);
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

  // The hit's snippet: the text around the query's words in the article's own text.
  std::string Snippet(std::int32_t number, const QueryWords& words, std::size_t reader) const {
    const SharedWords read = Read(number, reader);
    const ArticleWords& article = *read;
    const std::string& body = article.sections.body;
    // The title's own heading shows only when nothing else in the article holds the words. The
    // body's snippet tells whether its text held them, unless the body is longer than that text.
    bool matched = false;
    std::string snippet = MakeSnippet(body, words, kSnippetLength, &matched);
    if (body.size() > kSnippetTextLimit) matched = MatchesAnyWord(body, words);
    if (matched || !MatchesAnyWord(article.sections.heading, words)) return snippet;
    return MakeSnippet(article.sections.heading + ' ' + body, words, kSnippetLength);
  }

  // Fills in the hits' snippets, the hits shared among the reading handles' threads. Each takes the
  // next hit left, so on a busy machine a helper that starts late leaves its share to the others
  // instead of the query waiting for it.
  void Snippets(std::vector<FullTextHit>& hits, const QueryWords& words) const {
    const std::size_t threads =
        std::min(readers.size(), std::max<std::size_t>(1, hits.size() / kHitsPerSnippetThread));
    std::vector<std::exception_ptr> failures(threads);
    std::atomic<std::size_t> next{0};
    const auto work = [&](std::size_t reader) {
      try {
        for (std::size_t h = next++; h < hits.size(); h = next++)
          hits[h].snippet = Snippet(hits[h].number, words, reader);
      } catch (...) {
        failures[reader] = std::current_exception();
      }
    };
    std::vector<std::thread> helpers;
    for (std::size_t reader = 1; reader < threads; ++reader) helpers.emplace_back(work, reader);
    work(0);
    for (std::thread& helper : helpers) helper.join();
    for (const std::exception_ptr& failure : failures)
      if (failure) std::rethrow_exception(failure);
  }
};

namespace {

// Keeps the candidates that hold every quoted phrase, in their title, subject line or body: the index
// has no positions, so the parser looked for the phrases' words anywhere.
class PhraseCheck final : public Xapian::MatchDecider {
 public:
  using Reader = std::function<SharedWords(std::int32_t)>;
  PhraseCheck(Reader read, const QueryWords& query) : read_(std::move(read)), query_(query) {}
  bool operator()(const Xapian::Document& document) const override {
    const SharedWords words = read_(static_cast<std::int32_t>(document.get_docid()));
    for (const auto& phrase : query_.phrases)
      if (!ContainsPhrase(words->title, phrase) && !ContainsPhrase(words->sections.subjects, phrase) &&
          !ContainsPhrase(words->sections.body, phrase))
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
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxSnippetThreads);
    for (unsigned t = 0; t < threads; ++t) {
      impl_->readers.push_back(std::make_unique<ArticleReader>());
      impl_->readers.back()->database.Open(path);
    }
    LoadSearchLists(impl_->readers.front()->database, impl_->lists);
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
      FullTextHit hit;
      hit.number = static_cast<std::int32_t>(*it);
      hit.title = impl_->Title(hit.number);
      hit.weight = it.get_weight();
      hit.titleIsQuery = exact != impl_->titles.end() &&
                         std::find(exact->second.begin(), exact->second.end(), *it) != exact->second.end();
      results.hits.push_back(std::move(hit));
    }
    impl_->Snippets(results.hits, words);
    if (results.matches == 0) results.suggestion = impl_->Suggestion(query);
  } catch (const Xapian::Error& e) {
    throw IndexError("Full-text search failed. " + e.get_description());
  }
  return results;
}

}  // namespace vellumar
