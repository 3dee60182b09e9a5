#pragma once
// Queries against a built full-text index.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vellumar {

struct FullTextHit {
  std::int32_t number = 0;
  std::string title;          // as the database's title list has it
  std::string snippet;        // HTML: the text around the matched words, escaped, matches in <b>…</b>
  double weight = 0;          // the relevance the rank comes from, comparable between indexes
  bool titleIsQuery = false;  // ranked first for that
};

struct FullTextResults {
  std::uint32_t matches = 0;  // articles that match the whole query
  std::vector<FullTextHit> hits;
  std::string suggestion;  // a corrected query when nothing matched and the spelling data has one
};

class FullTextIndex {
 public:
  // Opens the complete index in `folder` and the database it was built from, `databasePath` or, when
  // that is empty, the one the index names (snippets, phrases and titles come from the articles).
  // Throws IndexError (index_build.h) for a folder that holds no complete index or that Xapian cannot
  // open, or a database that cannot be opened.
  explicit FullTextIndex(const std::string& folder, const std::string& databasePath = {});
  ~FullTextIndex();
  FullTextIndex(const FullTextIndex&) = delete;
  FullTextIndex& operator=(const FullTextIndex&) = delete;

  // Runs `query`: several words must all appear; "quoted words" must appear as a phrase; a word
  // ending in * stands for every word it starts; words are matched by their English stem. Returns
  // the match count and the hits from rank `start` on, at most `count`, best first: articles whose
  // title is the query (folded as title suggestions fold it) before the others, then by relevance,
  // title words counting above body words; ties in article order. Text Xapian cannot parse gives no
  // matches. Throws IndexError when the index fails.
  FullTextResults Search(std::string_view query, std::uint32_t start, std::uint32_t count) const;

  std::uint32_t ArticleCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vellumar
