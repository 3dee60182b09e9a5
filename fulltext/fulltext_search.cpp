#include "fulltext/fulltext_search.h"

#include <xapian.h>

#include "fulltext/index_build.h"
#include "fulltext/index_location.h"
#include "fulltext/index_schema.h"

namespace vellumar {

namespace {

// Bytes of text a snippet aims at: two lines of a results page.
constexpr std::size_t kSnippetLength = 200;
// Words a trailing * may stand for; the most frequent are kept, so "c*" stays fast.
constexpr Xapian::termcount kMaxWildcardExpansion = 200;

constexpr unsigned kParseFlags = Xapian::QueryParser::FLAG_PHRASE | Xapian::QueryParser::FLAG_LOVEHATE |
                                 Xapian::QueryParser::FLAG_WILDCARD |
                                 Xapian::QueryParser::FLAG_SPELLING_CORRECTION;

}  // namespace

struct FullTextIndex::Impl {
  Xapian::Database db;
  Xapian::Stem stemmer{kStemLanguage};
};

FullTextIndex::FullTextIndex(const std::string& folder) : impl_(std::make_unique<Impl>()) {
  if (!IsCompleteIndex(folder))
    throw IndexError("Cannot open the full-text index \"" + folder + "\". It is incomplete");
  try {
    impl_->db = Xapian::Database(folder);
  } catch (const Xapian::Error& e) {
    throw IndexError("Cannot open the full-text index \"" + folder + "\". " + e.get_description());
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
    parser.set_stemming_strategy(Xapian::QueryParser::STEM_SOME);
    parser.set_default_op(Xapian::Query::OP_AND);
    parser.set_max_expansion(kMaxWildcardExpansion, Xapian::Query::WILDCARD_LIMIT_MOST_FREQUENT);
    Xapian::Query parsed;
    try {
      parsed = parser.parse_query(std::string(query), kParseFlags);
    } catch (const Xapian::QueryParserError&) {
      return results;  // text such as a lone quote: nothing to look for
    }
    if (parsed.empty()) return results;

    Xapian::Enquire enquire(impl_->db);
    enquire.set_query(parsed);
    enquire.set_docid_order(Xapian::Enquire::ASCENDING);
    // Counting every match keeps the count on the page exact; on an encyclopedia's few thousand
    // candidates that costs little next to the snippets.
    const Xapian::MSet mset = enquire.get_mset(start, count, impl_->db.get_doccount());
    results.matches = mset.get_matches_estimated();
    for (auto it = mset.begin(); it != mset.end(); ++it) {
      const std::string data = it.get_document().get_data();
      const StoredArticle article = ParseStoredData(data);
      if (article.number < 0) continue;
      FullTextHit hit;
      hit.number = article.number;
      hit.title = std::string(article.title);
      hit.snippet = mset.snippet(std::string(article.text), kSnippetLength, impl_->stemmer, 0, "<b>", "</b>",
                                 "\xE2\x80\xA6");
      results.hits.push_back(std::move(hit));
    }
    if (results.matches == 0) results.suggestion = parser.get_corrected_query_string();
  } catch (const Xapian::Error& e) {
    throw IndexError("Full-text search failed. " + e.get_description());
  }
  return results;
}

}  // namespace vellumar
