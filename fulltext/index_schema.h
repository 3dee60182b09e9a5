#pragma once
// How articles are laid out in the Xapian index: shared by the build and the queries, private to
// fulltext/.
//
// The index keeps what the queries need and nothing else: one term per word (its English stem), the
// word counts for ranking, no positions (phrases are checked on the candidates' text), no term lists
// per document, no stored text (snippets are cut from the article decoded at query time), and a
// spelling table of the words "did you mean" may offer. The document id is the article number, so a
// hit needs no stored data to find its article; the title comes from the database's title list.
#include <cstddef>

namespace vellumar {

inline constexpr const char* kStemLanguage = "english";
// Each title word counts as this many body words, so a title match ranks above a passing mention.
inline constexpr unsigned kTitleWeight = 5;
inline constexpr const char* kArticleCountKey = "vellumar.articles";
inline constexpr const char* kSkippedCountKey = "vellumar.skipped";
// The database the index was built from, for opening the index without naming it.
inline constexpr const char* kDatabasePathKey = "vellumar.database";
// The index proper, one compacted file inside the index folder.
inline constexpr const char* kIndexFileName = "fulltext.glass";

// The spelling table holds the words of titles and the body words seen at least this often: a word
// met once is as likely a typo or a name as a word worth offering.
inline constexpr unsigned kSpellingMinimumCount = 2;
// Words shorter than this are not offered: at an edit distance of two they would match almost anything.
inline constexpr std::size_t kSpellingMinimumLength = 4;
// Words longer than this are left out of it too (long runs are numbers, codes and addresses).
inline constexpr std::size_t kSpellingMaximumLength = 24;

}  // namespace vellumar
