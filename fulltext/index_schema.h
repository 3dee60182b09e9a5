#pragma once
// How articles are laid out in the Xapian index: shared by the build and the queries, private to
// fulltext/.
#include <cstdint>
#include <string>
#include <string_view>

namespace vellumar {

inline constexpr const char* kStemLanguage = "english";
// Each title word counts as this many body words, so a title match ranks above a passing mention.
inline constexpr unsigned kTitleWeight = 5;
// Term positions between the title and the body, so a phrase cannot run from one into the other.
inline constexpr unsigned kTitleGap = 100;
// The text kept for snippets; matches beyond it still count but show the article's opening.
inline constexpr std::size_t kStoredTextLimit = 256 * 1024;
inline constexpr const char* kArticleCountKey = "vellumar.articles";
inline constexpr const char* kSkippedCountKey = "vellumar.skipped";

// The boolean term that names one article.
inline std::string ArticleTerm(std::int32_t number) { return "Q" + std::to_string(number); }

// Document data: the article number, a NUL, the title as the title list has it (without NULs), a
// NUL, the text.
inline std::string StoredData(std::int32_t number, std::string_view title, std::string_view text) {
  std::string data = std::to_string(number);
  data += '\0';
  // A NUL inside the title would end it early here; the results page drops NULs anyway.
  for (const char c : title)
    if (c != '\0') data += c;
  data += '\0';
  data += text;
  return data;
}

struct StoredArticle {
  std::int32_t number = -1;
  std::string_view title;
  std::string_view text;
};

inline StoredArticle ParseStoredData(std::string_view data) {
  StoredArticle article;
  const auto first = data.find('\0');
  if (first == std::string_view::npos) return article;
  const auto second = data.find('\0', first + 1);
  if (second == std::string_view::npos) return article;
  std::int32_t number = 0;
  for (const char c : data.substr(0, first)) {
    if (c < '0' || c > '9' || number > 100000000) return article;
    number = number * 10 + (c - '0');
  }
  article.number = number;
  article.title = data.substr(first + 1, second - first - 1);
  article.text = data.substr(second + 1);
  return article;
}

}  // namespace vellumar
