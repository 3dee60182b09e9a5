#pragma once
// The names of the files in the page folder, and how a page name stands for an article.
#include <cstdint>
#include <string>
#include <string_view>

namespace vellumar {

inline constexpr std::string_view kStyleSheetName = "orrindex.css";  // article 0, decoded once
inline constexpr std::string_view kHelpPageName = "help.html";
inline constexpr std::string_view kSearchPageName = "search.html";     // the form, then the last results
inline constexpr std::string_view kFullTextPageName = "fulltext.htm";  // full-text results
inline constexpr std::string_view kArticlePageSuffix = ".htm";
inline constexpr std::string_view kImageFileSuffix = ".jpg";

// The article a page name stands for: the name less its last four characters, whatever they are,
// read with the integer rule (StrToInt; throws ConvertError).
std::int32_t ArticleNumberOfPage(std::string_view pageName);
// "N.htm", the page of article N (the subjects and title indexes among them).
std::string ArticlePageName(std::int32_t article);
// "N.jpg", the file image N is written to; the number is the entry number as unsigned.
std::string ImageFileName(std::int32_t image);
// The relative address that runs a full-text search, as the generated pages link to it:
// "fulltext.htm?q=" + the query's bytes percent-encoded + "&start=" + start in decimal.
std::string FullTextAddress(std::string_view query, std::uint32_t start);

}  // namespace vellumar
